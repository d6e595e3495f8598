/*
 * Checks which writer or drawing a render request reaches, mostly by reading the refusal text that
 * comes back. RenderText is driven with inputs that have no model, so the error names the writer
 * chosen for the kind. RenderPresentation then takes finished text and returns it unchanged,
 * styles it, or refuses a kind that has no drawing. The last two tests pin the predicates for the
 * same split: which kinds can be drawn, and which lens words keep a drawn presentation.
 */
#include "presentation/render.h"

#include <gtest/gtest.h>

#include <string>

#include "presentation/model/model.h"
#include "presentation/rich/rich_terminal.h"

namespace vorn::presentation {
namespace {

// Each kind reaches its own writer, which names itself in its first refusal.
TEST(RenderText, ChoosesTheWriterOfTheRenderKind) {
  struct Case {
    RenderKind kind;
    std::string want;
  };
  const Case cases[] = {
      {RenderKind::Life, "presentation life render: model is nil"},
      {RenderKind::Focused, "presentation focused render: model is nil"},
      {RenderKind::Semantic, "presentation semantic render: model is nil"},
      {RenderKind::Lifecycle, "presentation lifecycle render: model is nil"},
      {RenderKind::Adaptation, "presentation adaptation render: model is nil"},
      {RenderKind::Relationships, "presentation relationships render: model is nil"},
  };
  for (const Case& c : cases) {
    // Setting only the kind leaves the model missing, which is what every expected message
    // reports.
    RenderInput input;
    input.Kind = c.kind;
    base::Result<std::string> text = RenderText(input);
    // An assertion that stops the test, because the error is read next and a successful result has
    // none to compare.
    ASSERT_FALSE(text.ok()) << renderKindName(c.kind);
    EXPECT_EQ(text.error().message(), c.want);
  }
}

TEST(RenderPresentation, TextOrDrawingByPresentation) {
  // A focused input has no drawing, so each drawn presentation refuses it in its own words.
  const Model model;
  RenderInput focused;
  focused.Kind = RenderKind::Focused;
  focused.Model = &model;
  const std::string text = "VORN LIFE · DRIFT\n\nSome text\n";

  base::Result<std::string> plain = RenderPresentation(focused, text, LifePresentation::Plain);
  // Success is asserted before the result is dereferenced.
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, text);
  base::Result<std::string> rich = RenderPresentation(focused, text, LifePresentation::Rich);
  ASSERT_TRUE(rich.ok());
  EXPECT_EQ(*rich, RenderRichTerminal(text, false, 0));

  struct Case {
    LifePresentation presentation;
    std::string want;
  };
  // The Html message wraps the whole Svg message behind its own prefix, which shows that the page
  // is built from the SVG and passes its failure on. Video refuses by itself and speaks of motion.
  const Case cases[] = {
      {LifePresentation::Svg, "presentation life svg: render kind \"focused\" is not a Release-1 SVG entrance"},
      {LifePresentation::Html,
       "presentation life html: render svg: presentation life svg: render kind \"focused\" is not a Release-1 SVG "
       "entrance"},
      {LifePresentation::Video, "presentation life video: render kind \"focused\" is not a Release-1 motion entrance"},
  };
  for (const Case& c : cases) {
    base::Result<std::string> output = RenderPresentation(focused, text, c.presentation);
    ASSERT_FALSE(output.ok()) << lifePresentationName(c.presentation);
    EXPECT_EQ(output.error().message(), c.want);
  }
}

TEST(RenderKindHasDrawing, LifeAndThePrimaryPerspectivesOnly) {
  for (RenderKind kind : {RenderKind::Life, RenderKind::Semantic, RenderKind::Relationships, RenderKind::Lifecycle,
                          RenderKind::Adaptation}) {
    EXPECT_TRUE(renderKindHasDrawing(kind)) << renderKindName(kind);
  }
  EXPECT_FALSE(renderKindHasDrawing(RenderKind::Focused));
}

TEST(LensKeepsPresentation, OnlyTheOwnWordOfAPerspectiveWithADrawing) {
  struct Case {
    std::string lens;
    bool want;
  };
  // The empty lens keeps the presentation. Otherwise the match is exact: a capital letter or a
  // trailing colon is enough to lose it.
  const Case cases[] = {
      {"", true},
      {"semantic", true},
      {"relationships", true},
      {"lifecycle", true},
      {"adaptation", true},
      // Read as a primary perspective, but not written as its word.
      {"Semantic", false},
      {"LIFECYCLE", false},
      {"semantic:", false},
      // Focused perspectives have no drawing.
      {"objective", false},
      {"workload", false},
      {"workload:api", false},
      {"diagnostics", false},
      // Not a lens at all.
      {"life", false},
      {"bogus", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lensKeepsPresentation(c.lens), c.want) << '"' << c.lens << '"';
  }
}

}  // namespace
}  // namespace vorn::presentation
