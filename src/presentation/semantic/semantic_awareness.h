#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_AWARENESS_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_AWARENESS_H_

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "presentation/model/model.h"

namespace vorn::presentation {

// The blocks of the EXECUTION AWARENESS section: observations sorted into families by their
// domain words and laid out in terminal columns. Item texts are already escaped for display.

/// Domain word (trimmed, lower-cased) by observable identifier and by observable name.
using semanticDomainIndex = std::unordered_map<std::string, std::string>;

/// The domain words of the stage's observations; empty for a null stage.
semanticDomainIndex semanticObservationDomainIndex(const Stage* stage);
/// The NAMED DRIFT lines: drift names by family, three to a row.
std::vector<std::string> semanticNamedDriftLines(const Stage* signals, const Stage* drift);
/// The drift family whose domain words first meet the set; "Execution state" when none does.
std::string_view semanticDriftGroupForDomains(const std::set<std::string>& domains);
/// The HEALTHY BASELINES lines: baseline phrases by family, two to a row.
std::vector<std::string> semanticHealthyBaselineLines(const Stage* signals, const Stage* healthyEnvelope);
/// A baseline's name as a phrase (or its short form), a space and its expectation.
std::string semanticBaselinePhrase(std::string_view name, std::string_view expectation);
/// The SIGNALS USED BY EXECUTION lines: introduction, then signal names by family.
std::vector<std::string> semanticExecutionSignalLines(const Stage* signals);
/// The MEASURED VALUES · EVIDENCE lines; none unless the stage holds an observation.
std::vector<std::string> semanticMeasuredValueLines(const Stage* metrics);
/// The items `columns` to a row, each padded to the widest item's byte length plus four.
std::vector<std::string> semanticTerminalColumns(const std::vector<std::string>& items, int columns);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_AWARENESS_H_
