// Feeds arbitrary bytes through the contract reader, the key normaliser and the whole compiler:
// every input must end in a compiled contract or one error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "dsl/compile.h"
#include "dsl/contract_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto normalized = vorn::dsl::ParseBytes(bytes);
  if (!normalized.ok()) return 0;
  (void)vorn::dsl::CompileNormalized(std::move(normalized).value());
  return 0;
}
