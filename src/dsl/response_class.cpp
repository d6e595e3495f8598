#include "dsl/response_class.h"

#include <initializer_list>

#include "base/text.h"

namespace vorn::dsl {
namespace {

// The word of `words` that `text`, trimmed, lower-cases to; blank for none. Text of ASCII alone
// lower-cases letter by letter and is compared so, without building its lower case: every rule
// is classed in the compile and again in each presentation of it.
std::string_view lowersToOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  const std::string_view t = base::trimSpace(text);
  if (!base::isAsciiText(t)) {
    const std::string lower = base::toLower(t);
    for (std::string_view word : words) {
      if (lower == word) return word;
    }
    return {};
  }
  for (std::string_view word : words) {
    if (t.size() != word.size()) continue;
    size_t i = 0;
    for (; i < t.size(); ++i) {
      char c = t[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) break;
    }
    if (i == t.size()) return word;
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
