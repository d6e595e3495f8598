#ifndef VORN_PRESENTATION_MODEL_CARRIAGE_H_
#define VORN_PRESENTATION_MODEL_CARRIAGE_H_

#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/model/resolution.h"
#include "projection/projection.h"

namespace vorn::presentation {

/// The sorted field lists of one model build, one per projection field list.
///
/// The Vorn's own node carries every flattened manifest value and is named by many stages, so
/// its fields are sorted once and the sorted list is shared by every reference to it; a list
/// already in order is the projection's own buffer, shared rather than copied. Keyed by the
/// address of the projection's list: the projection must stay unchanged while this lives.
class CanonicalFieldLists {
 public:
  /// The fields sorted as cloneSemanticFields sorts them, made on the first request only.
  SemanticFieldList sorted(const SemanticFieldList& fields);

 private:
  std::unordered_map<const SemanticFieldList*, SemanticFieldList> byList_;
};

/// Fills the semantic fields, structure and (for transitions) bounds of every reference of a
/// stage; the sorted field lists come from `lists` and the structures shared per element from
/// `elements` when given, so a whole build shares them, and the references' resolutions from the
/// label step when given.
base::Status attachCanonicalSemantics(Stage* stage, const projection::VornExecutionProjection* projection,
                                      CanonicalFieldLists* lists = nullptr,
                                      const StageResolutions* resolutions = nullptr,
                                      ElementPresentations* elements = nullptr);
/// The projection's own semantic fields of the element a reference names.
base::Result<const SemanticFieldList*> canonicalSemanticsForReference(
    const projection::VornExecutionProjection* projection, const Reference& reference);
/// A new list of copies, stably sorted by key, value, then the values joined by a zero byte.
std::vector<SemanticField> cloneSemanticFields(const SemanticFieldList& fields);
/// The fields in cloneSemanticFields' order; a list already in that order is shared, not copied.
SemanticFieldList sortedSemanticFields(const SemanticFieldList& fields);
/// The kind and endpoints of the element a reference names.
base::Result<CanonicalStructure> canonicalStructureForReference(const projection::VornExecutionProjection* projection,
                                                                const Reference& reference);
/// The bounds of the transition a reference names, each with its sorted fields (from `lists`
/// when given).
base::Result<std::vector<BoundSemantics>> canonicalBoundsForReference(
    const projection::VornExecutionProjection& projection, const Reference& reference,
    CanonicalFieldLists* lists = nullptr);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_CARRIAGE_H_
