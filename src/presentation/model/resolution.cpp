/*
 * Finds the projection element a reference names and keeps the parts that references to one
 * element share. ReferenceResolver turns a kind and an identifier into a ResolvedReference that
 * points into the projection's lists, and ElementPresentations turns such a pointer back into a
 * position in its own side tables. Badges and kind-only structures are shared by value instead,
 * through maps whose last-found entry is tried first. Both classes hold the projection by
 * reference and fill their tables on first use, so its lists must stay in place while they or
 * their results are in use.
 */
#include "presentation/model/resolution.h"

#include "presentation/model/facts.h"
#include "presentation/model/labels.h"

namespace vorn::presentation {

namespace {

// The entry of `element` among `entries`, one per element of `list`, made on the list's first use.
template <typename Entry, typename T>
Entry& entryAt(std::vector<Entry>& entries, const std::vector<T>& list, const T* element) {
  // An empty vector means "not made yet"; the list itself has at least the one element asked for.
  // Sizing happens once and in full, so references handed out earlier stay valid.
  if (entries.empty()) entries.resize(list.size());
  // The element must lie inside the list itself, not be a copy: the third element minus the list's
  // start gives position 2.
  return entries[static_cast<size_t>(element - list.data())];
}

}  // namespace

ElementPresentations::Shared& ElementPresentations::of(const ResolvedReference& found) {
  if (found.Node() != nullptr) return entryAt(nodes_, projection_.Nodes, found.Node());
  if (found.Relationship() != nullptr) return entryAt(relationships_, projection_.Relationships, found.Relationship());
  if (found.Transition() != nullptr) return entryAt(transitions_, projection_.Transitions, found.Transition());
  if (found.Loop() != nullptr) return entryAt(loops_, projection_.Loops, found.Loop());
  // Whatever is none of the four kinds above is taken for a diagnostic. A result without an
  // element would arrive here with a null pointer and yield no valid position, hence the need for
  // a found one.
  return entryAt(diagnostics_, projection_.Diagnostics, found.Diagnostic());
}

uint8_t& ElementPresentations::propositionRecipeOf(const ResolvedReference& found) {
  if (found.Node() != nullptr) return entryAt(nodeRecipes_, projection_.Nodes, found.Node());
  if (found.Relationship() != nullptr) {
    return entryAt(relationshipRecipes_, projection_.Relationships, found.Relationship());
  }
  if (found.Transition() != nullptr) return entryAt(transitionRecipes_, projection_.Transitions, found.Transition());
  if (found.Loop() != nullptr) return entryAt(loopRecipes_, projection_.Loops, found.Loop());
  return entryAt(diagnosticRecipes_, projection_.Diagnostics, found.Diagnostic());
}

ElementPresentations::Badge& ElementPresentations::badgeEntry(std::string_view level, std::string_view authority) {
  // Most elements carry the proof the one before carried: its entry is tried first, without
  // making the key.
  if (lastBadge_ != nullptr && lastBadge_->first.first == level && lastBadge_->first.second == authority) {
    return lastBadge_->second;
  }
  // The map is keyed by owned strings, so the views are copied only once the shortcut above has
  // missed.
  std::pair<std::string, std::string> key(level, authority);
  auto at = badges_.find(key);
  if (at == badges_.end()) {
    SharedOptional<ProofBadge> badge = presentationProofBadge(level, authority);
    // The marks take their share of the badge before the next statement moves it into the entry.
    SharedOptional<ElementMarks> marks = ElementMarks{badge, {}};
    at = badges_.emplace(std::move(key), Badge{std::move(badge), std::move(marks)}).first;
  }
  lastBadge_ = &*at;
  return at->second;
}

const SharedOptional<ProofBadge>& ElementPresentations::badgeOf(std::string_view level, std::string_view authority) {
  return badgeEntry(level, authority).Proof;
}

const SharedOptional<ElementMarks>& ElementPresentations::marksOf(std::string_view level, std::string_view authority) {
  return badgeEntry(level, authority).Marks;
}

SharedOptional<CanonicalStructure> ElementPresentations::shareStructure(CanonicalStructure structure) {
  // Reading through a const reference selects the const accessors for triggers and members, which
  // do not hand out lists for editing.
  const CanonicalStructure& read = structure;
  // One endpoint, trigger or member is enough to make the structure particular to its element, so
  // it is returned as its own and never enters the map.
  if (!read.FromCanonicalID.empty() || !read.ToCanonicalID.empty() || !read.TriggerCanonicalIDs().empty() ||
      !read.MemberCanonicalIDs().empty()) {
    return structure;
  }
  // Most references of a stage are of one kind: the kind found last is tried first.
  if (lastKindOnly_ != nullptr && std::string_view(lastKindOnly_->first) == structure.Kind.view()) {
    return lastKindOnly_->second;
  }
  auto at = kindOnlyStructures_.find(structure.Kind);
  if (at == kindOnlyStructures_.end()) {
    // The key is copied out first, because the structure that holds the kind is moved away in the
    // next statement.
    std::string kind = structure.Kind.str();
    at = kindOnlyStructures_.emplace(std::move(kind), std::move(structure)).first;
  }
  lastKindOnly_ = &*at;
  return at->second;
}

// Only looks: a kind not shared yet gives null and adds nothing, and the last-found entry stays as
// it was. The pointer leads into the map's entry.
const SharedOptional<CanonicalStructure>* ElementPresentations::kindOnlyStructure(std::string_view kind) {
  if (lastKindOnly_ != nullptr && std::string_view(lastKindOnly_->first) == kind) return &lastKindOnly_->second;
  auto at = kindOnlyStructures_.find(kind);
  if (at == kindOnlyStructures_.end()) return nullptr;
  lastKindOnly_ = &*at;
  return &at->second;
}

ResolvedReference ReferenceResolver::resolve(const Reference& reference) const {
  return resolve(reference.Kind(), reference.CanonicalID());
}

ResolvedReference ReferenceResolver::resolve(std::string_view kind, const base::SharedText& canonicalID) const {
  ResolvedReference out;
  out.ID = trimmedPresentationText(canonicalID);
  // Blankness is decided before the kind is looked at, so a blank identifier with an unsupported
  // kind reports BlankID.
  if (out.ID.empty()) {
    out.Outcome = ResolveOutcome::BlankID;
    return out;
  }
  constexpr size_t npos = projection::ProjectionIDIndex::npos;
  projection::ProjectionLookup& lookup = projection_.Lookup;
  if (kind == kReferenceKindNode) {
    size_t at = lookup.Nodes.find(projection_.Nodes, out.ID);
    if (at != npos) out.setNode(&projection_.Nodes[at]);
  } else if (kind == kReferenceKindRelationship) {
    size_t at = lookup.Relationships.find(projection_.Relationships, out.ID);
    if (at != npos) out.setRelationship(&projection_.Relationships[at]);
  } else if (kind == kReferenceKindTransition) {
    size_t at = lookup.Transitions.find(projection_.Transitions, out.ID);
    if (at != npos) out.setTransition(&projection_.Transitions[at]);
  } else if (kind == kReferenceKindLoop) {
    size_t at = lookup.Loops.find(projection_.Loops, out.ID);
    if (at != npos) out.setLoop(&projection_.Loops[at]);
  } else if (kind == kReferenceKindDiagnostic) {
    // A flag, not the emptiness of the map, records that the index was built, so a projection
    // without diagnostics is not scanned again.
    if (!diagnosticsIndexed_) {
      for (size_t i = 0; i < projection_.Diagnostics.size(); ++i) {
        // emplace leaves an existing key alone, so the first of several equal codes wins: codes a,
        // b, a index a at 0 and b at 1.
        diagnosticCodes_.emplace(projection_.Diagnostics[i].Code, i);
      }
      diagnosticsIndexed_ = true;
    }
    auto it = diagnosticCodes_.find(out.ID.str());
    if (it != diagnosticCodes_.end()) out.setDiagnostic(&projection_.Diagnostics[it->second]);
  } else {
    out.Outcome = ResolveOutcome::UnsupportedKind;
    return out;
  }
  // A supported kind whose search set no element ends here as NotFound.
  out.Outcome = out.hasElement() ? ResolveOutcome::Found : ResolveOutcome::NotFound;
  return out;
}

}  // namespace vorn::presentation
