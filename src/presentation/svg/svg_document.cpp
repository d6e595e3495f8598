#include "presentation/svg/svg_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.h"
#include "presentation/life/life_composition.h"
#include "presentation/text_safety.h"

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
  text(label.empty() ? std::string_view("authored Vorn") : label, "vorn", {}, 130, 218);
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

// The bytes of the first `count` code points of `text`.
size_t prefixBytes(std::string_view text, size_t count) {
  size_t cut = 0;
  for (size_t taken = 0; taken < count && cut < text.size(); ++taken) {
    const base::DecodedRune rune = base::decodeRune(text, cut);
    cut += rune.width > 0 ? rune.width : 1;
  }
  return cut;
}

}  // namespace

std::vector<std::string> lifeSVGWrapWords(std::string_view text, size_t width, size_t hang) {
  width = std::max<size_t>(width, 1);
  if (base::trimSpace(text).empty()) return {};
  if (base::runeCount(text) <= width) return {std::string(text)};
  const size_t rest = width > hang ? width - hang : 1;
  std::vector<std::string> lines;
  std::string current;
  size_t currentLength = 0;
  size_t limit = width;
  auto close = [&] {
    lines.push_back(std::move(current));
    current.clear();
    currentLength = 0;
    limit = rest;
  };
  // Only the plain space breaks a line: every other white space or control character stays
  // inside its word, where the text primitive shows it as a visible escape.
  for (std::string_view word : base::split(text, " ")) {
    if (word.empty()) continue;
    size_t wordLength = base::runeCount(word);
    if (currentLength > 0 && currentLength + 1 + wordLength > limit) {
      // A word no line can hold fills what is left of this one before it is cut.
      if (wordLength > rest && currentLength + 1 < limit) {
        const size_t room = limit - currentLength - 1;
        const size_t cut = prefixBytes(word, room);
        current.push_back(' ');
        current.append(word.substr(0, cut));
        word.remove_prefix(cut);
        wordLength -= room;
      }
      close();
    }
    while (wordLength > limit) {
      const size_t cut = prefixBytes(word, limit);
      current.assign(word.substr(0, cut));
      word.remove_prefix(cut);
      wordLength -= limit;
      close();
    }
    if (wordLength == 0) continue;
    if (currentLength > 0) {
      current.push_back(' ');
      ++currentLength;
    }
    current.append(word);
    currentLength += wordLength;
  }
  if (currentLength > 0) lines.push_back(std::move(current));
  return lines;
}

size_t lifeSVGCharactersThatFit(double width, double inset) {
  const double fit = std::floor((width - inset) / kLifeSVGCharacterWidth);
  return fit < 1 ? 1 : static_cast<size_t>(fit);
}

std::string lifeSVGShortenToFit(std::string_view text, size_t characters) {
  const std::string_view trimmed = base::trimSpace(text);
  if (base::runeCount(trimmed) <= characters) return std::string(trimmed);
  const size_t cut = prefixBytes(trimmed, characters > 0 ? characters - 1 : 0);
  std::string shortened(base::trimSpace(trimmed.substr(0, cut)));
  shortened.append("…");
  return shortened;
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
  return lifeSVGWrapWords(bullet, lifeSVGCharactersThatFit(width, kPanelInset), kPanelHang);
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
  const std::vector<std::string> lines =
      lifeSVGWrapWords(subtitle, lifeSVGCharactersThatFit(kLifeSVGContentWidth, 0), 0);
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
