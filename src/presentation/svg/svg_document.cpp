#include "presentation/svg/svg_document.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/text.h"
#include "presentation/life/life_composition.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

void appendFixed(std::string& out, double value, int precision) {
  char buf[64];
  std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  if (res.ec != std::errc()) {
    out.append("0");
    return;
  }
  out.append(buf, res.ptr);
}

void appendHTMLEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '\'':
        out.append("&#39;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&#34;");
        break;
      default:
        out.push_back(c);
    }
  }
}

constexpr std::string_view kMono = "ui-monospace,SFMono-Regular,Menlo,Consolas,monospace";
constexpr std::string_view kSans = "Inter,ui-sans-serif,system-ui,sans-serif";

// One rule of the style sheet; an empty field is left out.
struct StyleRule {
  std::string_view name;
  std::string_view font;  // weight and size; the stack follows
  bool mono;
  std::string_view letterSpacing;
  std::string_view fill;
  std::string_view stroke;
  std::string_view strokeWidth;
  std::string_view other;
};

constexpr StyleRule kStyleRules[] = {
    {"bg", "", false, "", "#071014", "", "", ""},
    {"frame-hi", "", false, "", "url(#vorn-glow)", "#2e625f", "1.5", ""},
    {"eyebrow", "600 15px", true, "2.6px", "#6f8b92", "", "", ""},
    {"title", "700 42px", false, "", "#edf8f7", "", "", ""},
    {"vorn", "600 24px", false, "", "#9ff5e8", "", "", ""},
    {"section", "700 20px", false, ".7px", "#f0fffc", "", "", ""},
    {"node-title", "700 16px", false, ".45px", "#ffffff", "", "", ""},
    {"copy", "400 15px", false, "", "#c7dddd", "", "", ""},
    {"copy-hi", "500 15px", false, "", "#effffc", "", "", ""},
    {"axis-body", "500 18px", true, "", "#d8e9e8", "", "", ""},
    {"axis-body-hi", "600 18px", false, "", "#f4fffd", "", "", ""},
    {"axis-rail", "", false, "", "none", "#3f8d88", "2", ""},
    {"section-surface", "", false, "", "#0a151a", "#17323a", "1.2", ""},
    {"section-surface-green", "", false, "", "#0b1c19", "#24584f", "1.2", ""},
    {"section-surface-blue", "", false, "", "#0b1820", "#244b63", "1.2", ""},
    {"section-surface-purple", "", false, "", "#121426", "#524c83", "1.2", ""},
    {"section-surface-amber", "", false, "", "#1b1710", "#68552c", "1.2", ""},
    {"relationship-pill", "", false, "", "#102126", "#31535a", "1", ""},
    {"micro", "500 13px", true, "", "#78959a", "", "", ""},
    {"node", "", false, "", "#0d1d22", "#24444a", "1.5", ""},
    {"node-authored", "", false, "", "#0d221f", "#2f756b", "", ""},
    {"node-evidence", "", false, "", "#0d1b25", "#315d7a", "", ""},
    {"node-departure", "", false, "", "#23191a", "#8d5558", "", ""},
    {"node-reflex", "", false, "", "#17172b", "#6d63a8", "", ""},
    {"node-move", "", false, "", "#111e2a", "#47759a", "", ""},
    {"node-decay", "", false, "", "#201b14", "#81653a", "", ""},
    {"node-good", "", false, "", "#10251f", "#397a65", "", ""},
    {"node-warn", "", false, "", "#251f13", "#8d7138", "", ""},
    {"node-recovery", "", false, "", "#22191e", "#84556c", "", ""},
    {"axis-section-band", "", false, "", "#0a171c", "#28464d", "1.8", ""},
    {"axis-section-title", "750 24px", false, ".8px", "#f5fffd", "", "", ""},
    {"axis-section-kicker", "650 12px", true, "1.8px", "#79a6a8", "", "", ""},
    {"axis-major-label", "750 18px", false, ".45px", "#ffffff", "", "", ""},
    {"axis-group-label", "650 14px", false, ".35px", "#d9ecea", "", "", ""},
    {"drift-separator", "", false, "", "#ff6b6b", "", "", "font-weight:800"},
    {"axis-detail", "450 14px", true, "", "#aec3c4", "", "", ""},
    {"axis-detail-hi", "550 14px", false, "", "#e8f7f5", "", "", ""},
    {"axis-soft-rule", "", false, "", "", "#244149", "1", ""},
    {"spine", "", false, "", "none", "#66e8d5", "2.4", "marker-end:url(#arrow)"},
    {"path", "", false, "", "none", "#66a9ac", "1.9", ""},
    {"path-dash", "", false, "", "none", "#49656b", "1.4", "stroke-dasharray:7 8"},
    {"arrow", "", false, "", "#8affeb", "", "", ""},
    {"dot", "", false, "", "#8affeb", "", "", ""},
    {"halo", "", false, "", "#25e6c8", "", "", "opacity:.12"},
    {"badge", "", false, "", "#102126", "#29484e", "", ""},
    {"badge-text", "600 12px", true, ".7px", "#91b7b9", "", "", ""},
    {"divider", "", false, "", "", "#19353a", "1", ""},
};

