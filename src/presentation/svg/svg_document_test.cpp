#include "presentation/svg/svg_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presentation/life/life_composition.h"
#include "presentation/model/model.h"
#include "presentation/model/text_safety.h"
#include "presentation/svg/life_svg.h"

namespace vorn::presentation {
namespace {

// Each primitive writes exactly one element, numbers with one decimal, class escaped.
TEST(LifeSVGPrimitives, WriteExactElements) {
  struct Case {
    const char* name;
    void (*draw)(lifeSVGRenderer&);
    const char* want;
  };
  const Case cases[] = {
      {"rect", [](lifeSVGRenderer& r) { r.rect("node node-good", 88, 72.25, 1424, 230, 24); },
       "<rect x=\"88.0\" y=\"72.2\" width=\"1424.0\" height=\"230.0\" rx=\"24.0\" class=\"node node-good\"/>\n"},
      {"circle", [](lifeSVGRenderer& r) { r.circle("dot", 800, 358, 5); },
       "<circle cx=\"800.0\" cy=\"358.0\" r=\"5.0\" class=\"dot\"/>\n"},
      {"line", [](lifeSVGRenderer& r) { r.line("spine", 800, 1, 800, 2.96); },
       "<line x1=\"800.0\" y1=\"1.0\" x2=\"800.0\" y2=\"3.0\" class=\"spine\"/>\n"},
      {"path", [](lifeSVGRenderer& r) { r.path("M 1 2 C 3 4", "path-dash"); },
       "<path d=\"M 1 2 C 3 4\" class=\"path-dash\"/>\n"},
      {"text", [](lifeSVGRenderer& r) { r.text("  TITLE  ", "section", {}, 88, 24); },
       "<text x=\"88.0\" y=\"24.0\" class=\"section\">TITLE</text>\n"},
      {"text centred", [](lifeSVGRenderer& r) { r.text("A", "node-title", kLifeSVGCentred, 800, 38); },
       "<text x=\"800.0\" y=\"38.0\" class=\"node-title\" text-anchor=\"middle\">A</text>\n"},
      {"text blank extra", [](lifeSVGRenderer& r) { r.text("A", "copy", "  ", 1, 2); },
       "<text x=\"1.0\" y=\"2.0\" class=\"copy\">A</text>\n"},
      {"text of spaces", [](lifeSVGRenderer& r) { r.text("   ", "copy", {}, 1, 2); }, ""},
      {"text preserve", [](lifeSVGRenderer& r) { r.textPreserve("    two more", "axis-body-hi", 150, 43); },
       "<text x=\"150.0\" y=\"43.0\" class=\"axis-body-hi\" xml:space=\"preserve\">    two more</text>\n"},
      {"text preserve blank", [](lifeSVGRenderer& r) { r.textPreserve(" \t ", "axis-body-hi", 150, 43); }, ""},
      {"badge", [](lifeSVGRenderer& r) { r.badge("PROJECTED · NOT OBSERVED", 1240, 116, 224); },
       "<rect x=\"1240.0\" y=\"116.0\" width=\"224.0\" height=\"32.0\" rx=\"16.0\" class=\"badge\"/>\n"
       "<text x=\"1352.0\" y=\"137.0\" class=\"badge-text\" text-anchor=\"middle\">PROJECTED · NOT OBSERVED</text>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lifeSVGRenderer r(nullptr);
    c.draw(r);
    EXPECT_EQ(r.String(), c.want);
    EXPECT_EQ(r.y, 0);
  }
}

// The composite elements place their parts relative to the cursor and advance it by their height.
TEST(LifeSVGPrimitives, CompositesAdvanceTheCursor) {
  lifeSVGRenderer r(nullptr);
  r.y = 100;
  r.renderSectionBridge();
  EXPECT_EQ(r.String(),
            "<circle cx=\"800.0\" cy=\"104.0\" r=\"5.0\" class=\"dot\"/>\n"
            "<line x1=\"800.0\" y1=\"112.0\" x2=\"800.0\" y2=\"154.0\" class=\"spine\"/>\n");
  EXPECT_EQ(r.y, 168);

  r.out.clear();
  r.sectionTitle("TITLE", " ");
  EXPECT_EQ(r.String(),
            "<text x=\"88.0\" y=\"192.0\" class=\"section\">TITLE</text>\n"
            "<line x1=\"88.0\" y1=\"240.0\" x2=\"1512.0\" y2=\"240.0\" class=\"divider\"/>\n");
  EXPECT_EQ(r.y, 270);

  r.out.clear();
  r.y = 0;
  r.axisSectionTitle("AXIS", "");
  EXPECT_EQ(r.String(),
            "<rect x=\"88.0\" y=\"0.0\" width=\"1424.0\" height=\"78.0\" rx=\"18.0\" class=\"axis-section-band\"/>\n"
            "<text x=\"116.0\" y=\"47.0\" class=\"axis-section-title\">AXIS</text>\n"
            "<line x1=\"116.0\" y1=\"66.0\" x2=\"1484.0\" y2=\"66.0\" class=\"axis-soft-rule\"/>\n");
  EXPECT_EQ(r.y, 108);

  r.out.clear();
  r.y = 0;
  r.axisSectionTitle("AXIS", "KICK");
  EXPECT_NE(r.String().find("<text x=\"116.0\" y=\"24.0\" class=\"axis-section-kicker\">KICK</text>\n"
                            "<text x=\"116.0\" y=\"50.0\" class=\"axis-section-title\">AXIS</text>\n"),
            std::string::npos);
  EXPECT_EQ(r.y, 108);
}

// A blank panel line writes nothing but keeps its slot, so the line after it stays in place.
TEST(LifeSVGPrimitives, PanelKeepsSlotsOfBlankLines) {
  lifeSVGRenderer r(nullptr);
  r.renderSVGPanel("PANEL", {"a", "  ", " b "}, "node-recovery", 10, 100, 500, 200);
  EXPECT_EQ(r.String(),
            "<rect x=\"10.0\" y=\"100.0\" width=\"500.0\" height=\"200.0\" rx=\"18.0\" class=\"node node-recovery\"/>\n"
            "<text x=\"36.0\" y=\"139.0\" class=\"node-title\">PANEL</text>\n"
            "<text x=\"36.0\" y=\"176.0\" class=\"copy\">• a</text>\n"
            "<text x=\"36.0\" y=\"232.0\" class=\"copy\">• b</text>\n");
  EXPECT_EQ(r.y, 0);
}

// A subtitle longer than the content band's measure (1424 / 8.5 = 167 characters) wraps, and the
// divider and the cursor move down 22 for each extra line; so does one wider than the band.
TEST(LifeSVGPrimitives, SectionSubtitleWrapsAtTheContentWidth) {
  const std::string words = "word " + std::string(160, 'i') + " tail of the subtitle";
  lifeSVGRenderer r(nullptr);
  r.sectionTitle("TITLE", words);
  EXPECT_EQ(r.String(),
            "<text x=\"88.0\" y=\"24.0\" class=\"section\">TITLE</text>\n"
            "<text x=\"88.0\" y=\"52.0\" class=\"copy\">word " +
                std::string(160, 'i') +
                "</text>\n"
                "<text x=\"88.0\" y=\"74.0\" class=\"copy\">tail of the subtitle</text>\n"
                "<line x1=\"88.0\" y1=\"94.0\" x2=\"1512.0\" y2=\"94.0\" class=\"divider\"/>\n");
  EXPECT_EQ(r.y, 124);

  lifeSVGRenderer fits(nullptr);
  fits.sectionTitle("TITLE", std::string(167, 'f'));
  EXPECT_EQ(fits.y, 102);

  // A hundred capitals W (14.8 units each) are fewer than 167 characters but wider than 1424.
  lifeSVGRenderer wide(nullptr);
  wide.sectionTitle("TITLE", std::string(100, 'W'));
  EXPECT_NE(wide.String().find("class=\"copy\">" + std::string(95, 'W') + "…</text>"), std::string::npos);
  EXPECT_NE(wide.String().find("class=\"copy\">WWWWW</text>"), std::string::npos);
  EXPECT_EQ(wide.y, 124);
}

// A panel line wider than (width − 52) / 8.5 characters, bullet included, wraps into the slots
// below it, its continuations indented under the text after the bullet.
TEST(LifeSVGPrimitives, PanelWrapsLongLinesIntoFurtherSlots) {
  lifeSVGRenderer r(nullptr);
  // 200 wide: 17 characters a line, 15 for a continuation.
  r.renderSVGPanel("P", {"alpha beta gamma delta", "", "z"}, "node", 0, 0, 200, 300);
  EXPECT_EQ(r.String(),
            "<rect x=\"0.0\" y=\"0.0\" width=\"200.0\" height=\"300.0\" rx=\"18.0\" class=\"node node\"/>\n"
            "<text x=\"26.0\" y=\"39.0\" class=\"node-title\">P</text>\n"
            "<text x=\"26.0\" y=\"76.0\" class=\"copy\">• alpha beta</text>\n"
            "<text x=\"40.0\" y=\"104.0\" class=\"copy\">gamma delta</text>\n"
            "<text x=\"26.0\" y=\"160.0\" class=\"copy\">• z</text>\n");
  EXPECT_EQ(lifeSVGPanelSlots({"alpha beta gamma delta", "", "z"}, 200), 4u);
  EXPECT_EQ(lifeSVGPanelSlots({"fits"}, 200), 1u);
  EXPECT_EQ(lifeSVGPanelSlots({}, 200), 0u);
}

// The advance of one character of DejaVu Sans Mono at 13 px, the "micro" class: every character
// of a mono class is this wide, so the cases below count widths in characters.
constexpr double kMicro = 1233.0 / 2048 * 13;

TEST(LifeSVGWidth, EstimatesWidthsFromTheWidestFallbackFont) {
  struct Case {
    std::string text;
    std::string cls;
    double want;
  };
  const std::vector<Case> cases = {
      {"", "copy", 0},
      {"abc", "micro", 3 * kMicro},  // mono: every character alike
      {"WWW", "micro", 3 * kMicro},
      {"A", "copy", 1401.0 / 2048 * 15},  // capitals are wider than
      {"a", "copy", 1255.0 / 2048 * 15},  // lower case
      {"i", "copy", 569.0 / 2048 * 15},
      {"W", "node-title", 2259.0 / 2048 * 16 + 0.45},                    // 700: bold face, letter spacing
      {"m", "axis-detail-hi", 2134.0 / 2048 * 14},                       // 550 takes the bold face
      {"m", "axis-detail", 1233.0 / 2048 * 14},                          // 450 mono
      {"ab", "badge-text", 2 * (1233.0 / 2048 * 12 + 0.7)},              // ".7px" spacing after each
      {"a · b", "copy", (1255.0 + 651 + 651 + 651 + 1300) / 2048 * 15},  // the middle dot is narrow
      {"…", "copy", 15},
      {"→", "micro", kMicro},                          // mono has its own arrows
      {"é", "copy", 15},                               // any other character: an em
      {"é", "node-title", 2253.0 / 2048 * 16 + 0.45},  // and a tenth more in bold
      {"漢", "copy", 2560.0 / 2048 * 15},              // wide East Asian
      {"\x1b", "micro", 4 * kMicro},                   // drawn as its escape \x1b
      {"\xff", "micro", 4 * kMicro},                   // an invalid byte likewise
      {"\u202e", "micro", 6 * kMicro},                 // a bidi control as \u202e
  };
  for (const Case& tc : cases) {
    EXPECT_NEAR(lifeSVGTextWidth(tc.text, tc.cls), tc.want, 1e-9) << tc.text << " in " << tc.cls;
  }
}

TEST(LifeSVGWidth, ShortensByWidthWithAnEllipsis) {
  struct Case {
    std::string text;
    std::string cls;
    double width;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"  llm-engine ", "micro", 10 * kMicro, "llm-engine"},  // fits: trimmed only
      {"llm-engine-x", "micro", 10 * kMicro, "llm-engin…"},   // nine and the mark
      {"ab cd", "micro", 4 * kMicro, "ab…"},                  // no space before the mark
      {"abc", "micro", kMicro / 2, "…"},                      // nothing fits
      {"ab\x1b"
       "cdef",
       "micro", 7 * kMicro, "ab\x1b…"},  // an escape counts as drawn
      {"ab\x1b"
       "cdef",
       "micro", 6 * kMicro, "ab…"},  // and is never split
      {"ééé", "copy", 40, "é…"},     // an em each, and the mark
      // By width, not by count: ten capitals are cut where ten lower-case letters fit.
      {"WWWWWWWWWW", "node-title", 110, "WWWWW…"},
      {"iiiiiiiiii", "node-title", 110, "iiiiiiiiii"},
  };
  for (const Case& tc : cases) {
    const std::string got = lifeSVGShortenToWidth(tc.text, tc.cls, tc.width);
    EXPECT_EQ(got, tc.want) << tc.text << " at " << tc.width;
    if (got != "…") {
      EXPECT_LE(lifeSVGTextWidth(got, tc.cls), tc.width) << tc.text;
    }
  }
}

TEST(LifeSVGWrap, FillsLinesByCountAndWidthAndBreaksWhatNoLineHolds) {
  // micro: ten characters fit 10.5 characters' room.
  const double ten = 10.5 * kMicro;
  struct Case {
    std::string text;
    size_t characters;
    double room;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"", 10, ten, {}},
      {"   ", 10, ten, {}},
      {"  fits  as is", 13, 1e9, {"  fits  as is"}},    // a line that fits is kept byte for byte
      {"one two three", 7, 1e9, {"one two", "three"}},  // the count closes a line
      {"one  two   three", 9, 1e9, {"one two", "three"}},
      {"one two three", 100, 8.5 * kMicro, {"one two", "three"}},   // and so does the width
      {"é€ 𝄞𝄞𝄞", 4, 1e9, {"é€", "𝄞𝄞𝄞"}},                            // code points, not bytes
      {"tab\tstays a\u2028b", 9, 1e9, {"tab\tstays", "a\u2028b"}},  // only spaces break
      // A word longer than the count but within the width is never broken.
      {"ab " + std::string(12, 'x'), 6, 1e9, {"ab", std::string(12, 'x')}},
      // A word wider than a line is broken where each line ends, each piece marked.
      {std::string(25, 'y'), 100, ten, {"yyyyyyyyy…", "yyyyyyyyy…", "yyyyyyy"}},
      // After other words it only fills the rest of the line up to one of its separators, with
      // three characters at least; otherwise it starts the next line.
      {"ab " + std::string(14, 'x'), 100, ten, {"ab", "xxxxxxxxx…", "xxxxx"}},
      {"ab xy-" + std::string(12, 'x'), 100, ten, {"ab xy-…", "xxxxxxxxx…", "xxx"}},
      {"abc x-" + std::string(12, 'x'), 100, ten, {"abc", "x-xxxxxxx…", "xxxxx"}},
      // At the start of a line it breaks just after the last separator in the second half of
      // what fits, so an identifier breaks between its parts.
      {"alpha_beta_gamma_delta", 100, ten, {"alpha_…", "beta_…", "gamma_…", "delta"}},
      {"alpha/beta-gamma.delta:x", 100, ten, {"alpha/…", "beta-…", "gamma.…", "delta:x"}},
      {"ab_cdefghijklmn", 100, ten, {"ab_cdefgh…", "ijklmn"}},  // too early a separator is passed over
      // An escape counts as drawn and is never split.
      {"abcdef\x1b"
       "gh",
       100,
       ten,
       {"abcdef…",
        "\x1b"
        "gh"}},
  };
  for (const Case& tc : cases) {
    const lifeSVGLine line{"micro", tc.characters, tc.room};
    EXPECT_EQ(lifeSVGWrapWords(tc.text, line, line), tc.want) << tc.text;
  }
  // Continuation lines keep to their own measure and prefix.
  const std::vector<std::string_view> words = {"one", "two", "three", "four"};
  EXPECT_EQ(lifeSVGFillLines(words, {"micro", 8, 1e9, "> "}, {"micro", 6, 1e9, ". "}),
            (std::vector<std::string>{"> one", ". two", ". three", ". four"}));
  EXPECT_EQ(lifeSVGFillLines({"abcdefghijkl"}, {"micro", 100, ten}, {"micro", 100, ten, "    "}),
            (std::vector<std::string>{"abcdefghi…", "    jkl"}));
  // A separator drawn wider than a space narrows what a line holds.
  EXPECT_EQ(lifeSVGFillLines(words, {"micro", 100, ten}, {"micro", 100, ten}),
            (std::vector<std::string>{"one two", "three four"}));
  EXPECT_EQ(lifeSVGFillLines(words, {"micro", 100, ten}, {"micro", 100, ten}, 3 * kMicro),
            (std::vector<std::string>{"one two", "three", "four"}));
  EXPECT_EQ(lifeSVGCharactersThatFit(700, 52), 76u);
  EXPECT_EQ(lifeSVGCharactersThatFit(1424, 0), 167u);
  EXPECT_EQ(lifeSVGCharactersThatFit(40, 52), 1u);
}

TEST(LifeSVGWrap, KeepsLinesWithAMarkWhenSomeAreLeftOut) {
  struct Case {
    std::vector<std::string> lines;
    size_t count;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {{"a", "b"}, 2, {"a", "b"}},
      {{"a", "b", "c"}, 2, {"a", "b…"}},
      {{"a", "b  ", "c"}, 2, {"a", "b…"}},               // no space before the mark
      {{"a", "bbbbbbbbbb", "c"}, 2, {"a", "bbbbbbb…"}},  // shortened to hold the mark
      {{"a", "  bb", "c"}, 2, {"a", "  bb…"}},           // a continuation keeps its indent
      {{"a", "bb…", "c"}, 2, {"a", "bb…"}},              // a broken word's piece is marked already
      {{"a", "b", "c"}, 0, {}},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(lifeSVGKeepLines(tc.lines, tc.count, "micro", 8.5 * kMicro), tc.want) << tc.lines.size();
  }
}

// Contract text can neither close an element nor an attribute, nor smuggle a control character.
TEST(LifeSVGEscape, HostileText) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"</svg><script>alert(\"x\")</script>", "&lt;/svg&gt;&lt;script&gt;alert(&#34;x&#34;)&lt;/script&gt;"},
      {"a & b's", "a &amp; b&#39;s"},
      {"]]>", "]]&gt;"},
      {"bell\x07 esc\x1b[31m nul", "bell\\x07 esc\\x1b[31m nul"},
      {"line\nend\ttab", "line\\x0aend\\x09tab"},
      {"c1 \xc2\x9b", "c1 \\u009b"},
      {"bad \xff byte", "bad \\xff byte"},
      {"non-char \xef\xbf\xbe\xef\xbf\xbf", "non-char \\ufffe\\uffff"},
      {"kept \xef\xbf\xbd é → ↺", "kept \xef\xbf\xbd é → ↺"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lifeSVGEscape(c.in), c.want) << c.in;
  }
  lifeSVGRenderer r(nullptr);
  r.text("x\"<&", "cls\" onload=\"x", kLifeSVGCentred, 0, 0);
  r.path("M0 0\"/><script>", "p");
  EXPECT_EQ(r.String(),
            "<text x=\"0.0\" y=\"0.0\" class=\"cls&#34; onload=&#34;x\" text-anchor=\"middle\">x&#34;&lt;&amp;</text>\n"
            "<path d=\"M0 0&#34;/&gt;&lt;script&gt;\" class=\"p\"/>\n");
}

