// Feeds arbitrary bytes to the YAML decoder and walks whatever it decodes: it must answer
// with documents or an error, never crash, hang or exhaust memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/value.h"
#include "base/yaml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vorn::base::YamlDecoder decoder(bytes);
  // A document ends each round, so this stops; the bound only guards against a fault.
  for (int i = 0; i < 10000; ++i) {
    auto doc = decoder.next();
    if (!doc.ok() || !doc->has_value()) break;
    const vorn::base::Value& v = **doc;
    std::string text = vorn::base::defaultText(v);
    auto json = vorn::base::valueToJson(v);
    if (json.ok()) (void)vorn::base::writeJson(*json);
    vorn::base::Value copy = v;
    if (!(copy == v) && text.find("NaN") == std::string::npos) __builtin_trap();
  }
  return 0;
}