void appendStyleRule(std::string& out, const StyleRule& rule) {
  out.push_back('.');
  out.append(rule.name).push_back('{');
  bool first = true;
  auto declare = [&](std::string_view property, std::string_view value, std::string_view stack = {}) {
    if (value.empty()) return;
    if (!first) out.push_back(';');
    first = false;
    out.append(property).push_back(':');
    out.append(value);
    if (!stack.empty()) out.append(" ").append(stack);
  };
  declare("font", rule.font, rule.mono ? kMono : kSans);
  declare("letter-spacing", rule.letterSpacing);
  declare("fill", rule.fill);
  declare("stroke", rule.stroke);
  declare("stroke-width", rule.strokeWidth);
  if (!rule.other.empty()) {
    if (!first) out.push_back(';');
    out.append(rule.other);
  }
  out.append("}\n");
}

}  // namespace

void appendLifeSVGEscaped(std::string& out, std::string_view text) {
  // One pass over the text, no copy: runs of printable ASCII without markup are appended at
  // once; a control character, an invalid byte or an escaped code point takes the visible
  // escape of appendSafeText; U+FFFE and U+FFFF, no XML characters, are escaped likewise.
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size()) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x80 || byte < 0x20 || byte == 0x7f || byte == '&' || byte == '\'' || byte == '<' ||
          byte == '>' || byte == '"') {
        break;
      }
      ++i;
    }
    out.append(text.substr(start, i - start));
    if (i >= text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7f) {
        appendSafeText(out, text.substr(i, 1));
      } else {
        appendHTMLEscaped(out, text.substr(i, 1));
      }
      ++i;
      continue;
    }
    const base::DecodedRune rune = base::decodeRune(text, i);
    if (!base::isValidRuneAt(text, i, rune)) {
      // Alone, the byte is invalid whatever followed it, so it takes the byte escape.
      appendSafeText(out, text.substr(i, 1));
      ++i;
      continue;
    }
    if (rune.rune == 0xFFFE) {
      out.append("\\ufffe");
    } else if (rune.rune == 0xFFFF) {
      out.append("\\uffff");
    } else {
      // A code point escaped for the terminal is escaped here too; any other is kept.
      appendSafeText(out, text.substr(i, rune.width));
    }
    i += rune.width;
  }
}

std::string lifeSVGEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  appendLifeSVGEscaped(out, text);
  return out;
}

void appendLifeSVGNumber(std::string& out, double value) { appendFixed(out, value, 1); }

void appendLifeSVGWhole(std::string& out, double value) { appendFixed(out, value, 0); }

