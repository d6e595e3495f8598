#ifndef VORN_PROJECTION_SEMANTIC_FIELDS_H_
#define VORN_PROJECTION_SEMANTIC_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/shared_text_pool.h"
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

 private:
  static constexpr uint64_t kKeyBytesPerTreeByte = 16;
  static constexpr uint64_t kKeyBytesBase = uint64_t{16} << 20;
  uint64_t trees_ = 0;
  uint64_t keys_ = 0;
};

/// Where flattening takes the texts of new fields from, so that equal texts share one block.
struct FieldTexts {
  /// Every value comes from the pool.
  FieldTexts(base::SharedTextPool& values,  // NOLINT(google-explicit-constructor): a pool alone is the usual source
             const std::vector<SemanticField>* keys = nullptr, base::SharedTextSlab* newKeys = nullptr,
             FlattenBudget* budget = nullptr)
      : values(&values), keys(keys), newKeys(newKeys), budget(budget) {}

  base::SharedTextPool* values;
  /// Fields in key order whose keys the new ones may repeat, as an element's record repeats the
  /// Vorn's fields under the same path: a repeated key shares their key text, and an equal
  /// string value or list of strings under it their value text or list. Null for none; the
  /// fields must not change while they are read.
  const std::vector<SemanticField>* keys;
  /// Where the keys `keys` does not hold are cut from; null to make each on its own.
  base::SharedTextSlab* newKeys;
  /// Counts every product flattened with these texts; null for no bound.
  FlattenBudget* budget;
};

/// The fields of one accepted product's JSON tree under `prefix`, each sharing `proof`,
/// stable-sorted by key in byte order. Fails on a blank prefix or a tree the encoder refuses.
base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const SharedProof& proof);

/// Flattens one product and merges its fields into `fields` exactly as
/// mergeProjectionSemanticFields(fields, semanticFieldsFromAcceptedProduct(...)) would, writing
/// them straight into `fields`; on failure `fields` is left as it was. The fields' texts come
/// from `texts`, so a value, key or list met before shares that one's text or list. Only the first
/// `comparableFields` existing fields are compared with the new keys: the caller may exclude
/// fields it knows cannot share a key with this product (those of a product whose prefix
/// neither begins nor is begun by this one's).
base::Status mergeAcceptedProductFields(std::vector<SemanticField>& fields, std::string_view prefix,
                                        const base::Json& product, const SharedProof& proof,
                                        FieldTexts texts, size_t comparableFields = static_cast<size_t>(-1));

/// What one walk over a product tree tells before it is flattened.
struct AcceptedProductSurvey {
  size_t fields = 0;       ///< at least as many as the product flattens to
  bool nonFinite = false;  ///< some float the encoder refuses
  uint64_t treeBytes = 0;  ///< its names and scalar texts, and a byte for each value
  uint64_t keyBytes = 0;   ///< about the bytes of the keys it flattens to, less the prefix's
};

/// Walks the product once. A caller merging several large products onto one element surveys
/// each, reserves room once, and hands each survey to its merge instead of walking it again.
AcceptedProductSurvey surveyAcceptedProduct(const base::Json& product);

/// mergeAcceptedProductFields for a product whose survey the caller already holds.
base::Status mergeSurveyedProductFields(std::vector<SemanticField>& fields, std::string_view prefix,
                                        const base::Json& product, const AcceptedProductSurvey& survey,
                                        const SharedProof& proof, FieldTexts texts,
                                        size_t comparableFields = static_cast<size_t>(-1));

/// The text of one scalar: text as it is (invalid UTF-8 bytes as U+FFFD), integers exact in
/// decimal, floats in the shortest plain decimal form, true/false; empty for null, a list or
/// an object.
std::string semanticScalarString(const base::Json& value);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_SEMANTIC_FIELDS_H_
