#ifndef VORN_PRESENTATION_MODEL_FIELD_LIST_WALK_H_
#define VORN_PRESENTATION_MODEL_FIELD_LIST_WALK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "presentation/model/fact_index.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/field_key_traits.h"

namespace vorn::presentation {

/// What a walk over a field list's rows tells of the facts presentationSemanticFact would make.
struct FieldListSummary {
  /// A count a walk was not asked to tell.
  static constexpr size_t kUncounted = SIZE_MAX;
  /// How many facts have a compact leaf other than "name" (kUncounted when not told).
  size_t WithoutIdentity = 0;
  /// What presentationFactsCanonical tells of the facts, when the walk could tell.
  std::optional<bool> Canonical;
};

/// Reads the fields in place, row by row, deciding as presentationSemanticFact would which make
/// a fact, and adds to `rows` (when given) the row of each that does. No key is made whole: keys
/// told ascending are told from `traits` (which reads their table from here on), others are
/// written out. Without `countIdentities` the summary's WithoutIdentity may be left kUncounted.
FieldListSummary summarizeFieldList(FieldKeyTraits& traits, const SemanticFieldList& fields,
                                    std::vector<uint32_t>* rows, bool countIdentities = true);

/// A long list's facts indexed over the rows of its table that make one, each fact made only
/// when a lookup hands it out, and how many of them are not identity facts.
struct IndexedFieldList {
  std::unique_ptr<PresentationFactIndex> Index;
  /// FieldListSummary::kUncounted unless counted.
  size_t WithoutIdentity = FieldListSummary::kUncounted;
};

/// Indexes the facts of a long list, asked `prepared` lookups when given (it must outlive the
/// index); counts its identity facts as it goes when `countIdentities`.
IndexedFieldList indexFieldList(FieldKeyTraits& traits, const SemanticFieldList& fields,
                                const PreparedLookups* prepared, bool countIdentities);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FIELD_LIST_WALK_H_
