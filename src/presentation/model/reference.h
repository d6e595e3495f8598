#ifndef VORN_PRESENTATION_MODEL_REFERENCE_H_
#define VORN_PRESENTATION_MODEL_REFERENCE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/shared_list.h"
#include "base/shared_optional.h"
#include "base/shared_text.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/proposition.h"
#include "presentation/model/shared_optional.h"
#include "projection/projection.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {

// ---- Kinds ----

/// Kind of projection element a reference names: "node", "relationship", "transition", "loop",
/// "diagnostic"; plain text so a hand-made reference may carry any word.
using ReferenceKind = base::SharedText;
inline constexpr char kReferenceKindNode[] = "node";
inline constexpr char kReferenceKindRelationship[] = "relationship";
inline constexpr char kReferenceKindTransition[] = "transition";
inline constexpr char kReferenceKindLoop[] = "loop";
inline constexpr char kReferenceKindDiagnostic[] = "diagnostic";

/// How a renderer draws the references of one stage kind ("drift", "awareness", ..., "participant").
using VisualRole = base::SharedText;
/// Whether a stage is in the foreground ("focus") or background ("context").
using Emphasis = base::SharedText;
inline constexpr char kEmphasisFocus[] = "focus";
inline constexpr char kEmphasisContext[] = "context";

// ---- Proof and structure ----

/// The proof of a referenced element as the model shows it.
struct ProofBadge {
  projection::ProofLevel Level;
  projection::Authority Authority;
  /// The level trimmed.
  std::string Label;

  bool operator==(const ProofBadge&) const = default;
};

/// Kind and endpoints of a referenced element, independent of the projection.
///
/// Every relationship has one of its own, and only transitions and loops fill the lists: the
/// lists sit apart, behind one pointer made on their first change, so the structure is four
/// words. Read them through their accessors.
struct CanonicalStructure {
  base::SharedText Kind;
  base::SharedText FromCanonicalID;
  base::SharedText ToCanonicalID;

  CanonicalStructure() = default;
  /// A structure of these parts.
  CanonicalStructure(base::SharedText kind, base::SharedText from, base::SharedText to,
                     base::SharedList<std::string> triggers = {}, base::SharedList<std::string> members = {})
      : Kind(std::move(kind)), FromCanonicalID(std::move(from)), ToCanonicalID(std::move(to)) {
    if (!triggers.empty()) TriggerCanonicalIDs() = std::move(triggers);
    if (!members.empty()) MemberCanonicalIDs() = std::move(members);
  }

  /// A transition's triggers.
  const base::SharedList<std::string>& TriggerCanonicalIDs() const { return lists().Triggers; }
  base::SharedList<std::string>& TriggerCanonicalIDs() { return editLists().Triggers; }
  /// A loop's members.
  const base::SharedList<std::string>& MemberCanonicalIDs() const { return lists().Members; }
  base::SharedList<std::string>& MemberCanonicalIDs() { return editLists().Members; }

  /// Equal kinds, endpoints and lists, however the lists are held.
  friend bool operator==(const CanonicalStructure& a, const CanonicalStructure& b) {
    return a.Kind == b.Kind && a.FromCanonicalID == b.FromCanonicalID && a.ToCanonicalID == b.ToCanonicalID &&
           a.TriggerCanonicalIDs() == b.TriggerCanonicalIDs() && a.MemberCanonicalIDs() == b.MemberCanonicalIDs();
  }

 private:
  struct Lists {
    base::SharedList<std::string> Triggers;
    base::SharedList<std::string> Members;
  };
  const Lists& lists() const { return lists_.valueOrEmpty(); }
  Lists& editLists() { return lists_.valueToEdit(); }

  base::SharedOptional<Lists> lists_;
};
static_assert(sizeof(CanonicalStructure) == 4 * sizeof(void*));

// ---- The reference ----

/// The proof badge and bounds of an element: a projection's elements carry a handful of distinct
/// proofs and only transitions have bounds, so the elements without bounds share one of these
/// per badge.
struct ElementMarks {
  SharedOptional<ProofBadge> Proof;
  /// A transition's bounds.
  base::SharedList<BoundSemantics> Bounds;

  bool operator==(const ElementMarks&) const = default;
};

/// The parts of a reference that are its element's own: every reference a model build makes to
/// one element shares one of these (an element recurs in several stages).
struct ReferenceElement {
  /// The element's identifier exactly as the plan lists it; a diagnostic's code.
  base::SharedText CanonicalID;
  base::SharedText Label;
  /// The element's fields, sorted (nodes and transitions only).
  SemanticFieldList Semantics;
  /// The element's kind and endpoints.
  SharedOptional<CanonicalStructure> Structure;
  /// The element's proof badge and a transition's bounds.
  SharedOptional<ElementMarks> Marks;

  bool operator==(const ReferenceElement&) const = default;
};

/// The model's pointer to one projection element and everything the renderers need of it.
///
/// A model holds tens of thousands of references and most of what one says is its element's:
/// those parts sit in one shared `ReferenceElement`; the kind, visual role and emphasis are
/// codes of their known words packed in one word with the place the identifier is made from
/// ("<stage>:reference:<position>:<kind>", made when read). A hand-made reference may carry any
/// words: words outside the codes, or an identifier of another shape, are held as texts instead.
/// Two references are equal when every part reads the same.
class Reference {
 public:
  Reference() = default;