lifeSVGRenderer::lifeSVGRenderer(const RenderInput* in) : input(in) {
  if (input != nullptr && input->Life != nullptr && input->Life->Synthesis.has_value()) {
    synthesis = &*input->Life->Synthesis;
  }
}

std::string_view lifeSVGHeaderTitle(RenderKind kind) {
  if (kind == RenderKind::Life) return "VORN LIFE SURFACE";
  if (kind == RenderKind::Semantic) return "VORN LIFE · SEMANTIC";
  if (kind == RenderKind::Lifecycle) return "VORN LIFE · LIFECYCLE";
  if (kind == RenderKind::Adaptation) return "VORN LIFE · ADAPTATION";
  if (kind == RenderKind::Relationships) return "VORN LIFE · RELATIONSHIPS";
  return {};
}

std::string_view lifeSVGHeaderSubtitle(RenderKind kind) {
  if (kind == RenderKind::Life) return "One authored execution contract · projected before execution";
  if (kind == RenderKind::Semantic) return "Authored execution meaning · projected before execution";
  if (kind == RenderKind::Lifecycle) return "Continued execution through change · projected before execution";
  if (kind == RenderKind::Adaptation) return "Evidence → departure → bounded response · projected before execution";
  if (kind == RenderKind::Relationships) return "Connected living execution · projected before execution";
  return {};
}

void lifeSVGRenderer::renderHeader() {
  y = 72;
  rect("frame-hi", 88, 72, 1424, 230, 24);
  text("QUORVANE · QVR", "eyebrow", {}, 130, 120);
  text(input != nullptr ? lifeSVGHeaderTitle(input->Kind) : std::string_view(), "title", {}, 130, 174);
  std::string_view label;
  if (input != nullptr && input->Model != nullptr) label = base::trimSpace(input->Model->Vorn.Label);
  text(label.empty() ? std::string("authored Vorn") : lifeSVGShortenToWidth(label, "vorn", lifeSVGRoomFrom(130, 1512)),
       "vorn", {}, 130, 218);
  text(input != nullptr ? lifeSVGHeaderSubtitle(input->Kind) : std::string_view(), "copy-hi", {}, 130, 260);
  badge("PROJECTED · NOT OBSERVED", 1240, 116, 224);
  y += 282;
}

void lifeSVGRenderer::renderDefs() {
  out.append("<defs>\n");
  out.append(
      "<linearGradient id=\"vorn-glow\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
      "<stop offset=\"0\" stop-color=\"#25e6c8\" stop-opacity=\".22\"/>"
      "<stop offset=\"1\" stop-color=\"#7c6cff\" stop-opacity=\".06\"/></linearGradient>\n");
  out.append(
      "<marker id=\"arrow\" markerWidth=\"10\" markerHeight=\"10\" refX=\"8\" refY=\"5\" orient=\"auto\" "
      "markerUnits=\"strokeWidth\"><path d=\"M0,0 L10,5 L0,10 z\" class=\"arrow\"/></marker>\n");
  out.append("<style><![CDATA[\n");
  for (const StyleRule& rule : kStyleRules) appendStyleRule(out, rule);
  out.append("]]></style>\n");
  out.append("</defs>\n");
}

void lifeSVGRenderer::rect(std::string_view cls, double x, double top, double width, double height, double rx) {
  out.append("<rect x=\"");
  appendLifeSVGNumber(out, x);
  out.append("\" y=\"");
  appendLifeSVGNumber(out, top);
  out.append("\" width=\"");
  appendLifeSVGNumber(out, width);
  out.append("\" height=\"");
  appendLifeSVGNumber(out, height);
  out.append("\" rx=\"");
  appendLifeSVGNumber(out, rx);
  out.append("\" class=\"");
  appendLifeSVGEscaped(out, cls);
  out.append("\"/>\n");
}

