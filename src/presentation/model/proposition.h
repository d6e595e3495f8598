#ifndef VORN_PRESENTATION_MODEL_PROPOSITION_H_
#define VORN_PRESENTATION_MODEL_PROPOSITION_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/shared_list.h"
#include "base/shared_text.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/shared_optional.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {

// ---- The proposition ----

/// The texts only a reflex proposition fills.
struct ReflexClause {
  base::SharedText Condition;
  base::SharedText Duration;
  base::SharedList<std::string> Qualifiers;
  base::SharedText Action;
  base::SharedText Target;
  base::SharedText Continuity;
  base::SharedList<std::string> Preservation;
  base::SharedText Reason;

  bool operator==(const ReflexClause&) const = default;
};

/// The typed meaning of a reference as seen from the kind of the stage that holds it.
///
/// A model holds tens of thousands of propositions, each filling a subject, perhaps a list of
/// parameters and one facet for its stage's kind; the reflex texts and any further facet are
/// held apart, so a proposition is four words. Read a text or facet through its accessor; the
/// non-const accessor makes room for it (and unshares what it sits in), so finish with a
/// proposition before copying it, as with any shared value.
class Proposition {
 public:
  base::SharedText Subject;
  PresentationFactList Parameters;

  Proposition() = default;
  Proposition(const Proposition& other);
  Proposition(Proposition&& other) noexcept;
  Proposition& operator=(const Proposition& other);
  Proposition& operator=(Proposition&& other) noexcept;
  ~Proposition();

  const base::SharedText& Condition() const { return clause().Condition; }
  base::SharedText& Condition() { return editClause().Condition; }
  const base::SharedText& Duration() const { return clause().Duration; }
  base::SharedText& Duration() { return editClause().Duration; }
  const base::SharedList<std::string>& Qualifiers() const { return clause().Qualifiers; }
  base::SharedList<std::string>& Qualifiers() { return editClause().Qualifiers; }
  const base::SharedText& Action() const { return clause().Action; }
  base::SharedText& Action() { return editClause().Action; }
  const base::SharedText& Target() const { return clause().Target; }
  base::SharedText& Target() { return editClause().Target; }
  const base::SharedText& Continuity() const { return clause().Continuity; }
  base::SharedText& Continuity() { return editClause().Continuity; }
  const base::SharedList<std::string>& Preservation() const { return clause().Preservation; }
  base::SharedList<std::string>& Preservation() { return editClause().Preservation; }
  const base::SharedText& Reason() const { return clause().Reason; }
  base::SharedText& Reason() { return editClause().Reason; }
  /// Whether any reflex text has been given room (they may still all be empty).
  bool hasReflexClause() const { return extras() != nullptr && extras()->HasClause; }

  const SharedOptional<AuthoredWillFacet>& AuthoredWill() const { return facet<AuthoredWillFacet>(); }
  SharedOptional<AuthoredWillFacet>& AuthoredWill() { return editFacet<AuthoredWillFacet>(); }
  const SharedOptional<ObjectiveFacet>& Objective() const { return facet<ObjectiveFacet>(); }
  SharedOptional<ObjectiveFacet>& Objective() { return editFacet<ObjectiveFacet>(); }
  const SharedOptional<IdentityFacet>& Identity() const { return facet<IdentityFacet>(); }
  SharedOptional<IdentityFacet>& Identity() { return editFacet<IdentityFacet>(); }
  const SharedOptional<MetadataFacet>& Metadata() const { return facet<MetadataFacet>(); }
  SharedOptional<MetadataFacet>& Metadata() { return editFacet<MetadataFacet>(); }
  const SharedOptional<OperationsFacet>& Operations() const { return facet<OperationsFacet>(); }
  SharedOptional<OperationsFacet>& Operations() { return editFacet<OperationsFacet>(); }
  const SharedOptional<ReflexFacet>& Reflex() const { return facet<ReflexFacet>(); }
  SharedOptional<ReflexFacet>& Reflex() { return editFacet<ReflexFacet>(); }
  const SharedOptional<ObservationFacet>& Observation() const { return facet<ObservationFacet>(); }
  SharedOptional<ObservationFacet>& Observation() { return editFacet<ObservationFacet>(); }
  const SharedOptional<TransitionFacet>& Transition() const { return facet<TransitionFacet>(); }
  SharedOptional<TransitionFacet>& Transition() { return editFacet<TransitionFacet>(); }
  const SharedOptional<ResourceFacet>& Resource() const { return facet<ResourceFacet>(); }
  SharedOptional<ResourceFacet>& Resource() { return editFacet<ResourceFacet>(); }
  const SharedOptional<ControlFacet>& Control() const { return facet<ControlFacet>(); }
  SharedOptional<ControlFacet>& Control() { return editFacet<ControlFacet>(); }

