/*
 * Checks the motion page as finished text: which inputs are refused and with what message, what
 * title and kicker a render kind gets, and how the page wraps the drawing. Inputs come from the
 * helpers of page_test_support.h, where kindInput leaves the composition out and lifeInput adds an
 * empty synthesis. The page test renders the drawing separately as well, so the page can be
 * searched for that same text.
 */
#include "presentation/page/motion_page.h"

#include <gtest/gtest.h>

#include <string>

#include "presentation/model/model.h"
#include "presentation/page/page_test_support.h"
#include "presentation/svg/life_svg.h"

namespace vorn::presentation {
namespace {

using pagetest::countOf;
using pagetest::kindInput;
using pagetest::lifeInput;

TEST(RenderLifeVideo, Errors) {
  // The messages are compared whole, so both the order of the checks and the wrapping count:
  // "presentation life video: render svg: " is the form appendPageDrawing gives an error for the
  // page "video".
  const Model model;
  struct Case {
    const char* name;
    RenderInput input;
    const char* want;
  };
  const Case cases[] = {
      // The kind is refused before any drawing, so a missing model is not reached.
      {"focused", kindInput(nullptr, RenderKind::Focused),
       "presentation life video: render kind \"focused\" is not a Release-1 motion entrance"},
      {"no model", kindInput(nullptr, RenderKind::Life),
       "presentation life video: render svg: presentation life svg: model is nil"},
      {"life without synthesis", kindInput(&model, RenderKind::Life),
       "presentation life video: render svg: presentation life svg: flagship composition is incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::string> got = RenderLifeVideo(c.input);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), c.want);
  }
  // A null input stands outside the table because Case holds its input by value; only the pointer
  // overload can receive one.
  base::Result<std::string> none = RenderLifeVideo(static_cast<const RenderInput*>(nullptr));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), "presentation life video: input is nil");
}

TEST(RenderLifeVideo, SurfaceIdentity) {
  EXPECT_EQ(lifeVideoSurfaceIdentity(RenderKind::Life).Title, "See the Vorn before it executes.");
  EXPECT_EQ(lifeVideoSurfaceIdentity(RenderKind::Life).Kicker, "Flagship");
  EXPECT_EQ(lifeVideoSurfaceIdentity(RenderKind::Lifecycle).Title, "Lifecycle");
  EXPECT_EQ(lifeVideoSurfaceIdentity(RenderKind::Lifecycle).Kicker, "Primary Axis");
}

TEST(RenderLifeVideo, PageAroundTheDrawing) {
  Model model;
  // Markup in contract text ends no element and opens no script: the page's one script is its own.
  model.Vorn.Label = "v<1></svg><script>x</script>";
  // The empty synthesis is enough to draw; an input without a composition ends in "flagship
  // composition is incomplete", as the error cases show.
  const RenderInput input = lifeInput(&model);
  base::Result<std::string> svg = RenderLifeSVG(input);
  ASSERT_TRUE(svg.ok());
  base::Result<std::string> got = RenderLifeVideo(input);
  ASSERT_TRUE(got.ok()) << got.error().message();
  const std::string& page = *got;
  EXPECT_NE(page.find("  <title>Quorvane · See the Vorn before it executes. · Motion</title>\n"), std::string::npos);
  // The drawing must stand in the canvas unchanged, with nothing but the indented closing tags
  // after it.
  EXPECT_NE(
      page.find("        <div class=\"video-canvas\" id=\"video-canvas\">\n" + *svg +
                "        </div>\n      </div>\n      <div class=\"video-vignette\" aria-hidden=\"true\"></div>\n"),
      std::string::npos);
  // The brand text is the surface title in upper case, final full stop included.
  EXPECT_NE(
      page.find(
          "          <span class=\"video-brand-text\">QUORVANE · QVR · SEE THE VORN BEFORE IT EXECUTES.</span>\n"),
      std::string::npos);
  EXPECT_NE(page.find("          <p class=\"video-kicker\">QUORVANE · QVR · Flagship</p>\n"
                      "          <h1 class=\"video-title\">See the Vorn before it executes.</h1>\n"),
            std::string::npos);
  EXPECT_NE(
      page.find("        <button class=\"video-control\" id=\"video-toggle\" type=\"button\">Pause</button>\n"
                "        <button class=\"video-control\" id=\"video-restart\" type=\"button\">Restart</button>\n"),
      std::string::npos);
  // These are matched as source text of the page's script, so even a change of spacing around "="
  // fails here.
  for (const char* constant :
       {"INTRO_MS = 4200", "OUTRO_MS = 5200", "TARGET_PIXELS_PER_SECOND = 42", "MIN_TRAVERSAL_MS = 62000"}) {
    EXPECT_NE(page.find(constant), std::string::npos) << constant;
  }
  const std::string tail = "  </script>\n</body>\n</html>\n";
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
  // The label must appear once in escaped form. Its raw "<script>" or "</svg>" would raise the
  // next two counts to 2.
  EXPECT_EQ(countOf(page, "v&lt;1&gt;&lt;/svg&gt;&lt;script&gt;x&lt;/script&gt;"), 1u);
  EXPECT_EQ(countOf(page, "<script"), 1u);
  EXPECT_EQ(countOf(page, "</svg>"), 1u);
  // Another full web address, such as that of a style sheet or font, would make this 2.
  EXPECT_EQ(countOf(page, "http"), 1u);
  EXPECT_EQ(countOf(page, " src="), 0u);
}

}  // namespace
}  // namespace vorn::presentation
