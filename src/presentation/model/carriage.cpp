#include "presentation/model/carriage.h"

#include <algorithm>
#include <optional>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/facts.h"
#include "presentation/model/resolution.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

const SemanticFieldList kNoFields;

// Whether a reference resolved, with the carriage's own words for a failure.
base::Status carriageResolved(const ResolvedReference& found, const Reference& reference) {
  switch (found.Outcome) {
    case ResolveOutcome::BlankID:
      return base::errorf("%q reference has empty canonical ID", reference.Kind());
    case ResolveOutcome::UnsupportedKind:
      return base::errorf("unsupported reference kind %q", reference.Kind());
    case ResolveOutcome::NotFound:
      return base::errorf("%s %q does not resolve to accepted projection", reference.Kind(), found.ID);
    case ResolveOutcome::Found:
      break;
  }
  return base::Ok();
}

// The element a reference names, with the carriage's own words for a failure.
base::Result<ResolvedReference> resolveForCarriage(const ReferenceResolver& resolver, const Reference& reference) {
  ResolvedReference found = resolver.resolve(reference);
  VORN_CHECK(carriageResolved(found, reference));
  return found;
}

const SemanticFieldList& fieldsOf(const ResolvedReference& found) {
  if (found.Node() != nullptr) return found.Node()->Semantics;
  if (found.Transition() != nullptr) return found.Transition()->Semantics;
  return kNoFields;
}

// The element's structure. Its texts are the element's own where trimming leaves them as they
// are (a node's or relationship's words and ends are shared texts already), and come through
// `texts`, when given, so structures naming the same kind or endpoint share one text.
CanonicalStructure structureOf(const ResolvedReference& found, base::SharedTextPool* texts = nullptr) {
  // A text trimming leaves as it stands is the projection's own, held by its element already:
  // only a text trimming made anew is pooled, one for all equal ones.
  auto text = [texts](const base::SharedText& raw) {
    const std::string_view trimmed = trimSpace(raw.view());
    if (trimmed.size() == raw.size()) return raw;
    const base::SharedText made(trimmed);
    return texts != nullptr ? texts->share(made) : made;
  };
  CanonicalStructure structure;
  if (found.Node() != nullptr) {
    structure.Kind = text(found.Node()->Kind);
  } else if (found.Relationship() != nullptr) {
    structure.Kind = text(found.Relationship()->Kind);
    structure.FromCanonicalID = text(found.Relationship()->From);
    structure.ToCanonicalID = text(found.Relationship()->To);
  } else if (found.Transition() != nullptr) {
    structure.Kind = text(found.Transition()->Kind);
    structure.FromCanonicalID = text(found.Transition()->From);
    structure.ToCanonicalID = text(found.Transition()->To);
    structure.TriggerCanonicalIDs() = found.Transition()->Triggers;
  } else if (found.Loop() != nullptr) {
    structure.Kind = text(found.Loop()->Kind);
    structure.MemberCanonicalIDs() = found.Loop()->Members;
  } else if (found.Diagnostic() != nullptr) {
    structure.Kind = text(found.Diagnostic()->Severity);
  }
  return structure;
}

// structureOf made shared: a node's or a diagnostic's has a kind alone, and the one of its kind
// shared already is taken without making another.
SharedOptional<CanonicalStructure> sharedStructureOf(const ResolvedReference& found, ElementPresentations& elements) {
  std::optional<std::string_view> kind;
  if (found.Node() != nullptr) kind = found.Node()->Kind.view();
  if (found.Diagnostic() != nullptr) kind = found.Diagnostic()->Severity;
  if (kind.has_value()) {
    if (const SharedOptional<CanonicalStructure>* shared = elements.kindOnlyStructure(trimSpace(*kind))) return *shared;
  }
  return elements.shareStructure(structureOf(found, elements.texts()));
}

std::vector<BoundSemantics> boundsOf(const projection::Transition& transition, CanonicalFieldLists& lists) {
  std::vector<BoundSemantics> bounds;
  bounds.reserve(transition.Bounds.size());
  for (const projection::TransitionBound& bound : transition.Bounds) {
    bounds.push_back(BoundSemantics{bound.ID, std::string(trimSpace(bound.Bound)),
                                    std::string(trimSpace(bound.SemanticTarget)), lists.sorted(bound.Semantics)});
  }
  return bounds;
}

// The bytes of a list of values joined by a zero byte, read one at a time without joining.
class JoinedValues {
 public:
  explicit JoinedValues(const std::vector<base::SharedText>& values) : values_(values) {}
  // The next byte as 0..255, or -1 past the end.
  int next() {
    while (item_ < values_.size()) {
      if (offset_ < values_[item_].size()) return static_cast<unsigned char>(values_[item_][offset_++]);
      ++item_;
      offset_ = 0;
      if (item_ < values_.size()) return 0;
    }
    return -1;
  }

 private:
  const std::vector<base::SharedText>& values_;
  size_t item_ = 0;
  size_t offset_ = 0;
};

// Compares two lists of values as their zero-byte joins compare, byte order.
int compareJoinedValues(const std::vector<base::SharedText>& a, const std::vector<base::SharedText>& b) {
  JoinedValues x(a);
  JoinedValues y(b);
  for (;;) {
    int p = x.next();
    int q = y.next();
    if (p != q) return p < q ? -1 : 1;
    if (p < 0) return 0;
  }
}

