#ifndef VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_
#define VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/slot_table.h"
#include "presentation/model/fact_index.h"
#include "presentation/model/fact_key_shapes.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/field_key_traits.h"
#include "presentation/model/field_list_walk.h"

namespace vorn::presentation {

/// The facts of the field lists one model build reads, each made once.
///
/// Every stage that names an element reads the facts of its fields, and the Vorn's own node holds
/// every flattened manifest value, so rebuilding its facts per reference dominated the build. The
/// facts, and the list a stage carries whole (the facts without the identity name), are made once
/// per shared field list; that list is made canonical once too and shared by every proposition
/// that carries it. Entries are keyed by buffer identity and keep their list alive, so a key is
/// never reused by another list while the cache lives.
///
/// A short list is read by the stages of one reference after another: only the list looked up
/// last is held whole, and of the others only what a later reference of the same list carries
/// (the list without identity facts, and that list made canonical). A long list (the Vorn's own)
/// is held whole and read through its index, which reads the fields' table in place and makes a
/// fact only for what a lookup hands out; the list without identity facts, or every fact as one
/// vector, is made only if a stage asks for it. What is known of each key of the fields' table
/// is told once for the build (FieldKeyTraits); a long list is indexed by indexFieldList.
class PropositionFactCache {
 public:
  /// A cache whose long lists are asked `prepared` lookups (see PreparedLookups), when given;
  /// `prepared` must outlive it.
  explicit PropositionFactCache(const PreparedLookups* prepared = nullptr) : prepared_(prepared) {}
  PropositionFactCache(const PropositionFactCache&) = delete;
  PropositionFactCache& operator=(const PropositionFactCache&) = delete;

  /// The facts of the fields, as presentationSemanticFacts makes them, indexed. For a short
  /// list, valid until another list is looked up.
  const PresentationFactIndex& indexOf(const SemanticFieldList& fields);
  /// The facts of the fields, as presentationSemanticFacts makes them. For a short list, valid
  /// until another list is looked up.
  const std::vector<PresentationFact>& factsOf(const SemanticFieldList& fields);
  /// The facts of the fields with the compact leaf of each key, read once per member the table
  /// holds the keys' leaves in. For a short list, valid until another list is looked up; its
  /// facts are read from the fields in place and made only when handed out, unless they were
  /// made already.
  PresentationFactLeaves leavesOf(const SemanticFieldList& fields);
  /// As firstPresentationValue of the facts of the fields: a short list is read in place (and
  /// its fact's own value handed out when it answers as it stands), a long one through its index.
  base::SharedText firstValueOf(const SemanticFieldList& fields, std::initializer_list<std::string_view> candidates);
  /// False when surely no fact of the fields has the compact leaf `leaf` (read through the
  /// members the table holds the keys' leaves in, without making a fact); true otherwise.
  bool mayHoldFactWithLeaf(const SemanticFieldList& fields, std::string_view leaf);
  /// The facts of the fields whose compact leaf is not "name", as presentationFactsWithoutIdentity.
  PresentationFactList withoutIdentityOf(const SemanticFieldList& fields);
  /// Facts selected from the facts of `from` as a shared list; known canonical (and so left
  /// as they are by canonical(), if asked before a few more lists are selected) when the facts
  /// they were selected from are.
  PresentationFactList selected(std::vector<PresentationFact> facts, const PresentationFactIndex& from);
  /// The facts of the fields selectPresentationFactsByPath selects, as selected() hands them out
  /// (made only when first read, where the index can; see selectListByPath).
  PresentationFactList selectedByPath(const SemanticFieldList& fields, std::initializer_list<std::string_view> words);
  /// The facts canonical as canonicalPresentationFacts makes them: done once for the facts
  /// without identity of the fields looked up last, and not at all for a list just selected.
  PresentationFactList canonical(const PresentationFactList& facts);
  /// As presentationStringsCanonical, told once for a list of the last few told: a transition's
  /// triggers are made canonical in every lifecycle stage that carries it.
  bool stringsCanonical(const base::SharedList<std::string>& texts);

 private:
  // Leaves made for a list alone, which its views of them read: a linked list, so none moves as
  // more are made.
  using OwnLeaves = std::list<std::string>;
  // The facts of one field list, each made on first request.
  struct FieldFacts {
    FieldFacts(const SemanticFieldList& fields, PropositionFactCache* cache) : Fields(fields), Cache(cache) {}
    FieldFacts(const FieldFacts&) = delete;
    FieldFacts& operator=(const FieldFacts&) = delete;

    // Whether the list is read through an index over its rows rather than its facts.
    bool isLong() const;
    // `countIdentities`: a long list's walk counts its identity facts too, for a first request
    // that needs only their count.
    const PresentationFactIndex& index(bool countIdentities = false);
    const PresentationFactList& all();

