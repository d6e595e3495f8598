#ifndef VORN_PRESENTATION_MODEL_RESOLUTION_H_
#define VORN_PRESENTATION_MODEL_RESOLUTION_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/shared_text.h"
#include "base/shared_text_pool.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "projection/projection.h"

namespace vorn::presentation {

/// Why a reference did not resolve, if it did not.
enum class ResolveOutcome : uint8_t { Found, BlankID, UnsupportedKind, NotFound };

/// The element a reference names, found by its trimmed identifier in the list of its kind.
///
/// Three words: a model build keeps one per reference of a stage while its later steps read them.
class ResolvedReference {
 public:
  /// The trimmed canonical identifier: the reference's own text unless trimming changed it.
  base::SharedText ID;

  /// The node found, if the element is one.
  const projection::Node* Node() const { return as<projection::Node>(Kind::Node); }
  const projection::Relationship* Relationship() const { return as<projection::Relationship>(Kind::Relationship); }
  const projection::Transition* Transition() const { return as<projection::Transition>(Kind::Transition); }
  const projection::Loop* Loop() const { return as<projection::Loop>(Kind::Loop); }
  const projection::Diagnostic* Diagnostic() const { return as<projection::Diagnostic>(Kind::Diagnostic); }
  /// Whether an element was found.
  bool hasElement() const { return kind_ != Kind::None; }

  /// Takes the element found.
  void setNode(const projection::Node* node) { set(node, Kind::Node); }
  void setRelationship(const projection::Relationship* relationship) { set(relationship, Kind::Relationship); }
  void setTransition(const projection::Transition* transition) { set(transition, Kind::Transition); }
  void setLoop(const projection::Loop* loop) { set(loop, Kind::Loop); }
  void setDiagnostic(const projection::Diagnostic* diagnostic) { set(diagnostic, Kind::Diagnostic); }

 private:
  enum class Kind : uint8_t { None, Node, Relationship, Transition, Loop, Diagnostic };

  template <typename T>
  const T* as(Kind kind) const {
    return kind_ == kind ? static_cast<const T*>(element_) : nullptr;
  }
  void set(const void* element, Kind kind) {
    element_ = element;
    kind_ = element != nullptr ? kind : Kind::None;
  }

  const void* element_ = nullptr;

 public:
  ResolveOutcome Outcome = ResolveOutcome::NotFound;

 private:
  Kind kind_ = Kind::None;
};
static_assert(sizeof(ResolvedReference) == 3 * sizeof(void*));

/// The resolutions of one stage's references, in order. The label step of a model build makes
/// them (it fails on the first reference that does not resolve) and the later steps of the same
/// build read them, so each reference is looked up once.
using StageResolutions = std::vector<ResolvedReference>;

/// What the references to one element share within a model build, found by the element.
///
/// Tens of thousands of references name far fewer elements (an element recurs in several
/// stages). A reference's label, fields, structure and proof badge are its element's own, so
/// every reference to one element shares them rather than carrying copies, and a proposition
/// equal to the one last given for the element is shared too. Every reference looks its element up here, so entries
/// are found by the element's position in its projection list rather than through a hash; the
/// projection must stay unchanged while this lives.
class ElementPresentations {
 public:
  /// What the references to one element share; each part is empty until first made.
  struct Shared {
    /// The element's parts as last given to a reference to the element, for the next reference
    /// with equal parts to share.
    SharedOptional<ReferenceElement> Element;
    /// The proposition last given to a reference to the element, for the next equal one to share.
    SharedOptional<presentation::Proposition> Proposition;
  };

