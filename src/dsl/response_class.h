#ifndef VORN_DSL_RESPONSE_CLASS_H_
#define VORN_DSL_RESPONSE_CLASS_H_

#include <string>
#include <string_view>

namespace vorn::dsl {

/// The response classes a reflex rule falls into; blank means unclassified.
inline constexpr std::string_view LifecycleResponseClassScoped = "scoped";
inline constexpr std::string_view LifecycleResponseClassMovement = "movement";
inline constexpr std::string_view LifecycleResponseClassDecay = "decay";

/// The response class from an intent type, else from an effective verb; blank when neither decides.
/// The lifecycle semantics and every presentation of a reflex class a rule by this one function.
std::string lifecycleResponseClass(std::string_view intentType, std::string_view effectiveVerb);

}  // namespace vorn::dsl

#endif  // VORN_DSL_RESPONSE_CLASS_H_