  /// The reference's identifier; empty until given.
  std::string ID() const;
  /// The kind of element named: "node", "relationship", ... (see kReferenceKind...).
  std::string_view Kind() const;
  /// The element's identifier exactly as the plan lists it; a diagnostic's code.
  const base::SharedText& CanonicalID() const { return element().CanonicalID; }
  const base::SharedText& Label() const { return element().Label; }
  /// The element's fields, sorted (nodes and transitions only).
  const SemanticFieldList& Semantics() const { return element().Semantics; }
  /// The element's kind and endpoints.
  const SharedOptional<CanonicalStructure>& Structure() const { return element().Structure; }
  /// A transition's bounds.
  const base::SharedList<BoundSemantics>& Bounds() const { return marks().Bounds; }
  /// Shared by every copy of the reference.
  const SharedOptional<presentation::Proposition>& Proposition() const { return proposition_; }
  std::string_view Role() const;
  std::string_view Emphasis() const;
  /// Position in the whole model, from 1.
  int64_t Sequence() const { return sequence_; }
  /// The element's proof.
  const SharedOptional<ProofBadge>& Proof() const { return marks().Proof; }

  /// The element's parts, shared with every copy of the reference.
  const ReferenceElement& element() const;
  /// The handle of the element's parts (none while no part is set).
  const SharedOptional<ReferenceElement>& sharedElement() const { return element_; }
  /// Takes these parts as the reference's element parts.
  void setSharedElement(SharedOptional<ReferenceElement> element) { element_ = std::move(element); }
  /// The element's parts, this reference's own (copied first when shared).
  ReferenceElement& editElement() {
    if (!element_.has_value()) element_.emplace();
    return *element_;
  }

  void setID(std::string_view id);
  /// Sets the identifier made from the stage's order and kind, this reference's position in the
  /// stage and its kind, as "stage:<order>:<stage kind>:reference:<position>:<kind>"; held as
  /// that place rather than as text.
  void setPlace(int64_t stageOrder, projection::TraversalStageKind stageKind, size_t position);
  void setKind(std::string_view kind);
  void setCanonicalID(base::SharedText id) { editElement().CanonicalID = std::move(id); }
  void setLabel(base::SharedText label) { editElement().Label = std::move(label); }
  void setSemantics(SemanticFieldList fields) { editElement().Semantics = std::move(fields); }
  void setStructure(SharedOptional<CanonicalStructure> structure) { editElement().Structure = std::move(structure); }
  void setBounds(base::SharedList<BoundSemantics> bounds) { editMarks().Bounds = std::move(bounds); }
  void setProposition(SharedOptional<presentation::Proposition> proposition) { proposition_ = std::move(proposition); }
  void setRole(std::string_view role);
  void setEmphasis(std::string_view emphasis);
  void setSequence(int64_t sequence) { sequence_ = sequence; }
  void setProof(SharedOptional<ProofBadge> proof) { editMarks().Proof = std::move(proof); }
  /// Takes the other reference's role and emphasis.
  void setVisualOf(const Reference& other);

  SharedOptional<CanonicalStructure>& editStructure() { return editElement().Structure; }
  base::SharedList<BoundSemantics>& editBounds() { return editMarks().Bounds; }
  SharedOptional<presentation::Proposition>& editProposition() { return proposition_; }
  SharedOptional<ProofBadge>& editProof() { return editMarks().Proof; }

  friend bool operator==(const Reference& a, const Reference& b);

 private:
  // The words a hand-made reference holds as texts.
  struct Words {
    base::SharedText Kind;
    base::SharedText Role;
    base::SharedText Emphasis;
    base::SharedText ID;
  };
  // Either the codes of the kind, role, emphasis and identifier's place packed in one word
  // (tagged by its lowest bit, see reference.cpp), or a pointer to the words held as texts.
  class Tags {
   public:
    Tags() = default;
    Tags(const Tags& other) noexcept : word_(other.word_) { retain(); }
    Tags(Tags&& other) noexcept : word_(std::exchange(other.word_, kPacked)) {}
    Tags& operator=(const Tags& other) noexcept {
      Tags(other).swap(*this);
      return *this;
    }
    Tags& operator=(Tags&& other) noexcept {
      Tags(std::move(other)).swap(*this);
      return *this;
    }
    ~Tags() { release(); }
    void swap(Tags& other) noexcept { std::swap(word_, other.word_); }

    bool packed() const { return (word_ & kPacked) != 0; }
    uint64_t codes() const { return word_; }
    void setCodes(uint64_t codes) { word_ = codes | kPacked; }
    const Words& words() const { return box()->words; }
    // The words, this holder's own; the tags must hold words.
    Words& editWords();
    // Holds these words instead of codes.
    void holdWords(Words words);

   private:
    struct Box {
      std::atomic<size_t> refs{1};
      Words words;
    };
    static constexpr uint64_t kPacked = 1;
    Box* box() const { return reinterpret_cast<Box*>(static_cast<uintptr_t>(word_)); }
    void retain() noexcept {
      if (!packed()) box()->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept {
      if (!packed() && box()->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box();
    }

    uint64_t word_ = kPacked;
  };

  // The words this reference holds as texts, made from its codes first when it holds codes.
  Words& editWords();
  const ElementMarks& marks() const;
  // The element's marks, this reference's own (copied first when shared).
  ElementMarks& editMarks() {
    SharedOptional<ElementMarks>& marks = editElement().Marks;
    if (!marks.has_value()) marks.emplace();
    return *marks;
  }

  SharedOptional<ReferenceElement> element_;
  SharedOptional<presentation::Proposition> proposition_;
  Tags tags_;
  int64_t sequence_ = 0;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_REFERENCE_H_
