#ifndef VORN_PROJECTION_SEMANTIC_FIELDS_H_
#define VORN_PROJECTION_SEMANTIC_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"
#include "base/result.h"
#include "projection/id_table.h"
#include "projection/projection.h"

namespace vorn::projection {

/// The key bytes that the flattening of one run may make against the bytes of the trees they
/// come from. A name repeats in the key of every field below it, so a long name over many
/// values, or a deep nesting, makes keys many times larger than the contract: unbounded, a
/// small file could ask for more memory than the machine has. An ordinary contract's keys are
/// about twice its trees.
class FlattenBudget {
 public:
  /// Counts one product; false once the run's keys would pass the bound.
  bool spend(uint64_t treeBytes, uint64_t keyBytes) {
    trees_ += treeBytes;
    keys_ += keyBytes;
    return keys_ <= kKeyBytesPerTreeByte * trees_ + kKeyBytesBase;
  }
  /// Whether one more product of this much would still be within the bound; counts nothing.
  bool allows(uint64_t treeBytes, uint64_t keyBytes) const {
    return keys_ + keyBytes <= kKeyBytesPerTreeByte * (trees_ + treeBytes) + kKeyBytesBase;
  }

 private:
  static constexpr uint64_t kKeyBytesPerTreeByte = 16;
  static constexpr uint64_t kKeyBytesBase = uint64_t{16} << 20;
  uint64_t trees_ = 0;
  uint64_t keys_ = 0;
};

/// What one walk over a product tree tells before it is flattened.
struct AcceptedProductSurvey {
  size_t fields = 0;       ///< at least as many as the product flattens to
  bool nonFinite = false;  ///< some float the encoder refuses
  uint64_t treeBytes = 0;  ///< its names and scalar texts, and a byte for each value
  uint64_t keyBytes = 0;   ///< about the bytes of the keys it flattens to, less the prefix's
};

/// Walks the product once, for the flattening budget and to know how to flatten it.
AcceptedProductSurvey surveyAcceptedProduct(const base::Json& product);

/// The rows [begin, end) of a field table that one flattened product holds.
struct ProductRows {
  uint32_t begin = 0;
  uint32_t end = 0;
  /// Whether a key repeats among them (they then hold each field as flattened, sorted).
  bool repeated = false;
};

/// Flattens one product's tree under the trimmed `prefix` into rows appended to `table`,
/// stable-sorted by key in byte order as semanticFieldsFromAcceptedProduct sorts them, keys and
/// values interned. `survey` is the product's; `budget`, when given, is charged before any row
/// is made. Fails on a blank prefix, a spent budget or a tree the encoder refuses; on failure
/// no row is added.
base::Result<ProductRows> flattenProductRows(FieldTable& table, std::string_view prefix, const base::Json& product,
                                             const AcceptedProductSurvey& survey, FlattenBudget* budget = nullptr);

/// One product to flatten: its events, and its tree, made only for a product holding a float the
/// encoder refuses (the failure names the float the encoder meets first in the tree's order).
struct ProductSource {
  std::function<void(base::RecordWriter&)> write;
  std::function<base::Json()> tree;
};

/// The product source of a record: its events from its own encoding, without a tree.
template <typename Record>
ProductSource recordSource(const Record& record) {
  return ProductSource{[&record](base::RecordWriter& writer) { writer.write(record); },
                       [&record] { return base::JsonObject::toJson(record); }};
}

/// The survey of a product, from its events.
AcceptedProductSurvey surveyProduct(const ProductSource& product);

/// The surveys of the elements of one list a product holds, each as its element alone surveys.
struct ElementSurveys {
  std::string list;                             ///< the list's key below the prefix (".workloads")
  std::vector<AcceptedProductSurvey> elements;  ///< by position, when found
  bool found = false;                           ///< the product held the list once and was flattened whole
};

/// flattenProductRows for a product given by its events, surveyed first: the same rows its
/// tree flattens to, and the same failures. Surveys the elements of `lists` on the way.
base::Result<ProductRows> flattenProductRows(FieldTable& table, std::string_view prefix, const ProductSource& product,
                                             FlattenBudget* budget = nullptr, std::span<ElementSurveys> lists = {});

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

/// The fields of one accepted product's JSON tree under `prefix`, each sharing `proof`,
/// stable-sorted by key in byte order. Fails on a blank prefix or a tree the encoder refuses.
base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const SharedProof& proof);

/// The text of one scalar: text as it is (invalid UTF-8 bytes as U+FFFD), integers exact in
/// decimal, floats in the shortest plain decimal form, true/false; empty for null, a list or
/// an object.
std::string semanticScalarString(const base::Json& value);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_SEMANTIC_FIELDS_H_
