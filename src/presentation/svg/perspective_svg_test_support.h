#ifndef VORN_PRESENTATION_SVG_PERSPECTIVE_SVG_TEST_SUPPORT_H_
#define VORN_PRESENTATION_SVG_PERSPECTIVE_SVG_TEST_SUPPORT_H_

// The elements the drawing primitives write, for the perspective drawing tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/svg/svg_document.h"

namespace vorn::presentation::svgtest {

/// The rect element the primitive writes for these values.
inline std::string rectAt(double x, double y, double w, double h, double rx, std::string_view cls) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer,
                "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" class=\"", x, y, w, h, rx);
  return std::string(buffer) + std::string(cls) + "\"/>\n";
}

/// The line element the primitive writes for these values.
inline std::string lineAt(std::string_view cls, double x1, double y1, double x2, double y2) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"", x1, y1,
                x2, y2);
  return std::string(buffer) + std::string(cls) + "\"/>\n";
}

/// The text element the primitive writes for an already escaped label, centred or left-aligned.
inline std::string textAt(double x, double y, std::string_view cls, std::string_view label, bool centred) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "<text x=\"%.1f\" y=\"%.1f\" class=\"", x, y);
  return std::string(buffer) + std::string(cls) + "\"" + (centred ? " text-anchor=\"middle\"" : "") + ">" +
         std::string(label) + "</text>\n";
}

/// How often `needle` occurs in `haystack`.
inline size_t countOf(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

/// The lines of a text, without their line ends.
inline std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

/// A rect read back from the element the primitive writes.
struct DrawnRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::string cls;
};

/// The rects of a drawing, in document order.
inline std::vector<DrawnRect> drawnRects(std::string_view svg) {
  std::vector<DrawnRect> rects;
  for (const std::string& line : splitLines(svg)) {
    DrawnRect r;
    char cls[100] = {};
    double rx = 0;
    if (std::sscanf(line.c_str(), "<rect x=\"%lf\" y=\"%lf\" width=\"%lf\" height=\"%lf\" rx=\"%lf\" class=\"%99[^\"]",
                    &r.x, &r.y, &r.width, &r.height, &rx, cls) == 6) {
      r.cls = cls;
      rects.push_back(r);
    }
  }
  return rects;
}

/// The labels of the texts of class `textClass` whose anchor does not lie in a rect of class
/// `rectClass` with at least `below` units of it below the anchor: a line drawn below the card
/// it belongs to, or too close to its edge for its descenders.
inline std::vector<std::string> textsOutside(std::string_view svg, std::string_view textClass,
                                             std::string_view rectClass, double below) {
  const std::vector<DrawnRect> rects = drawnRects(svg);
  std::vector<std::string> outside;
  for (const std::string& line : splitLines(svg)) {
    double x = 0;
    double y = 0;
    char cls[100] = {};
    if (std::sscanf(line.c_str(), "<text x=\"%lf\" y=\"%lf\" class=\"%99[^\"]", &x, &y, cls) != 3) continue;
    if (textClass != cls) continue;
    bool inside = false;
    for (const DrawnRect& r : rects) {
      if (r.cls == rectClass && x >= r.x && x <= r.x + r.width && y >= r.y && y + below <= r.y + r.height) {
        inside = true;
      }
    }
    if (!inside) outside.push_back(line);
  }
  return outside;
}

/// One text element of a drawing: where it stands, its class and what it reads, spans joined.
struct DrawnText {
  double x = 0;
  double y = 0;
  std::string cls;
  std::string text;
};

/// The number an attribute of an element's head holds; -1 when the head has none.
inline double numberAttribute(std::string_view head, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const size_t at = head.find(key);
  return at == std::string_view::npos ? -1 : std::stod(std::string(head.substr(at + key.size())));
}

/// Every text element of the drawing in document order, its content unescaped.
inline std::vector<DrawnText> allDrawnTexts(std::string_view svg) {
  std::vector<DrawnText> texts;
  for (size_t at = svg.find("<text "); at != std::string_view::npos; at = svg.find("<text ", at + 1)) {
    const size_t open = svg.find('>', at);
    const size_t close = svg.find("</text>", open);
    const std::string_view head = svg.substr(at, open - at);
    DrawnText t;
    t.x = numberAttribute(head, "x");
    t.y = numberAttribute(head, "y");
    const size_t cls = head.find(" class=\"") + 8;
    t.cls = std::string(head.substr(cls, head.find('"', cls) - cls));
    bool inTag = false;
    for (char ch : svg.substr(open + 1, close - open - 1)) {
      if (ch == '<') inTag = true;
      if (!inTag) t.text.push_back(ch);
      if (ch == '>') inTag = false;
    }
    for (const auto& [escaped, plain] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
      for (size_t e = t.text.find(escaped); e != std::string::npos; e = t.text.find(escaped, e + 1)) {
        t.text.replace(e, escaped.size(), plain);
      }
    }
    texts.push_back(std::move(t));
  }
  return texts;
}

}  // namespace vorn::presentation::svgtest

#endif  // VORN_PRESENTATION_SVG_PERSPECTIVE_SVG_TEST_SUPPORT_H_