void lifeSVGRenderer::circle(std::string_view cls, double cx, double cy, double r) {
  out.append("<circle cx=\"");
  appendLifeSVGNumber(out, cx);
  out.append("\" cy=\"");
  appendLifeSVGNumber(out, cy);
  out.append("\" r=\"");
  appendLifeSVGNumber(out, r);
  out.append("\" class=\"");
  appendLifeSVGEscaped(out, cls);
  out.append("\"/>\n");
}

void lifeSVGRenderer::line(std::string_view cls, double x1, double y1, double x2, double y2) {
  out.append("<line x1=\"");
  appendLifeSVGNumber(out, x1);
  out.append("\" y1=\"");
  appendLifeSVGNumber(out, y1);
  out.append("\" x2=\"");
  appendLifeSVGNumber(out, x2);
  out.append("\" y2=\"");
  appendLifeSVGNumber(out, y2);
  out.append("\" class=\"");
  appendLifeSVGEscaped(out, cls);
  out.append("\"/>\n");
}

void lifeSVGRenderer::path(std::string_view d, std::string_view cls) {
  out.append("<path d=\"");
  appendLifeSVGEscaped(out, d);
  out.append("\" class=\"");
  appendLifeSVGEscaped(out, cls);
  out.append("\"/>\n");
}

void lifeSVGRenderer::text(std::string_view label, std::string_view cls, std::string_view extra, double x, double top) {
  const std::string_view trimmed = base::trimSpace(label);
  if (trimmed.empty()) return;
  out.append("<text x=\"");
  appendLifeSVGNumber(out, x);
  out.append("\" y=\"");
  appendLifeSVGNumber(out, top);
  out.append("\" class=\"");
  appendLifeSVGEscaped(out, cls);
  out.push_back('"');
  if (!base::trimSpace(extra).empty()) out.append(" ").append(extra);
  out.push_back('>');
  appendLifeSVGEscaped(out, trimmed);
  out.append("</text>\n");
}

void lifeSVGRenderer::textPreserve(std::string_view label, std::string_view cls, double x, double top) {
  if (base::trimSpace(label).empty()) return;
  out.append("<text x=\"");
  appendLifeSVGNumber(out, x);
  out.append("\" y=\"");
  appendLifeSVGNumber(out, top);
  out.append("\" class=\"");
  appendLifeSVGEscaped(out, cls);
  out.append("\" xml:space=\"preserve\">");
  appendLifeSVGEscaped(out, label);
  out.append("</text>\n");
}

void lifeSVGRenderer::badge(std::string_view label, double x, double top, double width) {
  rect("badge", x, top, width, 32, 16);
  text(label, "badge-text", kLifeSVGCentred, x + width * 0.5, top + 21);
}

void lifeSVGRenderer::node(std::string_view cls, double x, double top, double width, double height, double radius,
                           std::string_view title, double titleX, double titleY) {
  rect(cls, x, top, width, height, radius);
  text(title, "node-title", kLifeSVGCentred, titleX, titleY);
}

namespace {

// Advance widths in units of 1/2048 em of DejaVu Sans and DejaVu Sans Bold, the widest faces a
// drawing's sans stack falls back to, for the printable ASCII characters from the space to "~".
constexpr uint16_t kSansAdvance[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,  1303, 1303, 1303,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294,
    1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403,
    1251, 1403, 799,  690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186,
    569,  1995, 1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716,
};
constexpr uint16_t kSansBoldAdvance[95] = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716,
};
constexpr double kUnitsPerEm = 2048;
// Every glyph of DejaVu Sans Mono, either face, the symbols below included.
constexpr uint16_t kMonoAdvance = 1233;

