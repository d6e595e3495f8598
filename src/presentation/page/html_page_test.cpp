#include "presentation/page/html_page.h"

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

TEST(RenderLifeHTML, Errors) {
  const Model model;
  struct Case {
    const char* name;
    RenderInput input;
    const char* want;
  };
  const Case cases[] = {
      {"focused", kindInput(&model, RenderKind::Focused),
       "presentation life html: render svg: presentation life svg: render kind \"focused\" is not a Release-1 SVG "
       "entrance"},
      {"no model", kindInput(nullptr, RenderKind::Life),
       "presentation life html: render svg: presentation life svg: model is nil"},
      {"adaptation", kindInput(&model, RenderKind::Adaptation),
       "presentation life html: render svg: presentation life svg: adaptation composition is incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::string> got = RenderLifeHTML(c.input);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), c.want);
  }
  base::Result<std::string> none = RenderLifeHTML(static_cast<const RenderInput*>(nullptr));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), "presentation life html: input is nil");
}

TEST(RenderLifeHTML, SurfaceIdentity) {
  EXPECT_EQ(lifeHTMLSurfaceIdentity(RenderKind::Life).Name, "Vorn Life Surface");
  EXPECT_EQ(lifeHTMLSurfaceIdentity(RenderKind::Life).Label, "Flagship");
  for (RenderKind kind :
       {RenderKind::Semantic, RenderKind::Lifecycle, RenderKind::Adaptation, RenderKind::Relationships}) {
    EXPECT_EQ(lifeHTMLSurfaceIdentity(kind).Label, "Primary Axis") << renderKindName(kind);
  }
  EXPECT_EQ(lifeHTMLSurfaceIdentity(RenderKind::Relationships).Name, "Relationships");
  EXPECT_EQ(lifeHTMLSurfaceIdentity(RenderKind::Focused).Name, "");
}

// The page embeds the trimmed drawing unescaped between fixed lines, names the surface three
// times and the label once, and fetches nothing.
TEST(RenderLifeHTML, PageAroundTheDrawing) {
  Model model;
  model.Vorn.Label = "a&b</svg><script>x</script>";
  const RenderInput input = lifeInput(&model);
  base::Result<std::string> svg = RenderLifeSVG(input);
  ASSERT_TRUE(svg.ok());
  base::Result<std::string> got = RenderLifeHTML(input);
  ASSERT_TRUE(got.ok()) << got.error().message();
  const std::string& page = *got;

  const std::string head =
      "<!doctype html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"utf-8\">\n"
      "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "  <meta name=\"color-scheme\" content=\"dark\">\n"
      "  <title>Quorvane · Vorn Life Surface</title>\n  <style>\n";
  EXPECT_EQ(page.substr(0, head.size()), head);
  const std::string stage = "        <div class=\"qvr-stage-state\">Projected · not occurrence</div>\n" + *svg +
                            "      </section>\n    </div>\n    <footer class=\"qvr-footer\">\n";
  EXPECT_NE(page.find(stage), std::string::npos);
  // Title, chrome, heading, the stage's aria label and the drawing's own title.
  EXPECT_EQ(countOf(page, "Vorn Life Surface"), 5u);
  EXPECT_EQ(countOf(page, "<span class=\"qvr-chrome-surface\">Vorn Life Surface</span>\n"), 1u);
  EXPECT_EQ(countOf(page, "<h1 class=\"qvr-title\">Vorn Life Surface</h1>\n"), 1u);
  EXPECT_EQ(countOf(page, "      <div class=\"qvr-surface-label\">Flagship</div>\n    </header>\n"), 1u);
  EXPECT_NE(
      page.find("  <button class=\"qvr-top\" id=\"qvr-top\" type=\"button\" aria-label=\"Back to top\">↑</button>\n"
                "  <script>\n"),
      std::string::npos);
  const std::string tail = "  </script>\n</body>\n</html>\n";
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);

  // The drawing escaped the label once; the page does not escape it again.
  EXPECT_EQ(countOf(page, "a&amp;b&lt;/svg&gt;&lt;script&gt;x&lt;/script&gt;"), 1u);
  EXPECT_EQ(countOf(page, "&amp;amp;"), 0u);
  EXPECT_EQ(countOf(page, "<script>"), 1u);
  EXPECT_EQ(countOf(page, "</svg>"), 1u);
  // Self-contained: the one URL is the SVG namespace, nothing is loaded.
  EXPECT_EQ(countOf(page, "http"), 1u);
  EXPECT_EQ(countOf(page, " src="), 0u);
  EXPECT_EQ(countOf(page, "@import"), 0u);
}

// Scroll updates at most once per animation frame: only the frame's own callback clears the
// pending flag, so an update on resize while a frame is pending leaves later scroll events idle.
TEST(RenderLifeHTML, ScrollUpdatesOncePerFrame) {
  Model model;
  base::Result<std::string> got = RenderLifeHTML(lifeInput(&model));
  ASSERT_TRUE(got.ok()) << got.error().message();
  const std::string& page = *got;
  EXPECT_EQ(countOf(page, "\n        pending = false;"), 1u);
  EXPECT_NE(page.find("      function onFrame() {\n        pending = false;\n        update();\n      }\n"),
            std::string::npos);
  EXPECT_EQ(countOf(page, "window.requestAnimationFrame(onFrame);"), 1u);
  EXPECT_EQ(countOf(page, "requestAnimationFrame("), 1u);
  EXPECT_EQ(countOf(page, "window.addEventListener(\"resize\", update, { passive: true });"), 1u);
}

}  // namespace
}  // namespace vorn::presentation
