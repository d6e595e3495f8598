#ifndef VORN_PROJECTION_SEMANTIC_FIELDS_REFERENCE_H_
#define VORN_PROJECTION_SEMANTIC_FIELDS_REFERENCE_H_

#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "projection/field_table.h"
#include "projection/proof.h"

namespace vorn::projection {

/// The fields of one accepted product's JSON tree under `prefix`, each sharing `proof`,
/// stable-sorted by key in byte order: the plain recursive flattening that flattenProductRows
/// must match, kept as the reference its tests compare with. Members are visited in byte order
/// of their names (of a name written twice only the last), elements by position; a key is
/// trimmed at each level, and a null member makes no field. Fails on a blank prefix or a tree
/// the encoder refuses.
base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const SharedProof& proof);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_SEMANTIC_FIELDS_REFERENCE_H_