// The escape is the terminal-safe form of the text with markup as entities and the two
// non-characters escaped: checked against that composition on text built from the bytes that
// matter (markup, controls, lead and continuation bytes, the non-characters' bytes).
std::string composedEscape(std::string_view text) {
  const std::string safe = safeText(text);
  std::string out;
  for (size_t i = 0; i < safe.size(); ++i) {
    const char c = safe[i];
    if (c == '\xef' && i + 2 < safe.size() && safe[i + 1] == '\xbf' &&
        (safe[i + 2] == '\xbe' || safe[i + 2] == '\xbf')) {
      out.append(safe[i + 2] == '\xbe' ? "\\ufffe" : "\\uffff");
      i += 2;
      continue;
    }
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '\'': out.append("&#39;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&#34;"); break;
      default: out.push_back(c);
    }
  }
  return out;
}

TEST(LifeSVGEscape, IsTheSafeTextWithEntities) {
  static constexpr unsigned char kBytes[] = {'a', ' ', '&', '\'', '<', '>', '"', '\\', 0x00, 0x07, 0x0a, 0x1b,
                                             0x7f, 0x80, 0x9b, 0xbe, 0xbf, 0xc2, 0xe2, 0x80, 0xae, 0xef,
                                             0xbf, 0xf0, 0x9f, 0x98, 0x80, 0xff, 0xd8, 0x8c, 0xed, 0xa0};
  uint32_t state = 12345;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int length = round % 13;
    for (int k = 0; k < length; ++k) {
      state = state * 1103515245u + 12345u;
      text.push_back(static_cast<char>(kBytes[(state >> 16) % sizeof kBytes]));
    }
    ASSERT_EQ(lifeSVGEscape(text), composedEscape(text)) << ::testing::PrintToString(text);
  }
  for (const char* text : {"\xef\xbf\xbe", "x\xef\xbf\xbf", "\xef\xbf", "\xe2\x80\xae", "\xc2\x85 \xe2\x80\xa8"}) {
    EXPECT_EQ(lifeSVGEscape(text), composedEscape(text)) << ::testing::PrintToString(text);
  }
}