// The order cloneSemanticFields sorts by.
bool fieldLess(SemanticFieldRef a, SemanticFieldRef b) {
  if (a.Key != b.Key) return a.Key < b.Key;
  if (a.Value != b.Value) return a.Value < b.Value;
  return compareJoinedValues(a.Values, b.Values) < 0;
}

}  // namespace

std::vector<SemanticField> cloneSemanticFields(const SemanticFieldList& fields) {
  struct Keyed {
    std::string joinedValues;
    SemanticField field;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(fields.size());
  for (SemanticFieldRef field : fields) {
    keyed.push_back(Keyed{base::join(field.Values, std::string_view("\0", 1)), field});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.field.Key != b.field.Key) return a.field.Key < b.field.Key;
    if (a.field.Value != b.field.Value) return a.field.Value < b.field.Value;
    return a.joinedValues < b.joinedValues;
  });
  std::vector<SemanticField> out;
  out.reserve(keyed.size());
  for (Keyed& k : keyed) out.push_back(std::move(k.field));
  return out;
}

base::Result<const SemanticFieldList*> canonicalSemanticsForReference(
    const projection::VornExecutionProjection* projection, const Reference& reference) {
  if (projection == nullptr) return base::Error("projection is nil");
  VORN_TRY(ResolvedReference found, resolveForCarriage(ReferenceResolver(*projection), reference));
  return &fieldsOf(found);
}

base::Result<CanonicalStructure> canonicalStructureForReference(const projection::VornExecutionProjection* projection,
                                                                const Reference& reference) {
  if (projection == nullptr) return base::Error("projection is nil");
  VORN_TRY(ResolvedReference found, resolveForCarriage(ReferenceResolver(*projection), reference));
  return structureOf(found);
}

SemanticFieldList sortedSemanticFields(const SemanticFieldList& fields) {
  // A list whose keys ascend is in order already, which its table knew when the list was made.
  if (fields.keysAscending() || std::is_sorted(fields.begin(), fields.end(), fieldLess)) return fields;
  return cloneSemanticFields(fields);
}

SemanticFieldList CanonicalFieldLists::sorted(const SemanticFieldList& fields) {
  // Projection lists mostly arrive in order already, which the list tells at once: those are
  // shared with the projection without an entry here.
  if (fields.keysAscending()) return fields;
  auto [at, inserted] = byList_.try_emplace(&fields);
  if (inserted) at->second = sortedSemanticFields(fields);
  return at->second;
}

base::Result<std::vector<BoundSemantics>> canonicalBoundsForReference(
    const projection::VornExecutionProjection& projection, const Reference& reference, CanonicalFieldLists* lists) {
  CanonicalFieldLists own;
  if (lists == nullptr) lists = &own;
  std::string id(trimSpace(reference.CanonicalID()));
  if (id.empty()) return base::Error("transition reference has empty canonical ID");
  size_t at = projection.Lookup.Transitions.find(projection.Transitions, id);
  if (at == projection::ProjectionIDIndex::npos) {
    return base::errorf("transition %q does not resolve to accepted projection", id);
  }
  return boundsOf(projection.Transitions[at], *lists);
}

base::Status attachCanonicalSemantics(Stage* stage, const projection::VornExecutionProjection* projection,
                                      CanonicalFieldLists* lists, const StageResolutions* resolutions,
                                      ElementPresentations* elements) {
  if (stage == nullptr) return base::Error("presentation semantics: stage is nil");
  if (projection == nullptr) return base::Error("presentation semantics: projection is nil");
  CanonicalFieldLists own;
  if (lists == nullptr) lists = &own;
  ElementPresentations ownElements(*projection);
  if (elements == nullptr) elements = &ownElements;
  std::string_view stageKind = projection::traversalStageKindName(stage->Kind);
  ReferenceResolver resolver(*projection);
  std::vector<Reference>& references = stage->References.edit();
  const bool resolved = resolutions != nullptr && resolutions->size() == references.size();
  for (size_t j = 0; j < references.size(); ++j) {
    Reference& reference = references[j];
    // Fields and structure come from one resolution; the messages still name their own step.
    ResolvedReference local;
    const ResolvedReference& found = resolved ? (*resolutions)[j] : (local = resolver.resolve(reference));
    base::Status status = carriageResolved(found, reference);
    if (!status.ok()) {
      return base::errorf("presentation semantics: stage %q reference[%d]: %w", stageKind, j, status.error());
    }
    const SharedOptional<ReferenceElement>& kept = elements->of(found).Element;
    if (holdsPartsOf(reference, kept)) continue;
    ReferenceElement& parts = reference.editElement();
    parts.Semantics = lists->sorted(fieldsOf(found));
    parts.Structure = kept.has_value() && kept->Structure.has_value() ? kept->Structure
                                                                      : sharedStructureOf(found, *elements);
    if (reference.Kind() == kReferenceKindTransition) {
      base::Result<std::vector<BoundSemantics>> bounds = canonicalBoundsForReference(*projection, reference, lists);
      if (!bounds.ok()) {
        return base::errorf("presentation semantics: stage %q reference[%d] bounds: %w", stageKind, j,
                            bounds.error());
      }
      // Equal to the bounds the element's parts already hold when an earlier reference had them:
      // the marks are then taken whole, the element's proof with them.
      if (kept.has_value() && kept->Marks.has_value() && kept->Marks->Bounds == *bounds) {
        reference.editElement().Marks = kept->Marks;
      } else {
        reference.setBounds(std::move(bounds).value());
      }
    }
  }
  return base::Ok();
}

}  // namespace vorn::presentation