    SemanticFieldList Fields;
    PropositionFactCache* Cache;
    // Every fact in order.
    std::optional<PresentationFactList> All;
    // For a short list, the compact leaf of each fact's key, made with All; those no member
    // holds are made for the list alone.
    std::optional<std::vector<std::string_view>> Leaves;
    OwnLeaves Own;
    // The facts whose compact leaf is not "name" (shared with All when no fact is an identity).
    std::optional<PresentationFactList> WithoutIdentity;
    // WithoutIdentity made canonical: itself when known canonical, else made on request.
    std::optional<PresentationFactList> CanonicalWithoutIdentity;
    // For a long list, how many facts have a compact leaf other than "name": told by the walk
    // that makes Index when it could without reading the keys' leaves, else by Index when asked.
    size_t WithoutIdentityCount = FieldListSummary::kUncounted;
    // Over All for a short list (it points into it), over the fields' rows for a long one; held
    // apart, as most entries never have one.
    std::unique_ptr<PresentationFactIndex> Index;
  };
  // What is kept of a short list once another is looked up (see FieldFacts).
  struct Kept {
    SemanticFieldList Fields;
    PresentationFactList WithoutIdentity;
    // Empty until made: a list with facts is never canonical as none.
    PresentationFactList CanonicalWithoutIdentity;
  };
  // The short lists kept, found by buffer identity: a build keeps one per element read.
  class KeptLists {
   public:
    // What is kept of the list with this buffer identity, or null.
    Kept* find(const void* identity);
    // Keeps what is kept of a list with a buffer, in place of what was kept of it before.
    void keep(Kept kept);

   private:
    struct Slot {
      static constexpr uint32_t npos = UINT32_MAX;
      uint32_t hash = 0;
      // Where the list is kept in kept_.
      uint32_t position = npos;
    };
    static size_t hashOf(const void* identity);

    std::vector<Kept> kept_;
    base::SlotTable<Slot> slots_;
  };
  FieldFacts& entryOf(const SemanticFieldList& fields);

  // The compact leaf of key `path` of the table keyTraits_ reads, written out as `key`: the one
  // its member holds when it holds it, else made into `own`.
  std::string_view leafOfKey(uint32_t path, std::string_view key, OwnLeaves& own);

  // Notes a list selected from `from` among the recent selections when it is canonical.
  PresentationFactList remember(PresentationFactList list, const PresentationFactIndex& from);

  // A selected list is canonicalised with its proposition, right after it is made: only the
  // last few are remembered, as a lasting record of each would keep every one alive for the
  // whole build.
  static constexpr size_t kRecentSelections = 8;

  const PreparedLookups* prepared_ = nullptr;
  // The long lists, each whole.
  std::unordered_map<const void*, std::unique_ptr<FieldFacts>> longLists_;
  // The short lists looked up before the last, each once it has a list without identity facts.
  KeptLists kept_;
  // The short list looked up last, whole.
  std::optional<FieldFacts> current_;
  // The entry last looked up: a reference asks for its index and then its lists, one after another.
  const void* lastFields_ = nullptr;
  FieldFacts* lastEntry_ = nullptr;
  std::array<PresentationFactList, kRecentSelections> recentSelections_;
  // The lists of texts told canonical or not last, each held so its buffer is not reused.
  struct ToldStrings {
    base::SharedList<std::string> Texts;
    bool Canonical = false;
  };
  static constexpr size_t kToldStrings = 16;
  std::array<ToldStrings, kToldStrings> toldStrings_;
  size_t nextTold_ = 0;
  size_t nextSelection_ = 0;
  // What is known of the keys and members of the table read last.
  FieldKeyTraits keyTraits_;

  // A short list read in place for leavesOf: the rows that make a fact, their keys trimmed and
  // written back to back, and their leaves. Held for the list looked up last (`leafEntry_`) and
  // written over for the next, so reading a list so allocates nothing once they have grown.
  void readInPlace(FieldFacts& entry);
  FieldFacts* leafEntry_ = nullptr;
  std::vector<uint32_t> leafRows_;
  std::string leafKeyText_;
  std::vector<size_t> leafKeyEnds_;
  std::vector<std::string_view> leafKeys_;
  std::vector<std::string_view> leafLeaves_;
  OwnLeaves leafOwnLeaves_;
  // Writes the keys of the table read last, which it holds alive: the writer resumes from the
  // key it wrote before, which no other table may take the place of.
  std::unique_ptr<FieldKeyWriter> keyWriter_;
  std::shared_ptr<const projection::FieldTable> keyWriterTable_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_