Model labelledModel(const std::string& label) {
  Model model;
  model.Vorn.Label = label;
  return model;
}

RenderInput lifeInput(const Model* model, bool withSynthesis = true) {
  RenderInput input;
  input.Kind = RenderKind::Life;
  input.Model = model;
  auto life = std::make_shared<LifeComposition>();
  if (withSynthesis) life->Synthesis = LifeSynthesis{};
  input.Life = life;
  return input;
}

// The input checks of the drawing, in order, each one message with no wrapped cause.
TEST(RenderLifeSVG, RejectsIncompleteInputs) {
  const Model model = labelledModel("vorn");
  struct Case {
    const char* name;
    RenderInput input;
    const char* want;
  };
  RenderInput noModel = lifeInput(nullptr);
  RenderInput noSynthesis = lifeInput(&model, false);
  RenderInput noLife = lifeInput(&model);
  noLife.Life = nullptr;
  RenderInput adaptation;
  adaptation.Kind = RenderKind::Adaptation;
  adaptation.Model = &model;
  RenderInput focused;
  focused.Kind = RenderKind::Focused;
  focused.Model = &model;
  RenderInput semantic;
  semantic.Kind = RenderKind::Semantic;
  semantic.Model = &model;
  const Case cases[] = {
      {"no model", noModel, "presentation life svg: model is nil"},
      {"no synthesis", noSynthesis, "presentation life svg: flagship composition is incomplete"},
      {"no life", noLife, "presentation life svg: flagship composition is incomplete"},
      {"adaptation", adaptation, "presentation life svg: adaptation composition is incomplete"},
      {"focused", focused, "presentation life svg: render kind \"focused\" is not a Release-1 SVG entrance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::string> got = RenderLifeSVG(c.input);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), c.want);
  }
  base::Result<std::string> none = RenderLifeSVG(static_cast<const RenderInput*>(nullptr));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), "presentation life svg: input is nil");
}