// The symbols the drawings and the texts they read use, in DejaVu Sans and its bold face.
struct SymbolAdvance {
  char32_t rune;
  uint16_t regular;
  uint16_t bold;
};
constexpr SymbolAdvance kSymbolAdvances[] = {
    {U'·', 651, 778},   {U'•', 1208, 1309}, {U'…', 2048, 2048}, {U'—', 2048, 2048}, {U'–', 1024, 1024},
    {U'→', 1716, 1716}, {U'←', 1716, 1716}, {U'↑', 1716, 1716}, {U'↓', 1716, 1716}, {U'↺', 1716, 1716},
    {U'≥', 1716, 1716}, {U'≤', 1716, 1716}, {U'×', 1716, 1716}, {U'♦', 1836, 1836},
};
// Any other character: as wide as nearly all of DejaVu's (an em, a tenth more in bold), and an
// East Asian wide character or emoji as its fallback font draws it, wider than an em.
constexpr uint16_t kOtherAdvance = 2048;
constexpr uint16_t kOtherBoldAdvance = 2253;
constexpr uint16_t kWideAdvance = 2560;

bool isWideRune(char32_t r) {
  return (r >= 0x1100 && r <= 0x115F) || (r >= 0x2E80 && r <= 0x303E) || (r >= 0x3041 && r <= 0x33FF) ||
         (r >= 0x3400 && r <= 0x4DBF) || (r >= 0x4E00 && r <= 0x9FFF) || (r >= 0xA000 && r <= 0xA4CF) ||
         (r >= 0xAC00 && r <= 0xD7A3) || (r >= 0xF900 && r <= 0xFAFF) || (r >= 0xFE30 && r <= 0xFE4F) ||
         (r >= 0xFF00 && r <= 0xFF60) || (r >= 0xFFE0 && r <= 0xFFE6) || (r >= 0x1F300 && r <= 0x1F64F) ||
         (r >= 0x1F900 && r <= 0x1F9FF) || (r >= 0x20000 && r <= 0x3FFFD);
}

// The font of a text class, as far as its width goes.
struct TextFont {
  bool mono = false;
  bool bold = false;
  double size = 15;
  double spacing = 0;
};

// The number a style value starts with ("600", "15px", ".7px"); 0 when it starts with none.
double leadingNumber(std::string_view value) {
  double number = 0;
  std::string digits;
  if (!value.empty() && value.front() == '.') digits.push_back('0');
  digits.append(value);
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return number;
}

TextFont fontOf(std::string_view cls) {
  for (const StyleRule& rule : kStyleRules) {
    if (rule.name != cls || rule.font.empty()) continue;
    TextFont font;
    const size_t space = rule.font.find(' ');
    // A weight above 500 takes the bold face: the stack has no face between book and bold.
    font.bold = leadingNumber(rule.font.substr(0, space)) > 500;
    font.size = leadingNumber(rule.font.substr(space + 1));
    font.mono = rule.mono;
    font.spacing = leadingNumber(rule.letterSpacing);
    return font;
  }
  assert(false && "a text is measured in a class the style sheet gives no font");
  return TextFont{};
}

uint16_t advanceOf(char32_t rune, const TextFont& font) {
  if (rune >= 0x20 && rune < 0x7f) {
    if (font.mono) return kMonoAdvance;
    return (font.bold ? kSansBoldAdvance : kSansAdvance)[rune - 0x20];
  }
  if (isWideRune(rune)) return kWideAdvance;
  for (const SymbolAdvance& symbol : kSymbolAdvances) {
    if (symbol.rune == rune) return font.mono ? kMonoAdvance : (font.bold ? symbol.bold : symbol.regular);
  }
  return font.bold ? kOtherBoldAdvance : kOtherAdvance;
}