  /// Equal subjects, parameters, texts and facets, however each is held.
  friend bool operator==(const Proposition& a, const Proposition& b);

 private:
  using Facets = std::tuple<SharedOptional<AuthoredWillFacet>, SharedOptional<ObjectiveFacet>,
                            SharedOptional<IdentityFacet>, SharedOptional<MetadataFacet>,
                            SharedOptional<OperationsFacet>, SharedOptional<ReflexFacet>,
                            SharedOptional<ObservationFacet>, SharedOptional<TransitionFacet>,
                            SharedOptional<ResourceFacet>, SharedOptional<ControlFacet>>;
  static constexpr size_t kFacetKinds = std::tuple_size_v<Facets>;

  // What few propositions hold: the reflex texts and the facets past the first. Shared by the
  // copies of a proposition and copied before a change, as a SharedOptional's value is; aligned
  // so that its address leaves room for the first facet's kind in the word that points to it.
  // The texts sit in place: a proposition holds extras mostly for them, one block rather than two.
  struct alignas(16) Extras {
    std::atomic<size_t> Owners{1};
    ReflexClause Clause;
    SharedOptional<Facets> More;
    // Whether the reflex texts have been given room.
    bool HasClause = false;
  };
  static constexpr uintptr_t kKindMask = 15;
  static_assert(kFacetKinds < kKindMask + 1);

  // The position of a facet kind in Facets.
  template <typename F, size_t I = 0>
  static constexpr size_t facetIndex() {
    if constexpr (std::is_same_v<std::tuple_element_t<I, Facets>, SharedOptional<F>>) {
      return I;
    } else {
      return facetIndex<F, I + 1>();
    }
  }

  // The kind of the facet in the first slot plus one; 0 when the slot is free.
  size_t firstKind() const { return static_cast<size_t>(word_ & kKindMask); }
  Extras* extras() const { return reinterpret_cast<Extras*>(word_ & ~kKindMask); }
  template <typename F>
  SharedOptional<F>* firstAs() const {
    static_assert(sizeof(SharedOptional<F>) == sizeof(first_));
    return std::launder(reinterpret_cast<SharedOptional<F>*>(const_cast<unsigned char*>(first_)));
  }
  // Calls fn with a null pointer of the first slot's holder type; not at all for a free slot.
  template <typename Fn>
  void visitFirst(const Fn& fn) const {
    visitFirstAt(fn, std::make_index_sequence<kFacetKinds>{});
  }
  template <typename Fn, size_t... I>
  void visitFirstAt(const Fn& fn, std::index_sequence<I...>) const {
    static_cast<void>(((firstKind() == I + 1 ? (fn(static_cast<std::tuple_element_t<I, Facets>*>(nullptr)), true)
                                              : false) ||
                       ...));
  }
  void copyFrom(const Proposition& other);
  void moveFrom(Proposition& other) noexcept;
  void release() noexcept;
  // The extras, this proposition's own (made, or copied when shared).
  Extras& editExtras();

  const ReflexClause& clause() const {
    static const ReflexClause kNone;
    return hasReflexClause() ? extras()->Clause : kNone;
  }
  ReflexClause& editClause() {
    Extras& extras = editExtras();
    extras.HasClause = true;
    return extras.Clause;
  }