  /// Entries for the elements of a projection that outlives this.
  explicit ElementPresentations(const projection::VornExecutionProjection& projection) : projection_(projection) {}
  ElementPresentations(const ElementPresentations&) = delete;
  ElementPresentations& operator=(const ElementPresentations&) = delete;
  /// The shared parts of the element a resolved reference names; it must have been found in
  /// this projection.
  Shared& of(const ResolvedReference& found);
  /// The way the element's kept proposition was made (see propositionRecipe), for the same
  /// element; kNoPropositionRecipe until one is told. Held apart from Shared, a byte per element.
  uint8_t& propositionRecipeOf(const ResolvedReference& found);
  /// The badge of a proof level and authority, one for all elements with the same pair: the
  /// elements of a projection carry only a handful of distinct proofs.
  const SharedOptional<ProofBadge>& badgeOf(std::string_view level, std::string_view authority);
  /// Marks holding that badge and no bounds, one for all elements with the same pair.
  const SharedOptional<ElementMarks>& marksOf(std::string_view level, std::string_view authority);
  /// The structure made shared: one for all structures of the same kind that have nothing but a
  /// kind (those of nodes and diagnostics).
  SharedOptional<CanonicalStructure> shareStructure(CanonicalStructure structure);
  /// The structure shared by shareStructure for those of a kind alone, when one was shared already.
  const SharedOptional<CanonicalStructure>* kindOnlyStructure(std::string_view kind);
  /// One text per distinct kind and endpoint for the structures: most relationships share an
  /// endpoint with others.
  base::SharedTextPool* texts() { return &texts_; }

 private:
  const projection::VornExecutionProjection& projection_;
  // One entry per element of each list, by position; a list's entries are made on its first use.
  std::vector<Shared> nodes_;
  std::vector<Shared> relationships_;
  std::vector<Shared> transitions_;
  std::vector<Shared> loops_;
  std::vector<Shared> diagnostics_;
  // The ways, by position as the entries.
  std::vector<uint8_t> nodeRecipes_;
  std::vector<uint8_t> relationshipRecipes_;
  std::vector<uint8_t> transitionRecipes_;
  std::vector<uint8_t> loopRecipes_;
  std::vector<uint8_t> diagnosticRecipes_;
  // Keyed by level and authority.
  struct Badge {
    SharedOptional<ProofBadge> Proof;
    SharedOptional<ElementMarks> Marks;
  };
  Badge& badgeEntry(std::string_view level, std::string_view authority);
  std::map<std::pair<std::string, std::string>, Badge> badges_;
  // The entry found last; a map's entries stay put.
  std::pair<const std::pair<std::string, std::string>, Badge>* lastBadge_ = nullptr;
  // Structures with nothing but a kind, by kind.
  std::map<std::string, SharedOptional<CanonicalStructure>, std::less<>> kindOnlyStructures_;
  // The entry found last; a map's entries stay put.
  std::pair<const std::string, SharedOptional<CanonicalStructure>>* lastKindOnly_ = nullptr;
  base::SharedTextPool texts_;
};

/// Whether a reference holds these very element parts (shares them, not an equal copy): a
/// reference that took an element's finished parts in the label step needs no more of them.
inline bool holdsPartsOf(const Reference& reference, const SharedOptional<ReferenceElement>& parts) {
  const SharedOptional<ReferenceElement>& held = reference.sharedElement();
  return held.has_value() && parts.has_value() && &*held == &*parts;
}

/// Resolves references against one projection: the first element whose identifier (a
/// diagnostic's code) equals the trimmed canonical identifier byte for byte.
class ReferenceResolver {
 public:
  /// A resolver over a projection that outlives it.
  explicit ReferenceResolver(const projection::VornExecutionProjection& projection) : projection_(projection) {}
  /// The element one reference names, or why there is none.
  ResolvedReference resolve(const Reference& reference) const;
  /// The same for a reference of this kind and canonical identifier.
  ResolvedReference resolve(std::string_view kind, const base::SharedText& canonicalID) const;

 private:
  const projection::VornExecutionProjection& projection_;
  // First position of each diagnostic code, built on the first diagnostic lookup.
  mutable std::unordered_map<std::string, size_t> diagnosticCodes_;
  mutable bool diagnosticsIndexed_ = false;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_RESOLUTION_H_
