/*
 * Checks the escaping of control and bidirectional characters through tables of input and expected
 * text. One table uses the default, where line breaks are escaped too, and the other keeps the
 * breaks of a laid-out text. A last test checks that appending leaves the text already in the
 * output alone.
 */
#include "base/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::base {
namespace {

TEST(SafeTextTest, EscapesControlsAndKeepsEverythingElse) {
  struct Case {
    // A string rather than a char pointer, so the case with a NUL inside can give its length, 8,
    // and keep the bytes after it.
    std::string input;
    std::string want;
  };
  const Case cases[] = {
      {"", ""},
      {"inference-engine", "inference-engine"},
      {"make before break · ≥ → ↺", "make before break · ≥ → ↺"},
      {"back\\slash \"quoted\"", "back\\slash \"quoted\""},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"line\nFORGED HEADING", "line\\x0aFORGED HEADING"},
      {"carriage\rreturn", "carriage\\x0dreturn"},
      {"tab\there", "tab\\x09here"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"bell\x07", "bell\\x07"},
      {"del\x7f", "del\\x7f"},
      {"unit\x1f", "unit\\x1f"},
      {"csi\xc2\x9b" "31m", "csi\\u009b31m"},
      {"pad\xc2\x80", "pad\\u0080"},
      {"apc\xc2\x9f", "apc\\u009f"},
      {"nbsp\xc2\xa0kept", "nbsp\xc2\xa0kept"},
      {"next line\xc2\x85", "next line\\u0085"},
      {"stray\x9b" "byte", "stray\\x9bbyte"},
      {"cut\xe2\x86", "cut\\xe2\\x86"},
      {"\xff", "\\xff"},
      {"emoji \xf0\x9f\x98\x80", "emoji \xf0\x9f\x98\x80"},
      // Bidirectional controls would make a name read in another order than its bytes.
      {"evil\u202egnp.exe", "evil\\u202egnp.exe"},
      {"\u061c\u200e\u200f", "\\u061c\\u200e\\u200f"},
      {"\u202a\u202b\u202c\u202d", "\\u202a\\u202b\\u202c\\u202d"},
      {"\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
      {"line\u2028paragraph\u2029", "line\\u2028paragraph\\u2029"},
      // Their neighbours are plain text: zero-width joiners, dashes, the per-mille sign, the
      // word joiner, Arabic letters.
      {"\u200d\u2010\u2027\u2030\u2060\u2065\u206a \u061b\u061d",
       "\u200d\u2010\u2027\u2030\u2060\u2065\u206a \u061b\u061d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(safeText(c.input), c.want) << testing::PrintToString(c.input);
  }
}

// A laid-out text keeps its own line ends and tabs; every other control is escaped as above.
TEST(SafeTextTest, KeptBreaksPassLineEndsAndTabsOnly) {
  struct Case {
    std::string input;
    std::string want;
  };
  // A carriage return is kept only when a line feed comes right after it. In "\r\r\n" the first is
  // followed by another carriage return and is escaped, the second is kept; in "end\r" nothing
  // follows, so it is escaped.
  const Case cases[] = {
      {"tab\tand\nline", "tab\tand\nline"},
      {"a\r\nb", "a\r\nb"},
      {"a\rb", "a\\x0db"},
      {"end\r", "end\\x0d"},
      {"\r\r\n", "\\x0d\r\n"},
      {"a\x1b[2Jb\x0b\x0c", "a\\x1b[2Jb\\x0b\\x0c"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b" "1m", "csi\\u009b1m"},
      {"raw\x9b" "x", "raw\\x9bx"},
      {"evil\u202egnp\n\u2029", "evil\\u202egnp\n\\u2029"},
      {"café ↓ ━", "café ↓ ━"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(safeText(c.input, LineBreaks::Kept), c.want) << testing::PrintToString(c.input);
  }
}

TEST(SafeTextTest, AppendsAfterExistingText) {
  std::string out = "  name: ";
  appendSafeText(out, "a\nb");
  // Pushed after the call, so this line feed stays raw while the one inside the text became \x0a.
  out.push_back('\n');
  EXPECT_EQ(out, "  name: a\\x0ab\n");
}

}  // namespace
}  // namespace vorn::base
