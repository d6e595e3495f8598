#ifndef VORN_PROJECTION_FIELD_LIST_BUILDER_H_
#define VORN_PROJECTION_FIELD_LIST_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "projection/field_table.h"
#include "projection/id_table.h"
#include "projection/proof.h"
#include "projection/semantic_fields.h"

namespace vorn::projection {

/// Merges the rows of a repeated key into its first, as mergeProjectionSemanticFields merges a
/// product's fields: the first keeps its place and takes a later value only while its own is
/// blank, a later list only while it has none. Returns the rows left, [begin, new end).
ProductRows mergeRepeatedRows(FieldTable& table, ProductRows rows);

/// Gathers the fields one step merges onto the lists of a graph as runs of one field table, and
/// sets each list once, at the end: a list that receives many products (a workload's GPU
/// claims) is not remade for each.
class FieldListBuilder {
 public:
  /// Rows are added to `table`.
  explicit FieldListBuilder(std::shared_ptr<FieldTable> table) : table_(std::move(table)) {}
  FieldListBuilder(const FieldListBuilder&) = delete;
  FieldListBuilder& operator=(const FieldListBuilder&) = delete;

  /// The table rows are added to.
  FieldTable& table() { return *table_; }

  /// Merges a product's rows (flattened under `prefix`) onto `fields` with `proof`, exactly as
  /// mergeProjectionSemanticFields merges the product's fields: after the fields there, unless a
  /// key may repeat one of theirs. With `comparePrevious` false only the fields the list held
  /// before this builder met it are compared (the caller knows the products merged since begin
  /// with other prefixes). `fields` must stay put until finish().
  void merge(SemanticFieldList& fields, ProductRows rows, const SharedProof& proof, std::string_view prefix,
             bool comparePrevious = true);

  /// Sets every list merged onto; the table is done growing.
  void finish();

 private:
  // The runs gathered for a list, the first held in place: most lists receive one product.
  class PendingRuns {
   public:
    void push_back(const SemanticFieldList::Run& run) {
      if (count_ == 1) more_.push_back(first_);
      if (count_ == 0) {
        first_ = run;
      } else {
        more_.push_back(run);
      }
      ++count_;
    }
    PendingRuns& operator=(std::vector<SemanticFieldList::Run> runs) {
      count_ = runs.size();
      if (count_ == 1) first_ = runs[0];
      more_ = count_ == 1 ? std::vector<SemanticFieldList::Run>() : std::move(runs);
      return *this;
    }
    std::span<const SemanticFieldList::Run> view() const {
      if (count_ == 1) return {&first_, 1};
      return more_;
    }
    auto begin() const { return view().begin(); }
    auto end() const { return view().end(); }

   private:
    SemanticFieldList::Run first_;
    std::vector<SemanticFieldList::Run> more_;
    size_t count_ = 0;
  };

  struct Pending {
    SemanticFieldList* fields = nullptr;
    PendingRuns runs;
    // The fields the list held when the builder first met it.
    size_t carried = 0;
    size_t products = 0;
    // The trimmed keys of a list that received more than one product, sorted: a product's keys
    // all begin with its prefix, so they can only meet an earlier key that does too, and asking
    // the sorted keys instead of scanning keeps many products merged onto one list linear.
    std::unique_ptr<std::set<std::string_view>> keys;
  };

  Pending& pendingOf(SemanticFieldList& fields);
  std::string_view keyOf(uint32_t row) const;
  void addKeys(Pending& pending, const SemanticFieldList::Run& run);
  bool mayRepeat(Pending& pending, std::string_view prefix, bool comparePrevious);

  std::shared_ptr<FieldTable> table_;
  std::vector<Pending> pending_;
  // The pending entry of each list, by the list's address: looked up, never walked, and with
  // no allocation for each of the thousands of lists a graph has.
  struct ListSlot {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    uint32_t position = npos;
  };
  IDSlots<ListSlot> byList_;
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_FIELD_LIST_BUILDER_H_
