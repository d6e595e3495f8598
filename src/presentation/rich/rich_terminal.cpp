#include "presentation/rich/rich_terminal.h"

#include <algorithm>

#include "base/text.h"
#include "presentation/rich/rich_cascade.h"
#include "presentation/rich/rich_life.h"

namespace vorn::presentation {

namespace {

constexpr int kDefaultWidth = 78;
constexpr int kMinimumWidth = 64;
constexpr int kMaximumWidth = 104;

int fixWidth(int width) {
  if (width <= 0) width = kDefaultWidth;
  return std::clamp(width, kMinimumWidth, kMaximumWidth);
}

void appendHex(std::string& out, std::string_view prefix, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append(prefix);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
}

void renderSection(std::string& out, const rtSection& section, int width, std::string_view label) {
  const std::string& name = section.name;
  const std::vector<std::string>& lines = section.lines;
  if (name == "LIVING EXECUTION") {
    rtRenderCalm(out, name, lines, width, rtCyan);
  } else if (name == "VORN LIFE AT A GLANCE") {
    rtRenderGlance(out, name, lines, width);
  } else if (name == "WHAT THIS VORN PRESERVES") {
    rtRenderPreservation(out, name, lines, width);
  } else if (name == "WHERE THE CONTRACT LIVES") {
    rtRenderContractLives(out, name, lines, width);
  } else if (name == "HOW THE VORN KNOWS") {
    rtRenderAwareness(out, name, lines, width);
  } else if (name == "HOW THE VORN RESPONDS") {
    rtRenderResponse(out, name, lines, width);
  } else if (name == "CHANGE WITHOUT LOSING THE VORN") {
    rtRenderTransition(out, name, lines, width);
  } else if (name == "BOUNDED AUTONOMY") {
    rtRenderBounds(out, name, lines, width);
  } else if (name == "CONTINUED VORN LIFE") {
    rtRenderContinuation(out, name, lines, width, label);
  } else {
    rtRenderGenericSection(out, name, lines, width);
  }
}

}  // namespace

std::string rtEscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // The longest run of printable ASCII and line feeds at once: nearly all of the text.
    const size_t start = i;
    while (i < text.size()) {
      const auto plain = static_cast<unsigned char>(text[i]);
      if (plain >= 0x7F || (plain < 0x20 && plain != '\n' && plain != '\t')) break;
      ++i;
    }
    out.append(text.substr(start, i - start));
    if (i >= text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      bool keep = byte >= 0x20 || byte == '\t' || byte == '\n' ||
                  (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
      if (byte == 0x7F) keep = false;
      if (keep) {
        out.push_back(text[i]);
      } else {
        appendHex(out, "\\x", byte, 2);
      }
      ++i;
      continue;
    }
    base::DecodedRune r = base::decodeRune(text, i);
    if (!base::isValidRuneAt(text, i, r)) {
      // A stray byte could be read as an 8-bit control by some terminals.
      appendHex(out, "\\x", byte, 2);
    } else if (r.rune <= 0x9F) {
      appendHex(out, "\\u", static_cast<unsigned>(r.rune), 4);
    } else {
      out.append(text.substr(i, r.width));
    }
    i += r.width;
  }
  return out;
}

rtParsed rtParse(std::string_view text) {
  // Only a text with a CR LF needs a copy to read its lines.
  std::string normal;
  if (text.find("\r\n") != std::string_view::npos) {
    normal = base::replaceAll(text, "\r\n", "\n");
    text = normal;
  }
  std::vector<std::string_view> lines = base::split(text, "\n");
  rtParsed parsed;
  if (!lines.empty()) parsed.title = std::string(base::trimSpace(lines[0]));
  if (lines.size() > 1) parsed.label = std::string(base::trimSpace(lines[1]));
  for (size_t i = 2; i < lines.size(); ++i) {
    if (rtMajorHeading(lines[i])) {
      parsed.sections.push_back(rtSection{std::string(base::trimSpace(lines[i])), {}});
    } else if (!parsed.sections.empty()) {
      parsed.sections.back().lines.emplace_back(lines[i]);
    }
  }
  return parsed;
}

void rtRenderIdentity(std::string& out, std::string_view title, std::string_view label, int width) {
  int inner = width - 2;
  size_t rule = inner > 0 ? static_cast<size_t>(inner) : 0;
  out.append(rtCyan).append("┏");
  rtAppendRepeat(out, "━", rule);
  out.append("┓").append(rtReset).append("\n");

  std::string row(rtBold);
  row.append(rtCyan).append(rtSpaced(title)).append(rtReset);
  rtFrameLine(out, row, inner, true);
  rtFrameLine(out, "", inner, false);
  row.assign(rtBold).append(rtWhite).append(label).append(rtReset);
  rtFrameLine(out, row, inner, true);
  row.assign(rtCyan).append("PROJECTED VORN LIFE").append(rtReset).append(rtMuted);
  row.append("  •  authored execution remains the anchor").append(rtReset);
  rtFrameLine(out, row, inner, true);

  out.append(rtCyan).append("┗");
  rtAppendRepeat(out, "━", rule);
  out.append("┛").append(rtReset).append("\n");
}

void rtRenderCalm(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                  int width, std::string_view colour) {
  rtSectionHeader(out, name, width, colour);
  for (const std::string& line : rtSectionBody(lines)) {
    std::string_view text = base::trimSpace(line);
    if (text.empty()) {
      out.append("\n");
    } else if (rtFlowOnly(text)) {
      rtAppendStyledFlow(out, line).append("\n");
    } else {
      rtAppendStyledLine(out, line).append("\n");
    }
  }
}

std::string RenderRichTerminal(std::string_view text, bool passThrough, int width) {
  if (passThrough || base::trimSpace(text).empty()) return std::string(text);
  // Contract values travel inside the accepted text; none of their bytes may reach the
  // terminal as a control.
  std::string safe = rtEscapeControls(text);
  rtParsed parsed = rtParse(safe);
  if (parsed.sections.empty()) return rtStyleFallback(safe);

  width = fixWidth(width);
  std::string out;
  out.reserve(safe.size() * 3 + 8192);
  rtRenderIdentity(out, parsed.title, parsed.label, width);
  for (size_t i = 0; i < parsed.sections.size(); ++i) {
    renderSection(out, parsed.sections[i], width, parsed.label);
    if (i + 1 < parsed.sections.size()) rtRenderLifeSpine(out, width);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  out.push_back('\n');
  return out;
}

}  // namespace vorn::presentation
