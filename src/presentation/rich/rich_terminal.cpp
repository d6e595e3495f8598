/*
 * Turns accepted plain text into styled terminal output. The text is escaped, parsed into a title,
 * a label and headed sections, and then written into one string as a frame followed by the
 * sections, with a spine between neighbours. Pass-through or blank text returns before any of
 * this, and text without a heading goes to a plain styling fallback. The exact heading text picks
 * the renderer of a section.
 */
#include "presentation/rich/rich_terminal.h"

#include <algorithm>

#include "base/safe_text.h"
#include "base/text.h"
#include "presentation/rich/rich_cascade.h"
#include "presentation/rich/rich_life.h"

namespace vorn::presentation {

namespace {

constexpr int kDefaultWidth = 78;
constexpr int kMinimumWidth = 64;
constexpr int kMaximumWidth = 104;

// The default must be put in before the clamp: -5 gives 78, while clamping it first would give 64.
// Other values are limited, so 10 gives 64 and 200 gives 104.
int fixWidth(int width) {
  if (width <= 0) width = kDefaultWidth;
  return std::clamp(width, kMinimumWidth, kMaximumWidth);
}

// Headings are compared byte for byte, so "LIVING  EXECUTION" with two spaces goes to the generic
// renderer.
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

rtParsed rtParse(std::string_view text) {
  // Only a text with a CR LF needs a copy to read its lines.
  std::string normal;
  // The copy is held outside this block because `text`, and the views split from it, point into it
  // until the return.
  if (text.find("\r\n") != std::string_view::npos) {
    normal = base::replaceAll(text, "\r\n", "\n");
    text = normal;
  }
  std::vector<std::string_view> lines = base::split(text, "\n");
  rtParsed parsed;
  if (!lines.empty()) parsed.title = std::string(base::trimSpace(lines[0]));
  if (lines.size() > 1) parsed.label = std::string(base::trimSpace(lines[1]));
  // Starting at 2 keeps the title and label from being read as headings. Lines before the first
  // heading have no section to go to and are dropped.
  for (size_t i = 2; i < lines.size(); ++i) {
    if (rtMajorHeading(lines[i])) {
      parsed.sections.push_back(rtSection{std::string(base::trimSpace(lines[i])), {}});
    } else if (!parsed.sections.empty()) {
      // Body lines keep their indentation, unlike headings. A final line end leaves an empty last
      // line here.
      parsed.sections.back().lines.emplace_back(lines[i]);
    }
  }
  return parsed;
}

void rtRenderIdentity(std::string& out, std::string_view title, std::string_view label, int width) {
  // The corners take two columns, so width 78 gives a rule of 76. A negative result becomes 0, as
  // the cast would make it huge.
  int inner = width - 2;
  size_t rule = inner > 0 ? static_cast<size_t>(inner) : 0;
  out.append(rtCyan).append("┏");
  rtAppendRepeat(out, "━", rule);
  out.append("┓").append(rtReset).append("\n");

  std::string row(rtBold);
  row.append(rtCyan).append(rtSpaced(title)).append(rtReset);
  rtFrameLine(out, row, inner, true);
  rtFrameLine(out, "", inner, false);
  // An empty label still gets its row, which keeps the frame at six lines.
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
  std::string safe = base::safeText(text, base::LineBreaks::Kept);
  // Parsing needs the line breaks that the escaping step was told to keep.
  rtParsed parsed = rtParse(safe);
  if (parsed.sections.empty()) return rtStyleFallback(safe);

  width = fixWidth(width);
  std::string out;
  out.reserve(safe.size() * 3 + 8192);
  rtRenderIdentity(out, parsed.title, parsed.label, width);
  for (size_t i = 0; i < parsed.sections.size(); ++i) {
    renderSection(out, parsed.sections[i], width, parsed.label);
    // The spine stands between sections, so three sections get two.
    if (i + 1 < parsed.sections.size()) rtRenderLifeSpine(out, width);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  out.push_back('\n');
  return out;
}

}  // namespace vorn::presentation
