#ifndef VORN_PRESENTATION_MODEL_FACT_LIST_H_
#define VORN_PRESENTATION_MODEL_FACT_LIST_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared_list.h"
#include "base/shared_optional.h"
#include "base/shared_text.h"
#include "projection/field_table.h"

namespace vorn::presentation {

// The fields of a projection element, which facts are read from.
using projection::SemanticField;
using projection::SemanticFieldRef;

/// Semantic fields, sorted, shared by every reference to the same projection element (and with
/// the element itself when its list is already sorted).
using projection::SemanticFieldList;

/// One semantic fact of a reference: a dotted key with a value or a list of values.
struct PresentationFact {
  base::SharedText Key;
  base::SharedText Value;
  base::SharedList<base::SharedText> Values;

  bool operator==(const PresentationFact&) const = default;
};

/// Facts shared by every copy of the proposition or facet that holds them; reads like a
/// std::vector, as a SharedList does.
///
/// A list may be one made only when first read: the facts of a long field list without its
/// identity facts (the Vorn's own node carries every flattened manifest value, and a stage
/// carries that list whole while most outputs never read it). Such a list knows its size at
/// once and reads exactly as the list made at once; its copies share what is made.
class PresentationFactList {
 public:
  using value_type = PresentationFact;
  using size_type = std::size_t;
  using const_reference = const PresentationFact&;
  using reference = const PresentationFact&;
  using const_iterator = std::vector<PresentationFact>::const_iterator;
  using iterator = const_iterator;

  /// An empty list.
  PresentationFactList() = default;
  /// A list holding the facts.
  PresentationFactList(std::vector<PresentationFact> items)  // NOLINT(google-explicit-constructor): reads as the vector it replaces
      : body_(items.empty() ? base::SharedOptional<Body>() : base::SharedOptional<Body>(Body{std::move(items)})) {}
  /// A list holding the given facts.
  PresentationFactList(std::initializer_list<PresentationFact> items)
      : PresentationFactList(std::vector<PresentationFact>(items)) {}
  /// The facts presentationSemanticFact makes of the fields, those whose compact leaf is "name"
  /// left out, made on first read; `declaredSize` is their number, told by whoever walked the
  /// fields (checked when the facts are made).
  static PresentationFactList withoutIdentityOf(SemanticFieldList fields, size_type declaredSize);
  /// The facts presentationSemanticFact makes of the fields, made on first read, as many as
  /// `declaredSize` (checked when they are made).
  static PresentationFactList factsOf(SemanticFieldList fields, size_type declaredSize);

  /// The facts as a vector, for code that reads a const std::vector.
  operator const std::vector<PresentationFact>&() const { return items(); }  // NOLINT(google-explicit-constructor)
  /// The facts as a vector.
  const std::vector<PresentationFact>& items() const;

  /// First fact.
  const_iterator begin() const { return items().begin(); }
  /// Past the last fact.
  const_iterator end() const { return items().end(); }
  /// First fact.
  const_iterator cbegin() const { return begin(); }
  /// Past the last fact.
  const_iterator cend() const { return end(); }
  /// Number of facts: for a list made on first read, the size it was declared with, so that the
  /// facts need not be made to tell it.
  size_type size() const {
    if (!body_.has_value()) return 0;
    if (const Pending* pending = std::get_if<Pending>(&body_->held)) return pending->declaredSize;
    return std::get<std::vector<PresentationFact>>(body_->held).size();
  }
  /// Whether there is no fact.
  bool empty() const { return size() == 0; }
  /// The fact at a position below size().
  const PresentationFact& operator[](size_type at) const { return items()[at]; }
  /// The first fact of a non-empty list.
  const PresentationFact& front() const { return items().front(); }
  /// The last fact of a non-empty list.
  const PresentationFact& back() const { return items().back(); }

  /// Whether another handle holds this very list (the lists are then equal without a look).
  bool sharesWith(const PresentationFactList& other) const { return bufferIdentity() == other.bufferIdentity(); }
  /// The address of the list, the same for every handle sharing it; null for an empty list.
  const void* bufferIdentity() const { return body_.has_value() ? &*body_ : nullptr; }

  /// The facts as a vector this holder owns alone, to change in place.
  std::vector<PresentationFact>& edit() { return own(); }
  /// Makes room for `count` facts in this holder's own list.
  void reserve(size_type count) { own().reserve(count); }
  /// Appends one fact, first taking a list of its own if the current one is shared.
  void push_back(PresentationFact item) { own().push_back(std::move(item)); }
  /// Appends one fact made from the arguments, as push_back does.
  template <typename... Args>
  PresentationFact& emplace_back(Args&&... args) {
    return own().emplace_back(std::forward<Args>(args)...);
  }
  /// Removes every fact; other holders keep theirs.
  void clear() { body_.reset(); }

  /// Equal facts in the same order (one shared list is equal without a look, lists of different
  /// sizes without making either).
  friend bool operator==(const PresentationFactList& a, const PresentationFactList& b) {
    return a.sharesWith(b) || (a.size() == b.size() && a.items() == b.items());
  }
  /// Equal facts in the same order as the vector.
  friend bool operator==(const PresentationFactList& a, const std::vector<PresentationFact>& b) {
    return a.items() == b;
  }

 private:
  // The facts of a list made on first read, while they are still to be made.
  struct Pending {
    SemanticFieldList fields;
    // How many facts are to be made.
    uint32_t declaredSize = 0;
    // Whether the facts to be made keep those whose compact leaf is "name".
    bool withIdentity = false;
  };
  // The facts, or what makes them on first read (then let go): one or the other, as one body is
  // held per list a proposition carries.
  struct Body {
    mutable std::variant<std::vector<PresentationFact>, Pending> held;
  };

  std::vector<PresentationFact>& own();

  // Read only through const access, but for own(); one pointer wide, as lists sit in every
  // proposition and facet.
  base::SharedOptional<Body> body_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACT_LIST_H_
