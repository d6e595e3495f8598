#include "dsl/response_class.h"

#include "base/text.h"

namespace vorn::dsl {

std::string lifecycleResponseClass(std::string_view intentType, std::string_view effectiveVerb) {
  std::string type = base::lowerTrim(intentType);
  if (type == LifecycleResponseClassScoped || type == LifecycleResponseClassMovement ||
      type == LifecycleResponseClassDecay) {
    return type;
  }
  std::string verb = base::lowerTrim(effectiveVerb);
  if (verb == "clone" || verb == "migrate" || verb == "reroute") return std::string(LifecycleResponseClassMovement);
  if (verb == "decay") return std::string(LifecycleResponseClassDecay);
  return {};
}

}  // namespace vorn::dsl
