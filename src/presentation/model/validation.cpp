/*
 * Checks that the references of a presentation model name elements of the projection it is held
 * against. ValidateCanonicalReferences takes the model's Vorn first, then each stage's references,
 * then those of its groups, and returns the first failure with its position. Single references go
 * through ReferenceResolver, whose outcome validateWith turns into a status. The two
 * projectionContains functions ask the same resolver, so they match identifiers by the same rules.
 */
#include "presentation/model/validation.h"

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/resolution.h"

namespace vorn::presentation {

namespace {

// Three outcomes return from the switch; NotFound leaves it, because its wording depends on the
// reference's kind.
base::Status validateWith(const ReferenceResolver& resolver, const Reference& reference) {
  ResolvedReference found = resolver.resolve(reference);
  switch (found.Outcome) {
    case ResolveOutcome::Found:
      return base::Ok();
    case ResolveOutcome::BlankID:
      return base::errorf("%q reference has empty canonical ID", reference.Kind());
    case ResolveOutcome::UnsupportedKind:
      return base::errorf("unsupported reference kind %q", reference.Kind());
    case ResolveOutcome::NotFound:
      break;
  }
  if (reference.Kind() == kReferenceKindDiagnostic) {
    // The message quotes the identifier as trimmed, which is the text that was searched for.
    return base::errorf("diagnostic code %q does not resolve to accepted projection", found.ID);
  }
  return base::errorf("%s %q does not resolve to accepted projection", reference.Kind(), found.ID);
}

// Wraps the identifier in a throwaway reference, so surrounding space is ignored and a blank
// identifier gives false. The resolver lives for one call, so asking for many diagnostic codes
// this way rebuilds its code index each time.
bool contains(const projection::VornExecutionProjection& projection, const char* kind, std::string_view id) {
  Reference probe;
  probe.setKind(kind);
  probe.setCanonicalID(std::string(id));
  return ReferenceResolver(projection).resolve(probe).Outcome == ResolveOutcome::Found;
}

}  // namespace

bool projectionContainsNode(const projection::VornExecutionProjection& projection, std::string_view id) {
  return contains(projection, kReferenceKindNode, id);
}
bool projectionContainsDiagnosticCode(const projection::VornExecutionProjection& projection, std::string_view code) {
  return contains(projection, kReferenceKindDiagnostic, code);
}

base::Status ValidateReference(const projection::VornExecutionProjection* projection, const Reference& reference) {
  if (projection == nullptr) return base::Error("reference projection is nil");
  return validateWith(ReferenceResolver(*projection), reference);
}

base::Status validatePresentationVornReference(const Vorn& vorn,
                                              const projection::VornExecutionProjection& projection) {
  // Trimmed up front, so an identifier of nothing but space counts as empty and the messages below
  // quote the trimmed text.
  std::string id(base::trimSpace(vorn.CanonicalID));
  if (id.empty()) return base::Error("presentation canonical references: Vorn has empty canonical ID");
  const projection::Node* node = projection::projectionNodeByID(projection, id);
  if (node == nullptr) {
    return base::errorf(
        "presentation canonical references: Vorn canonical ID %q does not resolve to accepted projection", id);
  }
  // Existing is not enough: the identifier may belong to a node of another kind, and the message
  // then names both the kind found and the one wanted.
  if (node->Kind != projection::kNodeKindVorn) {
    return base::errorf("presentation canonical references: Vorn canonical ID %q resolves to node kind %q, want %q", id,
                        node->Kind, projection::kNodeKindVorn);
  }
  return base::Ok();
}

base::Status ValidateCanonicalReferences(const Model* model, const projection::VornExecutionProjection* projection) {
  if (model == nullptr) return base::Error("presentation canonical references: model is nil");
  if (projection == nullptr) return base::Error("presentation canonical references: projection is nil");
  VORN_CHECK(validatePresentationVornReference(model->Vorn, *projection));
  // One resolver serves the whole model, so the index of diagnostic codes is built at most once,
  // when the first diagnostic reference comes up.
  ReferenceResolver resolver(*projection);
  for (size_t i = 0; i < model->Stages.size(); ++i) {
    const Stage& stage = model->Stages[i];
    std::string_view stageKind = projection::traversalStageKindName(stage.Kind);
    for (size_t j = 0; j < stage.References.size(); ++j) {
      base::Status status = validateWith(resolver, stage.References[j]);
      if (!status.ok()) {
        // Positions count from zero: a failure in the second reference of the first stage reads
        // stage[0] and reference[1], with the cause wrapped behind it.
        return base::errorf("presentation canonical references: stage[%d] %q reference[%d]: %w", i, stageKind, j,
                            status.error());
      }
    }
    for (size_t k = 0; k < stage.Groups.size(); ++k) {
      const Group& group = stage.Groups[k];
      // A group holding the stage's own list holds the references just validated.
      if (group.References.sharesWith(stage.References)) continue;
      // A group with a list of its own is walked in full, even where its references equal the
      // stage's, and its error also names the group's position and identifier.
      for (size_t l = 0; l < group.References.size(); ++l) {
        base::Status status = validateWith(resolver, group.References[l]);
        if (!status.ok()) {
          return base::errorf("presentation canonical references: stage[%d] %q group[%d] %q reference[%d]: %w", i,
                              stageKind, k, group.ID, l, status.error());
        }
      }
    }
  }
  return base::Ok();
}

}  // namespace vorn::presentation
