#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_REALIZATION_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_REALIZATION_H_

#include <string>
#include <string_view>

namespace vorn::presentation {

// Helpers shared by the REALIZATION CONTRACT, NETWORK + POLICY CONTRACT, OPERATIONAL BOUNDS and
// WORKLOAD LIFE writers.

/// Whether a switch value reads as on: "1", "yes", "true" or "enabled" after trimming, any case.
bool semanticBoolEnabled(std::string_view text);
/// Whether a switch value reads as off: "0", "no", "false" or "disabled" after trimming, any case.
bool semanticBoolDisabled(std::string_view text);

/// Appends the indent, the line's text with its control characters escaped, and a line end.
void semanticAppendLine(std::string& out, std::string_view indent, std::string_view text);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_REALIZATION_H_
