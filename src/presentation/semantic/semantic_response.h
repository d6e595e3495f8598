#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_RESPONSE_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_RESPONSE_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/model/fact_list.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {

// The narrative of one reflex in the AUTONOMOUS RESPONSE section: when it acts, what it does,
// what it preserves and why. Texts are raw contract text; the section writer escapes them.

/// A reflex's action parameters by compact name ("targetprofile"), values trimmed, later wins.
using semanticReflexParameters = std::map<std::string, std::string, std::less<>>;

/// The lines of one reflex: condition, response, parameter sentences, preservation, reason.
std::vector<std::string> semanticReflexNarrativeLines(const Proposition* proposition);
/// The condition trimmed, without its "== true" comparisons.
std::string semanticReflexConditionPhrase(std::string_view text);
/// What the reflex does, from its action, target and scope; empty without an action.
std::string semanticReflexResponsePhrase(const Proposition* proposition);
/// The action parameters of the facts by compact name.
semanticReflexParameters semanticReflexParameterValues(const std::vector<PresentationFact>& facts);
/// The sentences that the reflex's parameters add to its response.
std::vector<std::string> semanticReflexParameterNarrativeLines(const Proposition* proposition);
/// "preserve a + b through continuity", "preserve execution through continuity", or empty.
std::string semanticReflexPreservationPhrase(const std::vector<std::string>& preservation,
                                             std::string_view continuity);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_RESPONSE_H_
