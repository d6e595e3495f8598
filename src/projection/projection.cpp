#include "projection/projection.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include "base/text.h"
#include "base/text_hash.h"

namespace vorn::projection {

namespace {

bool isBlank(std::string_view s) { return base::trimSpace(s).empty(); }

ProjectionLookup::TransitionMembers& transitionMembers(const VornExecutionProjection& projection, size_t position) {
  auto& members = projection.Lookup.TransitionMemberIndexes[position];
  // A different transition now stands at this position: its member indexes start afresh.
  if (members.TransitionID != projection.Transitions[position].ID) {
    members.TransitionID = projection.Transitions[position].ID;
    members.Triggers.clear();
    members.Bounds.clear();
  }
  return members;
}

ElementID nodePosition(const VornExecutionProjection& projection, std::string_view id) {
  const size_t position = projection.Lookup.Nodes.find(projection.Nodes, id);
  return position == ProjectionIDIndex::npos ? kNoElement : static_cast<ElementID>(position);
}

}  // namespace

namespace {

// How each byte is written into an identifier part: ASCII lower case, with blanks, "/" and ":"
// as "-"; a byte beyond ASCII as it is (such text is lowered as a whole first).
constexpr std::array<char, 256> kIDPartBytes = [] {
  std::array<char, 256> bytes{};
  for (int c = 0; c < 256; ++c) {
    bytes[c] = static_cast<char>(static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  for (char c : {' ', '\t', '\n', '/', ':'}) bytes[static_cast<unsigned char>(c)] = '-';
  return bytes;
}();

// Whether an ASCII byte, as written into a part, is trimmed from the part's ends: white space or "-".
constexpr bool trimmedAtPartEnd(char c) { return c == '-' || c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether a byte is written into a part as it is and is never trimmed from a part's end: ASCII
// other than upper case, white space and the bytes written as "-".
constexpr std::array<bool, 256> kIDPartKeptBytes = [] {
  std::array<bool, 256> kept{};
  for (int c = 0; c < 0x80; ++c) {
    kept[c] = kIDPartBytes[c] == static_cast<char>(c) && !trimmedAtPartEnd(static_cast<char>(c));
  }
  return kept;
}();

// Whether `text` is its own normalised part: kept bytes, with single hyphens between them.
// Most parts an identifier is built from are names already written this way.
bool isNormalizedIDPart(std::string_view text) {
  const auto kept = [&text](size_t i) { return kIDPartKeptBytes[static_cast<unsigned char>(text[i])]; };
  const size_t size = text.size();
  if (size == 0 || !kept(0) || !kept(size - 1)) return false;
  for (size_t i = 1; i < size; ++i) {
    if (kept(i)) continue;
    // A hyphen follows a kept byte and, the last byte being kept, comes before one.
    if (text[i] != '-' || text[i - 1] == '-') return false;
  }
  return true;
}

// Appends the normalised part of text beyond ASCII: lowered through a copy, white space trimmed
// by its Unicode class.
void appendNormalizedNonAsciiIDPart(std::string& out, std::string_view text) {
  std::string_view trimmed = base::trimSpace(text);
  if (trimmed.empty()) return;
  std::string lowered = base::toLower(trimmed);
  trimmed = lowered;
  // Written through a pointer into room made once; the part only ever shrinks while written.
  const size_t start = out.size();
  out.resize(start + trimmed.size());
  char* const first = out.data() + start;
  char* end = first;
  for (char raw : trimmed) {
    const auto byte = static_cast<unsigned char>(raw);
    const char c = kIDPartBytes[byte];
    // Collapsing while copying gives the same text as replacing "--" until none is left.
    if (c == '-' && end != first && end[-1] == '-') continue;
    *end++ = c;
  }
  // Hyphens and white space are trimmed from both ends until neither is left: trimming the
  // hyphens can bare white space that stood inside ("a \u00a0-" would end in a no-break space),
  // and every reader trims an identifier before looking it up, so such a node could never be found.
  std::string_view part(first, static_cast<size_t>(end - first));
  for (;;) {
    std::string_view trimmedPart = base::trimSpace(part);
    while (!trimmedPart.empty() && trimmedPart.front() == '-') trimmedPart.remove_prefix(1);
    while (!trimmedPart.empty() && trimmedPart.back() == '-') trimmedPart.remove_suffix(1);
    if (trimmedPart.size() == part.size()) break;
    part = trimmedPart;
  }
  if (part.data() != first) std::copy(part.begin(), part.end(), first);
  out.resize(start + part.size());
}

// Appends the normalised part to `out` (see normalizeProjectionIDPart); appends nothing for a
// part that normalises to nothing. Identifiers are built for every element of the graph, tens
// of thousands of parts a run, nearly all short ASCII names.
void appendNormalizedIDPart(std::string& out, std::string_view text) {
  // For ASCII text white space is ASCII, so trimming white space, then hyphens, until neither
  // is left is dropping the bytes that are written as either from both ends; the bytes between
  // are written as they come, a run of hyphens as one. A byte beyond ASCII is never dropped at
  // an end here, and the copy notices it and leaves the part to the Unicode-aware path.
  if (isNormalizedIDPart(text)) {
    out.append(text);
    return;
  }
  const auto written = [&text](size_t i) { return kIDPartBytes[static_cast<unsigned char>(text[i])]; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && trimmedAtPartEnd(written(begin))) ++begin;
  while (end > begin && trimmedAtPartEnd(written(end - 1))) --end;
  if (begin == end) return;
  const size_t start = out.size();
  out.append(text.data() + begin, end - begin);
  // Rewritten in place: the part only ever shrinks while written, and it starts with a byte
  // that is not "-", so a hyphen always has a byte before it.
  char* const first = out.data() + start;
  char* w = first;
  unsigned char seen = 0;
  for (const char* r = first; r != first + (end - begin); ++r) {
    const auto byte = static_cast<unsigned char>(*r);
    seen |= byte;
    const char c = kIDPartBytes[byte];
    if (c == '-' && w[-1] == '-') continue;
    *w++ = c;
  }
  if (seen >= 0x80) {
    out.resize(start);
    appendNormalizedNonAsciiIDPart(out, text);
    return;
  }
  out.resize(static_cast<size_t>(w - out.data()));
}

}  // namespace

std::string normalizeProjectionIDPart(std::string_view text) {
  std::string out;
  appendNormalizedIDPart(out, text);
  return out;
}

void appendProjectionIDPart(std::string& out, std::string_view text) { appendNormalizedIDPart(out, text); }

namespace {

template <typename Parts>
void writeProjectionID(std::string& out, std::string_view kind, const Parts& parts) {
  appendNormalizedIDPart(out, kind);
  for (const auto& part : parts) {
    const size_t before = out.size();
    if (before != 0) out.push_back(':');
    const size_t partStart = out.size();
    appendNormalizedIDPart(out, part);
    if (out.size() == partStart) out.resize(before);
  }
}

template <typename Parts>
std::string joinProjectionID(std::string_view kind, const Parts& parts) {
  // Identifiers live as long as the graph, tens of thousands of them: room for the parts as
  // given (normalising ASCII text only shortens it) rather than a round figure that most
  // identifiers overshoot or outgrow.
  size_t room = kind.size();
  for (const auto& part : parts) room += 1 + std::string_view(part).size();
  std::string out;
  out.reserve(room);
  writeProjectionID(out, kind, parts);
  return out;
}

std::string semanticToken(std::string_view s) {
  std::string lowered = base::toLower(base::trimSpace(s));
  std::string out;
  out.reserve(lowered.size());
  for (char c : lowered) {
    if (c == '-' || c == '_' || c == ' ') continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string projectionID(std::string_view kind, std::initializer_list<std::string_view> parts) {
  return joinProjectionID(kind, parts);
}

void assignProjectionID(std::string& out, std::string_view kind, std::initializer_list<std::string_view> parts) {
  out.clear();
  writeProjectionID(out, kind, parts);
}

std::string projectionIDFromParts(std::string_view kind, const std::vector<std::string>& parts) {
  return joinProjectionID(kind, parts);
}

bool equalProjectionSemanticToken(std::string_view a, std::string_view b) {
  std::string left = semanticToken(a);
  return !left.empty() && left == semanticToken(b);
}

namespace {

// Shares `text` through the graph's pool of element texts. The element appended before took its
// texts from the pool, and steps append families of elements alike but for their ends: a text
// equal to the one `before` holds is that one, found without hashing the bytes again.
void shareElementText(VornExecutionProjection& projection, base::SharedText& text, const base::SharedText* before) {
  if (before != nullptr) {
    // Mostly the steps hand over the very text the element before holds: nothing to do.
    if (text.data() == before->data()) return;
    if (text == *before) {
      text = *before;
      return;
    }
  }
  text = projection.Lookup.ElementTexts.share(text);
}

}  // namespace

void appendProjectionNode(VornExecutionProjection& projection, Node node) {
  const base::SharedText id = std::move(node.ID);
  const base::SharedText name = std::move(node.Name);
  appendProjectionNode(projection, id.view(), name.view(), std::move(node));
}

void appendProjectionNode(VornExecutionProjection& projection, std::string_view id, std::string_view name, Node node) {
  if (isBlank(id)) return;
  // A relationship added later shares the node's identifier as its endpoint; the few that were
  // added before share one text among them through the pool.
  node.ID = projection.Lookup.ElementIDs.make(id);
  node.Name = projection.Lookup.ElementIDs.make(name);
  const Node* previous = projection.Nodes.empty() ? nullptr : &projection.Nodes.back();
  shareElementText(projection, node.Kind, previous == nullptr ? nullptr : &previous->Kind);
  shareElementText(projection, node.Summary, previous == nullptr ? nullptr : &previous->Summary);
  projection.SemanticOrder.push_back(node.ID);
  projection.Nodes.push_back(std::move(node));
}

void appendProjectionRelationship(VornExecutionProjection& projection, Relationship relationship) {
  const base::SharedText id = std::move(relationship.ID);
  appendProjectionRelationship(projection, id.view(), std::move(relationship));
}

void appendProjectionRelationship(VornExecutionProjection& projection, std::string_view id,
                                  Relationship relationship) {
  if (isBlank(id) || isBlank(relationship.From) || isBlank(relationship.To)) {
    return;
  }
  base::SharedTextPool& texts = projection.Lookup.ElementTexts;
  relationship.ID = projection.Lookup.ElementIDs.make(id);
  // A step appends a family of relationships one after another, differing in their ends only.
  const Relationship* previous = projection.Relationships.empty() ? nullptr : &projection.Relationships.back();
  shareElementText(projection, relationship.Class, previous == nullptr ? nullptr : &previous->Class);
  shareElementText(projection, relationship.Kind, previous == nullptr ? nullptr : &previous->Kind);
  shareElementText(projection, relationship.Summary, previous == nullptr ? nullptr : &previous->Summary);
  // A step hands the members of a family one proof, made once; equal proofs made apart cite
  // each element's own entry and are rarely equal but for a neighbour.
  if (previous != nullptr && &relationship.Proof.get() != &previous->Proof.get() &&
      relationship.Proof == previous->Proof) {
    relationship.Proof = previous->Proof;
  }
  // An end that names a node takes the node's own text, equal by the lookup, without asking the
  // pool again; an end that names none yet is shared through the pool as the node will be. A
  // step that found the end's node gives its position, which is checked as a reader checks it.
  relationship.FromID = projectionNodeIDOf(projection, relationship.FromID, relationship.From);
  relationship.From =
      relationship.FromID == kNoElement ? texts.share(relationship.From) : projection.Nodes[relationship.FromID].ID;
  relationship.ToID = projectionNodeIDOf(projection, relationship.ToID, relationship.To);
  relationship.To =
      relationship.ToID == kNoElement ? texts.share(relationship.To) : projection.Nodes[relationship.ToID].ID;
  projection.Relationships.push_back(std::move(relationship));
}

void resolveProjectionElementIDs(VornExecutionProjection& projection) {
  for (auto& relationship : projection.Relationships) {
    relationship.FromID = projectionFromID(projection, relationship);
    relationship.ToID = projectionToID(projection, relationship);
  }
}

void setProjectionRelationshipEnd(const VornExecutionProjection& projection, std::string_view id,
                                  base::SharedText& end, ElementID& position, ElementID at) {
  // The end shares the node's text from the start, rather than a copy made only to be swapped
  // for it when the relationship is appended.
  position = at < projection.Nodes.size() && projection.Nodes[at].ID == id ? at : nodePosition(projection, id);
  end = position == kNoElement ? base::SharedText(id) : projection.Nodes[position].ID;
}

ElementID projectionNodeExactPosition(const VornExecutionProjection& projection, std::string_view id) {
  return nodePosition(projection, id);
}

bool projectionHasNode(const VornExecutionProjection& projection, std::string_view id) {
  return projectionNodePosition(projection, id) != kNoElement;
}

ElementID projectionNodePosition(const VornExecutionProjection& projection, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty()) return kNoElement;
  return nodePosition(projection, trimmed);
}

bool projectionHasRelationship(const VornExecutionProjection& projection, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty()) return false;
  return projection.Lookup.Relationships.find(projection.Relationships, trimmed) != ProjectionIDIndex::npos;
}

bool projectionHasTransition(const VornExecutionProjection& projection, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty()) return false;
  return projection.Lookup.Transitions.find(projection.Transitions, trimmed) != ProjectionIDIndex::npos;
}

bool projectionHasLoop(const VornExecutionProjection& projection, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty()) return false;
  return projection.Lookup.Loops.find(projection.Loops, trimmed) != ProjectionIDIndex::npos;
}

bool projectionHasAllTransitions(const VornExecutionProjection& projection, const std::vector<std::string>& ids) {
  if (ids.empty()) return false;
  for (const auto& id : ids) {
    if (!projectionHasTransition(projection, id)) return false;
  }
  return true;
}

const Node* projectionNodeByID(const VornExecutionProjection& projection, std::string_view id) {
  size_t position = projection.Lookup.Nodes.find(projection.Nodes, id);
  return position == ProjectionIDIndex::npos ? nullptr : &projection.Nodes[position];
}

Node* projectionNodeByID(VornExecutionProjection& projection, std::string_view id) {
  return const_cast<Node*>(projectionNodeByID(static_cast<const VornExecutionProjection&>(projection), id));
}

Node* projectionNodeMutable(VornExecutionProjection& projection, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty()) return nullptr;
  return projectionNodeByID(projection, trimmed);
}

void appendProjectionNodeIfMissing(VornExecutionProjection& projection, Node node) {
  if (isBlank(node.ID)) return;
  if (Node* existing = projectionNodeByID(projection, node.ID)) {
    mergeProjectionNode(*existing, node);
    return;
  }
  appendProjectionNode(projection, std::move(node));
}

ElementID appendProjectionNodeIfMissing(VornExecutionProjection& projection, std::string_view id,
                                        std::string_view name, Node node) {
  if (isBlank(id)) return kNoElement;
  if (Node* existing = projectionNodeByID(projection, id)) {
    // Only a blank name is taken from the node merged in.
    if (isBlank(existing->Name)) node.Name = base::SharedText(name);
    mergeProjectionNode(*existing, node);
    return static_cast<ElementID>(existing - projection.Nodes.data());
  }
  appendProjectionNode(projection, id, name, std::move(node));
  return static_cast<ElementID>(projection.Nodes.size() - 1);
}

void mergeProjectionNode(Node& existing, const Node& incoming) {
  if (existing.Kind.empty()) existing.Kind = incoming.Kind;
  if (isBlank(existing.Name)) existing.Name = incoming.Name;
  if (!isBlank(incoming.Summary)) existing.Summary = incoming.Summary;
  if (existing.Proof->Level.empty()) existing.Proof = incoming.Proof;
  if (!incoming.Semantics.empty()) {
    existing.Semantics = mergeProjectionSemanticFields(existing.Semantics.toVector(), incoming.Semantics.toVector());
  }
  // At most one membership per kind; a node holds a handful, so a scan is enough.
  for (const auto& membership : incoming.ObservableAuthoredMemberships) {
    bool present = false;
    for (const auto& have : existing.ObservableAuthoredMemberships) {
      if (have.Kind == membership.Kind) {
        present = true;
        break;
      }
    }
    if (!present) existing.ObservableAuthoredMemberships.push_back(membership);
  }
}

namespace {

// One merge for both overloads: `Incoming` is a const or a disposable list, and a disposable
// one gives up its fields instead of having them copied.
template <typename Incoming>
std::vector<SemanticField> mergeSemanticFieldsFrom(std::vector<SemanticField> existing, Incoming&& incoming) {
  constexpr bool kTake = !std::is_const_v<std::remove_reference_t<Incoming>> &&
                         std::is_rvalue_reference_v<Incoming&&>;
  if (incoming.empty()) return existing;
  // The index holds views into the fields' keys, so the list must not reallocate while it lives.
  existing.reserve(existing.size() + incoming.size());
  std::unordered_map<std::string_view, size_t> firstByKey;
  firstByKey.reserve(existing.size() + incoming.size());
  for (size_t i = 0; i < existing.size(); ++i) firstByKey.emplace(base::trimSpace(existing[i].Key), i);
  for (auto& field : incoming) {
    std::string_view key = base::trimSpace(field.Key);
    if (key.empty()) continue;
    auto it = firstByKey.find(key);
    if (it == firstByKey.end()) {
      if constexpr (kTake) {
        existing.push_back(std::move(field));
      } else {
        existing.push_back(field);
      }
      firstByKey.emplace(base::trimSpace(existing.back().Key), existing.size() - 1);
      continue;
    }
    SemanticField& have = existing[it->second];
    if constexpr (kTake) {
      if (isBlank(have.Value) && !isBlank(field.Value)) have.Value = std::move(field.Value);
      if (have.Values.empty() && !field.Values.empty()) have.Values = std::move(field.Values);
      if (have.Proof->Level.empty()) have.Proof = std::move(field.Proof);
    } else {
      if (isBlank(have.Value) && !isBlank(field.Value)) have.Value = field.Value;
      if (have.Values.empty() && !field.Values.empty()) have.Values = field.Values;
      if (have.Proof->Level.empty()) have.Proof = field.Proof;
    }
  }
  return existing;
}

}  // namespace

std::vector<SemanticField> mergeProjectionSemanticFields(std::vector<SemanticField> existing,
                                                         const std::vector<SemanticField>& incoming) {
  return mergeSemanticFieldsFrom(std::move(existing), incoming);
}

std::vector<SemanticField> mergeProjectionSemanticFields(std::vector<SemanticField> existing,
                                                         std::vector<SemanticField>&& incoming) {
  return mergeSemanticFieldsFrom(std::move(existing), std::move(incoming));
}

void appendProjectionRelationshipIfMissing(VornExecutionProjection& projection, Relationship relationship) {
  const base::SharedText id = std::move(relationship.ID);
  appendProjectionRelationshipIfMissing(projection, id.view(), std::move(relationship));
}

void appendProjectionRelationshipIfMissing(VornExecutionProjection& projection, std::string_view id,
                                           Relationship relationship) {
  if (isBlank(id)) return;
  if (projectionHasRelationship(projection, id)) return;
  appendProjectionRelationship(projection, id, std::move(relationship));
}

void appendProjectionTransitionIfMissing(VornExecutionProjection& projection, Transition transition) {
  if (isBlank(transition.ID) || isBlank(transition.From) || isBlank(transition.To)) return;
  if (projectionHasTransition(projection, transition.ID)) return;
  projection.Transitions.push_back(std::move(transition));
}

void appendProjectionLoopIfMissing(VornExecutionProjection& projection, Loop loop) {
  if (isBlank(loop.ID)) return;
  if (projectionHasLoop(projection, loop.ID)) return;
  projection.Loops.push_back(std::move(loop));
}

void appendTransitionTriggerIfMissing(VornExecutionProjection& projection, std::string_view transitionID,
                                      std::string_view triggerID) {
  if (isBlank(transitionID) || isBlank(triggerID)) return;
  size_t position = projection.Lookup.Transitions.find(projection.Transitions, transitionID);
  if (position == ProjectionIDIndex::npos) return;
  Transition& transition = projection.Transitions[position];
  auto& members = transitionMembers(projection, position);
  if (members.Triggers.findText(transition.Triggers, triggerID) != ProjectionIDIndex::npos) return;
  transition.Triggers.emplace_back(triggerID);
}

void appendTransitionBoundIfMissing(VornExecutionProjection& projection, std::string_view transitionID,
                                    TransitionBound bound) {
  if (isBlank(transitionID) || isBlank(bound.ID)) return;
  size_t position = projection.Lookup.Transitions.find(projection.Transitions, transitionID);
  if (position == ProjectionIDIndex::npos) return;
  Transition& transition = projection.Transitions[position];
  auto& members = transitionMembers(projection, position);
  if (members.Bounds.find(transition.Bounds, bound.ID) != ProjectionIDIndex::npos) return;
  transition.Bounds.push_back(std::move(bound));
}

}  // namespace vorn::projection