// The width of the code point (or invalid byte) at `pos` as the text primitive draws it, and
// its length in bytes: a character written as a visible escape counts as its escape.
double runeWidth(std::string_view text, size_t pos, const TextFont& font, size_t* bytes) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte >= 0x20 && byte < 0x7f) {
    *bytes = 1;
    return advanceOf(byte, font) / kUnitsPerEm * font.size + font.spacing;
  }
  const base::DecodedRune rune = base::decodeRune(text, pos);
  const bool valid = base::isValidRuneAt(text, pos, rune);
  *bytes = valid && rune.width > 0 ? rune.width : 1;
  std::string drawn;
  appendLifeSVGEscaped(drawn, text.substr(pos, *bytes));
  double width = 0;
  if (valid && drawn == text.substr(pos, *bytes)) {
    width = advanceOf(rune.rune, font) / kUnitsPerEm * font.size + font.spacing;
  } else {
    // An escape is plain ASCII.
    for (char c : drawn)
      width += advanceOf(static_cast<unsigned char>(c), font) / kUnitsPerEm * font.size + font.spacing;
  }
  return width;
}

double textWidth(std::string_view text, const TextFont& font) {
  double width = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t bytes = 1;
    width += runeWidth(text, pos, font, &bytes);
    pos += bytes;
  }
  return width;
}

// The bytes of the longest head of `text` no wider than `room`.
size_t headThatFits(std::string_view text, const TextFont& font, double room) {
  double used = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t bytes = 1;
    const double width = runeWidth(text, pos, font, &bytes);
    if (used + width > room) break;
    used += width;
    pos += bytes;
  }
  return pos;
}

// The bytes of the first code point of `text` (one for an invalid byte).
size_t firstRuneBytes(std::string_view text) {
  const base::DecodedRune rune = base::decodeRune(text, 0);
  return base::isValidRuneAt(text, 0, rune) && rune.width > 0 ? rune.width : 1;
}

// `text` with its trailing white space removed and "…" appended, shortened so that the whole
// stays within `room`; its leading spaces are kept.
std::string markedHead(std::string_view text, const TextFont& font, double room) {
  const double mark = textWidth(kLifeSVGEllipsis, font);
  std::string out(text.substr(0, headThatFits(text, font, room - mark)));
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  out.append(kLifeSVGEllipsis);
  return out;
}

// A broken word's head is only placed after other words when it keeps at least this many
// characters; a shorter one starts the next line instead.
constexpr size_t kShortestHead = 3;

bool isWordSeparator(char c) { return c == '-' || c == '_' || c == '/' || c == '.' || c == ':'; }

// Where a word that fits up to `head` bytes breaks at the start of a line: just after the last of
// its own separators in the second half of that head, so an identifier breaks between its parts;
// at `head` when there is none.
size_t breakAt(std::string_view word, size_t head) {
  for (size_t i = head; i > head / 2; --i) {
    if (isWordSeparator(word[i - 1])) return i;
  }
  return head;
}

// Where a word that fits up to `head` bytes breaks after other words on a line: just after the
// last of its separators; nowhere (0) when it has none there, as a part cut in two after other
// words reads worse than the word started on the next line.
size_t breakAfterWords(std::string_view word, size_t head) {
  for (size_t i = head; i > 0; --i) {
    if (isWordSeparator(word[i - 1])) return i;
  }
  return 0;
}

}  // namespace

double lifeSVGTextWidth(std::string_view text, std::string_view cls) { return textWidth(text, fontOf(cls)); }

std::string lifeSVGShortenToWidth(std::string_view text, std::string_view cls, double width) {
  const std::string_view trimmed = base::trimSpace(text);
  const TextFont font = fontOf(cls);
  if (textWidth(trimmed, font) <= width) return std::string(trimmed);
  return markedHead(trimmed, font, width);
}