  // A facet sits in the first slot when that is free or already its own, else with the others.
  template <typename F>
  const SharedOptional<F>& facet() const {
    static const SharedOptional<F> kNone;
    if (firstKind() == facetIndex<F>() + 1) return *firstAs<F>();
    const Extras* held = extras();
    return held != nullptr && held->More.has_value() ? std::get<SharedOptional<F>>(*held->More) : kNone;
  }
  template <typename F>
  SharedOptional<F>& editFacet() {
    if (firstKind() == facetIndex<F>() + 1) return *firstAs<F>();
    if (firstKind() == 0) {
      new (first_) SharedOptional<F>();
      word_ = (word_ & ~kKindMask) | (facetIndex<F>() + 1);
      return *firstAs<F>();
    }
    Extras& extras = editExtras();
    if (!extras.More.has_value()) extras.More.emplace();
    return std::get<SharedOptional<F>>(*extras.More);
  }

  // One facet holder of the kind firstKind() tells, one pointer wide.
  alignas(void*) unsigned char first_[sizeof(void*)] = {};
  // The Extras' address, null when there are none, with the first slot's kind in the low bits.
  uintptr_t word_ = 0;
};
static_assert(sizeof(Proposition) == 4 * sizeof(void*));

// ---- Making propositions ----

class Reference;
struct DriftDomainTable;
class PropositionFactCache;
class PreparedLookups;
class PresentationFactLeaves;

/// The typed meaning of a reference seen from a stage kind; none when there is nothing to say.
/// Its facts come from `facts` when given; a drift row's domain from `driftDomains` when given.
std::optional<Proposition> propositionForReference(projection::TraversalStageKind stageKind,
                                                   const Reference& reference, PropositionFactCache* facts = nullptr,
                                                   const DriftDomainTable* driftDomains = nullptr);

/// propositionForReference made in place into `proposition`, a proposition with nothing in it,
/// with a cache: false when the reference has none (what `proposition` then holds is not read).
/// A model build makes each proposition in the block the reference will share.
bool fillPropositionForReference(Proposition& proposition, projection::TraversalStageKind stageKind,
                                 const Reference& reference, PropositionFactCache* cache,
                                 const DriftDomainTable* driftDomains);

/// Which way propositionForReference makes a reference's proposition from its stage kind: two
/// references to one element, holding the same element parts, get equal propositions when their
/// ways are equal and not kNoPropositionRecipe (a transition's, which reads its bounds, is never
/// told equal). Stage kinds that read the element alike share a way.
uint8_t propositionRecipe(projection::TraversalStageKind stageKind, const Reference& reference);
/// The way of no proposition known.
inline constexpr uint8_t kNoPropositionRecipe = 0;
/// The lookups the stages make of the Vorn's own list, prepared to be answered in one pass.
const PreparedLookups& vornPropositionLookups();
/// Whether a reference stands for the Vorn's own node: kind "node" with a structure of kind "vorn".
bool referenceIsWholeVornCarrier(const Reference& reference);
/// Fills a proposition's reflex fields (class, condition, action, target, continuity, ...) from facts.
void populateReflexProposition(Proposition& proposition, const std::vector<PresentationFact>& facts);
/// The same from facts whose leaves are read already.
void populateReflexProposition(Proposition& proposition, const PresentationFactLeaves& leaves);
/// The facts that are a reflex's action parameters, repeats dropped.
std::vector<PresentationFact> selectReflexActionParameters(const std::vector<PresentationFact>& facts);
/// The same from facts whose leaves are read already (only the parameters are made).
std::vector<PresentationFact> selectReflexActionParameters(const PresentationFactLeaves& leaves);
/// The names a reflex preserves: "lineage" for a preserve_lineage fact that is true, each once.
std::vector<std::string> reflexPreservationValues(const std::vector<PresentationFact>& facts);
/// The transition facet of a transition reference with a structure; none otherwise.
std::optional<TransitionFacet> transitionFacetFromReference(const Reference& reference);
/// A copy of bounds, each with its semantic fields sorted (a list already sorted is shared).
std::vector<BoundSemantics> cloneBoundSemantics(const std::vector<BoundSemantics>& bounds);
/// Whether a proposition says nothing: blank texts, empty lists and no facet.
bool propositionEmpty(const Proposition& p);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_PROPOSITION_H_