// The frame: root element with the final height (cursor + 96, no decimals), title, description,
// definitions, background, then masthead and body, closed by </svg>.
TEST(RenderLifeSVG, FrameAndMasthead) {
  const Model model = labelledModel("  ");
  const RenderInput input = lifeInput(&model);
  base::Result<std::string> got = RenderLifeSVG(input);
  ASSERT_TRUE(got.ok()) << got.error().message();
  const std::string& svg = *got;
  lifeSVGRenderer probe(&input);
  probe.render();
  const double height = probe.y + 96;
  // An empty synthesis: spine 1396, seven bridges, the continuation of four sentences (250 + 102 + 46).
  EXPECT_EQ(probe.y, 354 + 1396 + 7 * 68 + 102 + 250 + 46);
  EXPECT_EQ(height, 2720);
  const std::string head =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1600\" height=\"2720\" viewBox=\"0 0 1600 2720\" "
      "role=\"img\" aria-labelledby=\"vorn-life-title vorn-life-desc\">\n"
      "<title id=\"vorn-life-title\">Quorvane Vorn Life Surface</title>\n"
      "<desc id=\"vorn-life-desc\">Projected Vorn Life from accepted authored execution composition. Projected "
      "presentation is not runtime occurrence.</desc>\n"
      "<defs>\n"
      "<linearGradient id=\"vorn-glow\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\"#25e6c8\" "
      "stop-opacity=\".22\"/><stop offset=\"1\" stop-color=\"#7c6cff\" stop-opacity=\".06\"/></linearGradient>\n"
      "<marker id=\"arrow\" markerWidth=\"10\" markerHeight=\"10\" refX=\"8\" refY=\"5\" orient=\"auto\" "
      "markerUnits=\"strokeWidth\"><path d=\"M0,0 L10,5 L0,10 z\" class=\"arrow\"/></marker>\n"
      "<style><![CDATA[\n";
  ASSERT_EQ(svg.substr(0, head.size()), head);
  const std::string masthead =
      "]]></style>\n"
      "</defs>\n"
      "<rect width=\"1600\" height=\"100%\" class=\"bg\"/>\n"
      "<rect x=\"88.0\" y=\"72.0\" width=\"1424.0\" height=\"230.0\" rx=\"24.0\" class=\"frame-hi\"/>\n"
      "<text x=\"130.0\" y=\"120.0\" class=\"eyebrow\">QUORVANE · QVR</text>\n"
      "<text x=\"130.0\" y=\"174.0\" class=\"title\">VORN LIFE SURFACE</text>\n"
      "<text x=\"130.0\" y=\"218.0\" class=\"vorn\">authored Vorn</text>\n"
      "<text x=\"130.0\" y=\"260.0\" class=\"copy-hi\">One authored execution contract · projected before "
      "execution</text>\n"
      "<rect x=\"1240.0\" y=\"116.0\" width=\"224.0\" height=\"32.0\" rx=\"16.0\" class=\"badge\"/>\n"
      "<text x=\"1352.0\" y=\"137.0\" class=\"badge-text\" text-anchor=\"middle\">PROJECTED · NOT OBSERVED</text>\n"
      "<text x=\"88.0\" y=\"378.0\" class=\"section\">VORN LIFE AT A GLANCE</text>\n";
  EXPECT_NE(svg.find(masthead), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// The style sheet holds one rule per class, in order, with the given fonts and paints.
TEST(RenderLifeSVG, StyleSheetRules) {
  lifeSVGRenderer r(nullptr);
  r.renderDefs();
  const std::string& defs = r.String();
  const char* rules[] = {
      ".bg{fill:#071014}\n",
      ".frame-hi{fill:url(#vorn-glow);stroke:#2e625f;stroke-width:1.5}\n",
      ".eyebrow{font:600 15px ui-monospace,SFMono-Regular,Menlo,Consolas,monospace;letter-spacing:2.6px;"
      "fill:#6f8b92}\n",
      ".title{font:700 42px Inter,ui-sans-serif,system-ui,sans-serif;fill:#edf8f7}\n",
      ".node{fill:#0d1d22;stroke:#24444a;stroke-width:1.5}\n",
      ".node-authored{fill:#0d221f;stroke:#2f756b}\n",
      ".drift-separator{fill:#ff6b6b;font-weight:800}\n",
      ".axis-soft-rule{stroke:#244149;stroke-width:1}\n",
      ".spine{fill:none;stroke:#66e8d5;stroke-width:2.4;marker-end:url(#arrow)}\n",
      ".path-dash{fill:none;stroke:#49656b;stroke-width:1.4;stroke-dasharray:7 8}\n",
      ".halo{fill:#25e6c8;opacity:.12}\n",
      ".badge-text{font:600 12px ui-monospace,SFMono-Regular,Menlo,Consolas,monospace;letter-spacing:.7px;"
      "fill:#91b7b9}\n",
      ".divider{stroke:#19353a;stroke-width:1}\n]]></style>\n</defs>\n",
  };
  size_t at = 0;
  for (const char* rule : rules) {
    const size_t found = defs.find(rule, at);
    ASSERT_NE(found, std::string::npos) << rule;
    at = found;
  }
  size_t count = 0;
  for (size_t pos = defs.find("\n."); pos != std::string::npos; pos = defs.find("\n.", pos + 1)) ++count;
  EXPECT_EQ(count, 47u);
}

// A Vorn label holding markup is written escaped in the masthead; the document stays well formed.
TEST(RenderLifeSVG, HostileVornLabel) {
  const Model model = labelledModel("evil</svg><script>alert(\"&\")</script>\x1b[2J");
  const RenderInput input = lifeInput(&model);
  base::Result<std::string> got = RenderLifeSVG(input);
  ASSERT_TRUE(got.ok());
  EXPECT_NE(
      got->find("<text x=\"130.0\" y=\"218.0\" class=\"vorn\">evil&lt;/svg&gt;&lt;script&gt;alert(&#34;&amp;&#34;)"
                "&lt;/script&gt;\\x1b[2J</text>\n"),
      std::string::npos);
  EXPECT_EQ(got->find("<script"), std::string::npos);
  EXPECT_EQ(got->find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace vorn::presentation