std::vector<std::string> lifeSVGFillLines(const std::vector<std::string_view>& words, const lifeSVGLine& first,
                                          const lifeSVGLine& rest, double separator) {
  // What a line is measured with; `rest`'s values are taken once, as most lines are its.
  struct Measure {
    const lifeSVGLine* line;
    TextFont font;
    double prefix;
    double space;
    double mark;
  };
  auto measureOf = [separator](const lifeSVGLine& line) {
    const TextFont font = fontOf(line.Class);
    return Measure{&line, font, textWidth(line.Prefix, font), separator >= 0 ? separator : textWidth(" ", font),
                   textWidth(kLifeSVGEllipsis, font)};
  };
  const Measure restMeasure = measureOf(rest);
  Measure measure = measureOf(first);
  std::vector<std::string> lines;
  std::string current(first.Prefix);
  size_t characters = base::runeCount(first.Prefix);
  double width = measure.prefix;
  bool holds = false;
  auto append = [&](std::string_view piece, double pieceWidth) {
    if (holds) {
      current.push_back(' ');
      ++characters;
      width += measure.space;
    }
    current.append(piece);
    characters += base::runeCount(piece);
    width += pieceWidth;
    holds = true;
  };
  auto close = [&] {
    lines.push_back(std::move(current));
    measure = restMeasure;
    current.assign(rest.Prefix);
    characters = base::runeCount(rest.Prefix);
    width = measure.prefix;
    holds = false;
  };
  // Whether the word fits an empty line of `rest`; it reads no further than such a line holds,
  // so breaking a long word costs its length once, not once a line.
  auto fitsAlone = [&](std::string_view word) {
    return headThatFits(word, restMeasure.font, rest.Width - restMeasure.prefix) == word.size();
  };
  for (std::string_view word : words) {
    if (word.empty()) continue;
    const double wordWidth = textWidth(word, measure.font);
    const bool fits = holds ? characters + 1 + base::runeCount(word) <= measure.line->Characters &&
                                  width + measure.space + wordWidth <= measure.line->Width
                            : width + wordWidth <= measure.line->Width;
    if (fits) {
      append(word, wordWidth);
      continue;
    }
    if (holds && fitsAlone(word)) {
      close();
      append(word, textWidth(word, measure.font));
      continue;
    }
    // No line holds the word: it is broken at the width of each line it meets.
    while (true) {
      const double room = measure.line->Width - width - (holds ? measure.space : 0) - measure.mark;
      const size_t fit = headThatFits(word, measure.font, room);
      size_t head = holds ? breakAfterWords(word, fit) : breakAt(word, fit);
      if (holds && base::runeCount(word.substr(0, head)) < kShortestHead) head = 0;
      // An empty line takes at least one character, so the word always moves on.
      if (!holds && head == 0) head = firstRuneBytes(word);
      if (head > 0) {
        std::string piece(word.substr(0, head));
        piece.append(kLifeSVGEllipsis);
        append(piece, textWidth(piece, measure.font));
        word.remove_prefix(head);
      }
      close();
      if (fitsAlone(word)) {
        append(word, textWidth(word, measure.font));
        break;
      }
    }
  }
  if (holds) lines.push_back(std::move(current));
  return lines;
}

std::vector<std::string> lifeSVGWrapWords(std::string_view text, const lifeSVGLine& first, const lifeSVGLine& rest) {
  if (base::trimSpace(text).empty()) return {};
  if (base::runeCount(text) <= first.Characters && lifeSVGTextWidth(text, first.Class) <= first.Width) {
    return {std::string(text)};
  }
  // Only the plain space breaks a line: every other white space or control character stays
  // inside its word, where the text primitive shows it as a visible escape.
  return lifeSVGFillLines(base::split(text, " "), first, rest);
}

size_t lifeSVGCharactersThatFit(double width, double inset) {
  const double fit = std::floor((width - inset) / kLifeSVGCharacterWidth);
  return fit < 1 ? 1 : static_cast<size_t>(fit);
}

std::vector<std::string> lifeSVGKeepLines(std::vector<std::string> lines, size_t count, std::string_view cls,
                                          double width) {
  if (lines.size() <= count) return lines;
  lines.resize(count);
  if (count == 0) return lines;
  std::string& last = lines.back();
  if (!base::endsWith(last, kLifeSVGEllipsis)) last = markedHead(last, fontOf(cls), width);
  return lines;
}

