#ifndef VORN_PRESENTATION_PAGE_PAGE_TEST_SUPPORT_H_
#define VORN_PRESENTATION_PAGE_PAGE_TEST_SUPPORT_H_

// Hand-made render inputs for the page tests.

#include <memory>
#include <string>

#include "presentation/life/life_composition.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation::pagetest {

/// A life input over the model with an empty synthesis.
inline RenderInput lifeInput(const Model* model) {
  RenderInput input;
  input.Kind = RenderKind::Life;
  input.Model = model;
  auto life = std::make_shared<LifeComposition>();
  life->Synthesis = LifeSynthesis{};
  input.Life = life;
  return input;
}

/// An input of the kind over the model, with no composition.
inline RenderInput kindInput(const Model* model, RenderKind kind) {
  RenderInput input;
  input.Kind = kind;
  input.Model = model;
  return input;
}

/// The number of times `part` stands in `text`.
inline size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

}  // namespace vorn::presentation::pagetest

#endif  // VORN_PRESENTATION_PAGE_PAGE_TEST_SUPPORT_H_
