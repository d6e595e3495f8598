#ifndef VORN_PROJECTION_SEMANTIC_FIELDS_H_
#define VORN_PROJECTION_SEMANTIC_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"
#include "base/result.h"
#include "projection/field_table.h"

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

/// What one walk over a product's events tells: what the flattening budget is charged.
struct AcceptedProductSurvey {
  size_t fields = 0;       ///< at least as many as the product flattens to
  bool nonFinite = false;  ///< some float the encoder refuses
  uint64_t treeBytes = 0;  ///< its names and scalar texts, and a byte for each value
  uint64_t keyBytes = 0;   ///< about the bytes of the keys it flattens to, less the prefix's
};

/// The rows [begin, end) of a field table that one flattened product holds.
struct ProductRows {
  uint32_t begin = 0;
  uint32_t end = 0;
  /// Whether a key repeats among them (they then hold each field as flattened, sorted).
  bool repeated = false;
};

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

/// The product source of a tree, which must outlive it: its events in the tree's own order.
ProductSource treeSource(const base::Json& tree);

/// The survey of a product, from its events.
AcceptedProductSurvey surveyProduct(const ProductSource& product);
/// The same for a tree.
AcceptedProductSurvey surveyAcceptedProduct(const base::Json& product);

/// The surveys of the elements of one list a product holds, each as its element alone surveys.
struct ElementSurveys {
  std::string list;                             ///< the list's key below the prefix (".workloads")
  std::vector<AcceptedProductSurvey> elements;  ///< by position, when found
  bool found = false;                           ///< the product held the list once and was flattened whole
};

/// Flattens one product under the trimmed `prefix` into rows appended to `table`, in one walk of
/// its events: the fields semanticFieldsFromAcceptedProduct makes of its tree, in that order,
/// keys and values interned. `budget`, when given, is charged for the whole product before its
/// rows are kept. Surveys the elements of `lists` on the way. Fails on a blank prefix, a spent
/// budget or a tree the encoder refuses; on failure no row is added.
base::Result<ProductRows> flattenProductRows(FieldTable& table, std::string_view prefix, const ProductSource& product,
                                             FlattenBudget* budget = nullptr, std::span<ElementSurveys> lists = {});

/// The text of one scalar: text as it is (invalid UTF-8 bytes as U+FFFD), integers exact in
/// decimal, floats in the shortest plain decimal form, true/false; empty for null, a list or
/// an object.
std::string semanticScalarString(const base::Json& value);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_SEMANTIC_FIELDS_H_
