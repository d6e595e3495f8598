#ifndef VORN_PROJECTION_HELD_ROWS_H_
#define VORN_PROJECTION_HELD_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "projection/semantic_fields.h"

namespace vorn::projection {

/// Adds again, under another prefix, rows a table holds under one: an element record held whole
/// in a larger product, given to the element under the element's own prefix.
class HeldRowRenamer {
 public:
  /// Appends rows `held`, whose keys all lie below `heldPrefix`, with each key's members below
  /// it added again under `prefix`; the values stay. Returns the rows appended.
  ProductRows rename(FieldTable& table, ProductRows held, std::string_view heldPrefix, std::string_view prefix);

 private:
  uint32_t keyEndingAt(const FieldTable& table, uint32_t path, size_t length);
  uint32_t renamedAnyhow(FieldTable& table, uint32_t path, std::string_view heldPrefix, uint32_t top);

  // Kept between records: a key's members up to the top, and the members below the held
  // prefix of the last key renamed with their renamed keys.
  std::vector<uint32_t> chain_;
  std::vector<uint32_t> heldBelow_;
  std::vector<uint32_t> renamedBelow_;
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_HELD_ROWS_H_
