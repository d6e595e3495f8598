#include "presentation/model/resolution.h"

#include "base/text.h"

namespace vorn::presentation {

ResolvedReference ReferenceResolver::resolve(const Reference& reference) const {
  ResolvedReference out;
  out.ID = std::string(base::trimSpace(reference.CanonicalID));
  if (out.ID.empty()) {
    out.Outcome = ResolveOutcome::BlankID;
    return out;
  }
  constexpr size_t npos = projection::ProjectionIDIndex::npos;
  projection::ProjectionLookup& lookup = projection_.Lookup;
  const std::string& kind = reference.Kind;
  if (kind == kReferenceKindNode) {
    size_t at = lookup.Nodes.find(projection_.Nodes, out.ID);
    if (at != npos) out.Node = &projection_.Nodes[at];
  } else if (kind == kReferenceKindRelationship) {
    size_t at = lookup.Relationships.find(projection_.Relationships, out.ID);
    if (at != npos) out.Relationship = &projection_.Relationships[at];
  } else if (kind == kReferenceKindTransition) {
    size_t at = lookup.Transitions.find(projection_.Transitions, out.ID);
    if (at != npos) out.Transition = &projection_.Transitions[at];
  } else if (kind == kReferenceKindLoop) {
    size_t at = lookup.Loops.find(projection_.Loops, out.ID);
    if (at != npos) out.Loop = &projection_.Loops[at];
  } else if (kind == kReferenceKindDiagnostic) {
    if (!diagnosticsIndexed_) {
      for (size_t i = 0; i < projection_.Diagnostics.size(); ++i) {
        diagnosticCodes_.emplace(projection_.Diagnostics[i].Code, i);
      }
      diagnosticsIndexed_ = true;
    }
    auto it = diagnosticCodes_.find(out.ID);
    if (it != diagnosticCodes_.end()) out.Diagnostic = &projection_.Diagnostics[it->second];
  } else {
    out.Outcome = ResolveOutcome::UnsupportedKind;
    return out;
  }
  bool found = out.Node != nullptr || out.Relationship != nullptr || out.Transition != nullptr ||
               out.Loop != nullptr || out.Diagnostic != nullptr;
  out.Outcome = found ? ResolveOutcome::Found : ResolveOutcome::NotFound;
  return out;
}

}  // namespace vorn::presentation