namespace {

// A panel's copy keeps 26 units clear on either side.
constexpr double kPanelInset = 52;
// A continuation of a panel line starts under the text after the bullet "• ".
constexpr size_t kPanelHang = 2;
constexpr double kPanelHangWidth = 14;

// Wrapped as drawn: a control character takes the room of its visible escape (the escape is
// plain text, so the text primitive writes it unchanged).
std::vector<std::string> panelLinePieces(std::string_view trimmed, double width) {
  std::string bullet("• ");
  appendSafeText(bullet, trimmed);
  const size_t characters = lifeSVGCharactersThatFit(width, kPanelInset);
  const lifeSVGLine first{"copy", characters, lifeSVGRoomFrom(kPanelInset / 2, width)};
  const lifeSVGLine rest{"copy", characters > kPanelHang ? characters - kPanelHang : 1,
                         lifeSVGRoomFrom(kPanelInset / 2 + kPanelHangWidth, width)};
  return lifeSVGWrapWords(bullet, first, rest);
}

}  // namespace

size_t lifeSVGPanelSlots(const std::vector<std::string>& lines, double width) {
  size_t slots = 0;
  for (const std::string& line : lines) {
    const std::string_view trimmed = base::trimSpace(line);
    slots += trimmed.empty() ? 1 : panelLinePieces(trimmed, width).size();
  }
  return slots;
}

void lifeSVGRenderer::renderSectionBridge() {
  const double c = y + 4;
  circle("dot", 800, c, 5);
  line("spine", 800, c + 8, 800, c + 50);
  y += 68;
}

void lifeSVGRenderer::sectionTitle(std::string_view title, std::string_view subtitle) {
  text(title, "section", {}, 88, y + 24);
  const lifeSVGLine measure{"copy", lifeSVGCharactersThatFit(kLifeSVGContentWidth, 0), kLifeSVGContentWidth};
  const std::vector<std::string> lines = lifeSVGWrapWords(subtitle, measure, measure);
  for (size_t k = 0; k < lines.size(); ++k) text(lines[k], "copy", {}, 88, y + 52 + 22 * static_cast<double>(k));
  const double extra = 22 * static_cast<double>(lines.size() > 1 ? lines.size() - 1 : 0);
  line("divider", 88, y + 72 + extra, 1512, y + 72 + extra);
  y += 102 + extra;
}

void lifeSVGRenderer::axisSectionTitle(std::string_view title, std::string_view kicker) {
  const double c = y;
  rect("axis-section-band", 88, c, 1424, 78, 18);
  if (!base::trimSpace(kicker).empty()) {
    text(kicker, "axis-section-kicker", {}, 116, c + 24);
    text(title, "axis-section-title", {}, 116, c + 50);
  } else {
    text(title, "axis-section-title", {}, 116, c + 47);
  }
  line("axis-soft-rule", 116, c + 66, 1484, c + 66);
  y += 108;
}

void lifeSVGRenderer::renderSVGPanel(std::string_view title, const std::vector<std::string>& lines,
                                     std::string_view tone, double x, double top, double width, double height) {
  rect(lifeSVGNodeClass(tone), x, top, width, height, 18);
  text(title, "node-title", {}, x + 26, top + 39);
  double slot = 0;
  for (const std::string& line : lines) {
    const std::string_view trimmed = base::trimSpace(line);
    if (trimmed.empty()) {
      ++slot;
      continue;
    }
    const std::vector<std::string> pieces = panelLinePieces(trimmed, width);
    for (size_t k = 0; k < pieces.size(); ++k, ++slot) {
      text(pieces[k], "copy", {}, k == 0 ? x + 26 : x + 26 + kPanelHangWidth, top + 76 + 28 * slot);
    }
  }
}

}  // namespace vorn::presentation
