#include "dsl/response_class.h"

#include <initializer_list>

#include "base/text.h"

namespace vorn::dsl {
namespace {

// The word of `words` that `text`, trimmed, lower-cases to; blank for none. Every rule is classed
// in the compile and again in each presentation of it, so no lower-cased copy is made.
std::string_view lowersToOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  const std::string_view t = base::trimSpace(text);
  for (std::string_view word : words) {
    if (base::lowersTo(t, word)) return word;
  }
  return {};
}

}  // namespace

std::string lifecycleResponseClass(std::string_view intentType, std::string_view effectiveVerb) {
  const std::string_view type = lowersToOneOf(
      intentType, {LifecycleResponseClassScoped, LifecycleResponseClassMovement, LifecycleResponseClassDecay});
  if (!type.empty()) return std::string(type);
  const std::string_view verb = lowersToOneOf(effectiveVerb, {"clone", "migrate", "reroute", "decay"});
  if (verb == "decay") return std::string(LifecycleResponseClassDecay);
  if (!verb.empty()) return std::string(LifecycleResponseClassMovement);
  return {};
}

}  // namespace vorn::dsl
