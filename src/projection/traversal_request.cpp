/*
 * Translates between lens text and traversal kinds through one table. Parsing trims the text, cuts
 * it at the first colon, looks up the lower-cased word and then checks the selector against the
 * kind found, returning either a request or an error.
 */
#include "projection/traversal_request.h"

#include <array>
#include <utility>

#include "base/format.h"
#include "base/text.h"

namespace vorn::projection {

namespace {

struct KindName {
  TraversalKind kind;
  std::string_view name;
};

// Indexed by the enumerator's value; the lens words are every entry but the first.
constexpr std::array<KindName, 18> kKindNames = {{
    {TraversalKind::Life, "life"},
    {TraversalKind::Semantic, "semantic"},
    {TraversalKind::Relationships, "relationships"},
    {TraversalKind::Lifecycle, "lifecycle"},
    {TraversalKind::Adaptation, "adaptation"},
    {TraversalKind::Objective, "objective"},
    {TraversalKind::Workload, "workload"},
    {TraversalKind::Evidence, "evidence"},
    {TraversalKind::Drift, "drift"},
    {TraversalKind::Reflex, "reflex"},
    {TraversalKind::Continuity, "continuity"},
    {TraversalKind::Recovery, "recovery"},
    {TraversalKind::Resources, "resources"},
    {TraversalKind::Policy, "policy"},
    {TraversalKind::Economics, "economics"},
    {TraversalKind::Security, "security"},
    {TraversalKind::Proof, "proof"},
    {TraversalKind::Diagnostics, "diagnostics"},
}};

// "life" names the run without a lens and is deliberately not a lens word.
const KindName* findLensWord(std::string_view word) {
  for (size_t i = 1; i < kKindNames.size(); ++i) {
    if (kKindNames[i].name == word) return &kKindNames[i];
  }
  return nullptr;
}

}  // namespace

// A value beyond the table yields an empty name instead of an out-of-range read.
std::string_view traversalKindName(TraversalKind kind) {
  const auto index = static_cast<size_t>(kind);
  return index < kKindNames.size() ? kKindNames[index].name : std::string_view();
}

base::Result<TraversalRequest> ParseTraversalRequest(std::string_view lens) {
  const std::string_view text = base::trimSpace(lens);
  if (text.empty()) return TraversalRequest{TraversalKind::Life, ""};

  // Only the first colon separates, so "workload:a:b:c" has the selector "a:b:c".
  const size_t colon = text.find(':');
  const bool hasColon = colon != std::string_view::npos;
  std::string_view part = text;
  std::string_view selector;
  if (hasColon) {
    part = base::trimSpace(text.substr(0, colon));
    selector = base::trimSpace(text.substr(colon + 1));
  }

  // Only the word is lower-cased; the selector keeps its case.
  const std::string word = base::toLower(base::trimSpace(part));
  const KindName* found = findLensWord(word);
  if (found == nullptr) {
    return base::errorf("projection traversal: unsupported lens %q", text);
  }
  if (!selector.empty() && found->kind != TraversalKind::Workload) {
    return base::errorf("projection traversal: lens %q does not accept selector %q", found->name,
                        selector);
  }
  // A bare "workload" is accepted with an empty selector, so hasColon is needed to tell it from
  // "workload:", which is an error.
  if (found->kind == TraversalKind::Workload && hasColon && selector.empty()) {
    return base::Error("projection traversal: workload selector is empty");
  }
  // The selector is copied because the view points into the caller's text.
  return TraversalRequest{found->kind, std::string(selector)};
}

}  // namespace vorn::projection
