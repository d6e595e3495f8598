/*
 * Gives the references of a stage their label and their proof badge, both read from the projection
 * element that each one names. A reference is first resolved, and the resolution sits at the same
 * index as its reference, so the label step and the later proof step can share one lookup. Parts
 * already finished for an element come from ElementPresentations, and a reference takes those
 * whole instead of having them made again. A reference that does not resolve becomes an error
 * naming the stage and the position. The functions returning a single label or proof use the same
 * two lookups, labelOf and proofOf.
 */
#include "presentation/model/labels.h"

#include <string_view>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/resolution.h"

namespace vorn::presentation {

namespace {

// A text trimmed: the element's own text when trimming leaves it as it is, so most labels (a
// node's name) are the projection's texts rather than copies.
base::SharedText trimmedLabel(const base::SharedText& text, std::string_view trimmed) {
  // Trimming can only shorten a text, so equal sizes mean nothing was cut and the given text can
  // be handed back.
  return trimmed.size() == text.size() ? text : base::SharedText(trimmed);
}
base::SharedText trimmedLabel(const std::string&, std::string_view trimmed) { return base::SharedText(trimmed); }

// The first of the texts not blank once trimmed, trimmed; empty when all are blank.
template <typename... Texts>
base::SharedText firstNonBlank(const Texts&... texts) {
  base::SharedText out;
  bool found = false;
  // Runs on the texts from left to right, so argument order is precedence. Given "  " and then "
  // ab ", the first trims to nothing and is passed over, the second gives "ab", and later texts
  // return at the first test.
  auto consider = [&](const auto& text) {
    if (found) return;
    const std::string_view trimmed = base::trimSpace(std::string_view(text));
    if (trimmed.empty()) return;
    out = trimmedLabel(text, trimmed);
    found = true;
  };
  (consider(texts), ...);
  return out;
}

// Nodes and diagnostics fall back to the resolved identifier, while relationships, transitions and
// loops fall back to their kind. If those texts are all blank the label is empty but still a
// success, which is why callers treat an empty kept label as not yet made.
base::Result<base::SharedText> labelOf(const ResolvedReference& found, const Reference& reference) {
  switch (found.Outcome) {
    case ResolveOutcome::BlankID:
      return base::errorf("%q reference has empty canonical ID", reference.Kind());
    case ResolveOutcome::UnsupportedKind:
    case ResolveOutcome::NotFound:
      return base::errorf("%s %q does not resolve to accepted projection", reference.Kind(), found.ID);
    case ResolveOutcome::Found:
      break;
  }
  if (found.Node() != nullptr) return firstNonBlank(found.Node()->Name, found.Node()->Summary, found.ID);
  if (found.Relationship() != nullptr) return firstNonBlank(found.Relationship()->Summary, found.Relationship()->Kind);
  if (found.Transition() != nullptr) return firstNonBlank(found.Transition()->Summary, found.Transition()->Kind);
  if (found.Loop() != nullptr) return firstNonBlank(found.Loop()->Summary, found.Loop()->Kind);
  // The last case is taken without a null test: a Found resolution that is none of the four above
  // must hold a diagnostic. Another sort of element would need its own test before this line, here
  // and in proofOf.
  return firstNonBlank(found.Diagnostic()->Message, found.ID);
}

// The result points at the element's own proof rather than a copy, so it must not outlive the
// element.
base::Result<const projection::Proof*> proofOf(const ResolvedReference& found, const Reference& reference) {
  switch (found.Outcome) {
    case ResolveOutcome::BlankID:
      return base::errorf("%q reference has empty canonical ID", reference.Kind());
    case ResolveOutcome::UnsupportedKind:
      return base::errorf("unsupported reference kind %q", reference.Kind());
    case ResolveOutcome::NotFound:
      if (reference.Kind() == kReferenceKindDiagnostic) {
        return base::errorf("diagnostic code %q does not resolve to accepted projection", found.ID);
      }
      return base::errorf("%s %q does not resolve to accepted projection", reference.Kind(), found.ID);
    case ResolveOutcome::Found:
      break;
  }
  if (found.Node() != nullptr) return &found.Node()->Proof.get();
  if (found.Relationship() != nullptr) return &found.Relationship()->Proof.get();
  if (found.Transition() != nullptr) return &found.Transition()->Proof;
  if (found.Loop() != nullptr) return &found.Loop()->Proof;
  return &found.Diagnostic()->Proof;
}

}  // namespace

namespace {

// The element's parts an earlier stage finished, when a reference naming it by `canonicalID` is
// to take them whole: the later steps would make them again for the reference, and leave them.
const SharedOptional<ReferenceElement>* finishedParts(const ResolvedReference& found, const base::SharedText& canonicalID,
                                                      ElementPresentations& elements) {
  // Without a Found outcome there is no element to look up, so this test comes before the call to
  // `of`.
  if (found.Outcome != ResolveOutcome::Found) return nullptr;
  const SharedOptional<ReferenceElement>& kept = elements.of(found).Element;
  // The identifier is compared because taking the parts whole also replaces the reference's
  // identifier; one listed differently must keep its own text.
  if (!kept.has_value() || kept->Label.empty() || !(kept->CanonicalID == canonicalID)) return nullptr;
  return &kept;
}

}  // namespace

base::Status attachCanonicalLabels(Stage* stage, const projection::VornExecutionProjection* projection,
                                   StageResolutions* resolutions, ElementPresentations* elements) {
  if (stage == nullptr) return base::Error("presentation label: stage is nil");
  if (projection == nullptr) return base::Error("presentation label: projection is nil");
  ElementPresentations own(*projection);
  if (elements == nullptr) elements = &own;
  StageResolutions local;
  StageResolutions& found = resolutions != nullptr ? *resolutions : local;
  const ReferenceResolver resolver(*projection);
  const std::vector<Reference>& references = stage->References;
  // The caller's list may hold another stage's resolutions; index j must mean reference j of this
  // stage.
  found.clear();
  found.reserve(references.size());
  for (const Reference& reference : references) found.push_back(resolver.resolve(reference));
  return attachResolvedLabels(stage, found, elements);
}

// `elements` must not be null here, unlike in attachCanonicalLabels. The kept parts are read but
// not stored: BuildModel does that through shareElementParts once a stage's steps are done. The
// first failure ends the loop, leaving earlier references labelled.
base::Status attachResolvedLabels(Stage* stage, const StageResolutions& resolutions, ElementPresentations* elements) {
  if (stage == nullptr) return base::Error("presentation label: stage is nil");
  std::vector<Reference>& references = stage->References.edit();
  for (size_t j = 0; j < references.size() && j < resolutions.size(); ++j) {
    Reference& reference = references[j];
    const ResolvedReference& found = resolutions[j];
    auto labelError = [&](const base::Error& error) {
      return base::errorf("presentation label: stage %q reference[%d]: %w",
                          projection::traversalStageKindName(stage->Kind), j, error);
    };
    // The error is taken without asking whether there is one, which relies on labelOf failing for
    // each outcome other than Found.
    if (found.Outcome != ResolveOutcome::Found) return labelError(labelOf(found, reference).error());
    // A label depends on its element alone, so it is made once per element (an element whose
    // label is empty makes it again); the identifier as listed is the element's too.
    if (const SharedOptional<ReferenceElement>* finished = finishedParts(found, reference.CanonicalID(), *elements)) {
      reference.setSharedElement(*finished);
      continue;
    }
    // Parts can be kept and still not be finished for this reference, when their label is empty or
    // their identifier differs. In the second case the label is still reused.
    const SharedOptional<ReferenceElement>& keptParts = elements->of(found).Element;
    const ReferenceElement* kept = keptParts.has_value() ? &*keptParts : nullptr;
    base::SharedText label;
    if (kept != nullptr && !kept->Label.empty()) {
      label = kept->Label;
    } else {
      base::Result<base::SharedText> made = labelOf(found, reference);
      if (!made.ok()) return labelError(made.error());
      label = std::move(made).value();
    }
    ReferenceElement& parts = reference.editElement();
    parts.Label = std::move(label);
    // The two texts are equal, so this changes no content; it lets the reference use the kept
    // text.
    if (kept != nullptr && kept->CanonicalID == parts.CanonicalID) parts.CanonicalID = kept->CanonicalID;
  }
  return base::Ok();
}

// Both lists grow together, so they must be of equal length on entry for indexes to keep matching.
// An identifier that does not resolve is appended too, with its outcome, and attachResolvedLabels
// reports it later.
void appendResolvedReferences(Stage& stage, std::string_view kind, const std::vector<base::SharedText>& ids,
                              const ReferenceResolver& resolver, StageResolutions& resolutions,
                              ElementPresentations& elements) {
  // Every reference appended here is of one kind, told once.
  Reference ofKind;
  ofKind.setKind(kind);
  std::vector<Reference>& references = stage.References.edit();
  references.reserve(references.size() + ids.size());
  resolutions.reserve(resolutions.size() + ids.size());
  for (const base::SharedText& id : ids) {
    ResolvedReference found = resolver.resolve(kind, id);
    Reference reference = ofKind;
    if (const SharedOptional<ReferenceElement>* finished = finishedParts(found, id, elements)) {
      reference.setSharedElement(*finished);
    } else {
      reference.setCanonicalID(id);
    }
    references.push_back(std::move(reference));
    resolutions.push_back(std::move(found));
  }
}

base::Result<std::string> canonicalLabelForReference(const projection::VornExecutionProjection& projection,
                                                     const Reference& reference) {
  VORN_TRY(base::SharedText label, labelOf(ReferenceResolver(projection).resolve(reference), reference));
  return label.str();
}

base::Status attachCanonicalProofBadges(Stage* stage, const projection::VornExecutionProjection* projection,
                                        const StageResolutions* resolutions, ElementPresentations* elements) {
  if (stage == nullptr) return base::Error("presentation proof: stage is nil");
  if (projection == nullptr) return base::Error("presentation proof: projection is nil");
  ElementPresentations own(*projection);
  if (elements == nullptr) elements = &own;
  ReferenceResolver resolver(*projection);
  std::vector<Reference>& references = stage->References.edit();
  // Only the count is compared, so the order is the caller's duty. With another count, each
  // reference is resolved afresh.
  const bool resolved = resolutions != nullptr && resolutions->size() == references.size();
  for (size_t j = 0; j < references.size(); ++j) {
    Reference& reference = references[j];
    // Declared outside the conditional so that `found` can refer to a fresh resolution for the
    // whole iteration, or to the caller's entry, without a copy.
    ResolvedReference local;
    const ResolvedReference& found = resolved ? (*resolutions)[j] : (local = resolver.resolve(reference));
    base::Result<const projection::Proof*> proof = proofOf(found, reference);
    if (!proof.ok()) {
      return base::errorf("presentation proof: stage %q reference[%d]: %w",
                          projection::traversalStageKindName(stage->Kind), j, proof.error());
    }
    const SharedOptional<ReferenceElement>& kept = elements->of(found).Element;
    // In BuildModel parts are kept after this step has run, so a reference holding them has its
    // badge already.
    if (holdsPartsOf(reference, kept)) continue;
    const SharedOptional<ElementMarks>& keptMarks = kept.has_value() ? kept->Marks : SharedOptional<ElementMarks>();
    const SharedOptional<ElementMarks>& held = reference.element().Marks;
    // Compares addresses, not contents: the reference already uses the kept marks, and they carry
    // a badge.
    if (held.has_value() && keptMarks.has_value() && &*held == &*keptMarks && keptMarks->Proof.has_value()) continue;
    // Marks hold bounds beside the badge. Without bounds they follow from level and authority
    // alone, so a whole shared block can be assigned. A reference with bounds would lose them that
    // way, so it is given just the badge below.
    if (reference.Bounds().empty()) {
      // The marks of every element without bounds that carries this badge.
      reference.editElement().Marks = keptMarks.has_value() && keptMarks->Proof.has_value() && keptMarks->Bounds.empty()
                                          ? keptMarks
                                          : elements->marksOf((*proof)->Level, (*proof)->Authority);
      continue;
    }
    reference.setProof(keptMarks.has_value() && keptMarks->Proof.has_value()
                           ? keptMarks->Proof
                           : elements->badgeOf((*proof)->Level, (*proof)->Authority));
  }
  return base::Ok();
}

base::Result<projection::Proof> canonicalProofForReference(const projection::VornExecutionProjection* projection,
                                                           const Reference& reference) {
  if (projection == nullptr) return base::Error("projection is nil");
  // The resolver and the resolution are temporaries gone after this statement; the proof belongs
  // to the element, so it can still be copied out.
  VORN_TRY(const projection::Proof* proof, proofOf(ReferenceResolver(*projection).resolve(reference), reference));
  return *proof;
}

// Level and authority are stored untrimmed: a level of " ab " keeps its spaces, while the label
// reads "ab".
ProofBadge presentationProofBadge(std::string_view level, std::string_view authority) {
  return ProofBadge{std::string(level), std::string(authority), std::string(base::trimSpace(level))};
}

}  // namespace vorn::presentation
