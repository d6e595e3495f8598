/*
 * Keeps a fact list either as made facts or as the fields to make them from. The two factories
 * store only the fields and a declared size. The first call that needs the facts goes through
 * items(), which makes them and puts them in the shared body. Changes go through own(), which
 * makes pending facts first, so the vector it hands out is complete.
 */
#include "presentation/model/fact_list.h"

#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "presentation/model/facts.h"

namespace vorn::presentation {

PresentationFactList PresentationFactList::withoutIdentityOf(SemanticFieldList fields, size_type declaredSize) {
  PresentationFactList list;
  if (declaredSize == 0) return list;
  assert(declaredSize <= UINT32_MAX && "a declared size fits its field");
  list.body_ = base::SharedOptional<Body>(Body{Pending{std::move(fields), static_cast<uint32_t>(declaredSize), false}});
  return list;
}

PresentationFactList PresentationFactList::factsOf(SemanticFieldList fields, size_type declaredSize) {
  PresentationFactList list;
  if (declaredSize == 0) return list;
  assert(declaredSize <= UINT32_MAX && "a declared size fits its field");
  list.body_ = base::SharedOptional<Body>(Body{Pending{std::move(fields), static_cast<uint32_t>(declaredSize), true}});
  return list;
}

const std::vector<PresentationFact>& PresentationFactList::items() const {
  static const std::vector<PresentationFact> kNone;
  if (!body_.has_value()) return kNone;
  const Body& body = *body_;
  if (const Pending* pending = std::get_if<Pending>(&body.held)) {
    std::vector<PresentationFact> made;
    made.reserve(pending->declaredSize);
    for (SemanticFieldRef field : pending->fields) {
      std::optional<PresentationFact> fact = presentationSemanticFact(field);
      if (fact.has_value() && (pending->withIdentity || !presentationFactKeyIsIdentity(fact->Key))) {
        made.push_back(std::move(*fact));
      }
    }
    // The size read before the facts were made is the one they were declared with.
    assert(made.size() == pending->declaredSize && "a fact list declared a size its fields do not make");
    // This ends the Pending that `pending` points to and lets go of its fields, so neither may be
    // read after it. The facts land in the shared body, so every holder sees them.
    body.held = std::move(made);
  }
  return std::get<std::vector<PresentationFact>>(body.held);
}

std::vector<PresentationFact>& PresentationFactList::own() {
  // A new body starts as an empty vector, the variant's first alternative, so the std::get below
  // holds for an empty list too.
  if (!body_.has_value()) body_.emplace();
  // A list made on first read is made before this holder takes a copy of its own.
  static_cast<void>(items());
  return std::get<std::vector<PresentationFact>>(body_->held);
}

}  // namespace vorn::presentation
