#ifndef VORN_PROJECTION_SEMANTIC_FIELDS_H_
#define VORN_PROJECTION_SEMANTIC_FIELDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "projection/projection.h"

namespace vorn::projection {

/// The fields of one accepted product's JSON tree under `prefix`, each carrying `proof`,
/// stable-sorted by key in byte order. Fails on a blank prefix or a tree the encoder refuses.
base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const Proof& proof);

/// The text of one scalar: text as it is (invalid UTF-8 bytes as U+FFFD), integers exact in
/// decimal, floats in the shortest plain decimal form, true/false; empty for null, a list or
/// an object.
std::string semanticScalarString(const base::Json& value);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_SEMANTIC_FIELDS_H_
