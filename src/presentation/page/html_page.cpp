/*
 * Builds a scrolling HTML document with a drawing at its centre by appending pieces to one string,
 * from the doctype to the closing tag. RenderLifeHTML looks up two display texts for the input's
 * kind, then alternates fixed markup with those texts and has the drawing written in between. The
 * style sheet, markup and script are tied together by class names and ids alone, so a renamed one
 * has to change in all of them. A null input or a failed drawing yields an error and no page.
 */
#include "presentation/page/html_page.h"

#include "base/format.h"
#include "base/text.h"
#include "presentation/page/page_head.h"
#include "presentation/svg/life_svg.h"
#include "presentation/svg/svg_document.h"

namespace vorn::presentation {

namespace {

// The entrance animations use the fill mode both, so their elements stay transparent through the
// start delay; the reduced-motion block therefore zeroes the delay as well as shortening the
// duration. The shell repeats the 1760px of --content-width as a literal, so both must change
// together to keep the chrome aligned with the stage. The script toggles qvr-focus on the body and
// is-visible on the round top button; the rules here give those classes their effect.
constexpr std::string_view kStyle = R"CSS(    :root {
      color-scheme: dark;
      --page-bg: #060a12;
      --page-bg-deep: #04070d;
      --chrome-bg: rgba(6, 10, 18, 0.86);
      --shell-bg: rgba(10, 16, 28, 0.88);
      --shell-border: rgba(126, 249, 230, 0.18);
      --text: #f4f7fb;
      --muted: #98a6b9;
      --accent: #7ef9e6;
      --content-width: 1760px;
      --chrome-height: 58px;
    }
    *, *::before, *::after { box-sizing: border-box; }
    html { min-width: 320px; scroll-behavior: smooth; background: var(--page-bg); }
    body {
      margin: 0;
      min-width: 320px;
      background:
        radial-gradient(circle at 50% 0, rgba(69, 106, 171, 0.14), transparent 34rem),
        linear-gradient(180deg, var(--page-bg), var(--page-bg-deep));
      color: var(--text);
      font-family: Inter, ui-sans-serif, -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif;
    }
    button { font: inherit; }
    @keyframes qvr-enter {
      from { opacity: 0; transform: translateY(12px); }
      to { opacity: 1; transform: translateY(0); }
    }
    .qvr-progress {
      position: fixed;
      top: 0;
      left: 0;
      z-index: 100;
      width: 100%;
      height: 2px;
      background: rgba(255, 255, 255, 0.035);
      pointer-events: none;
    }
    .qvr-progress-bar {
      width: 0;
      height: 100%;
      background: var(--accent);
      box-shadow: 0 0 18px var(--accent);
      transition: width 80ms linear;
    }
    .qvr-chrome {
      position: sticky;
      top: 0;
      z-index: 80;
      min-height: var(--chrome-height);
      border-bottom: 1px solid rgba(126, 249, 230, 0.10);
      background: linear-gradient(180deg, rgba(6, 10, 18, 0.95), var(--chrome-bg));
      backdrop-filter: blur(18px);
      -webkit-backdrop-filter: blur(18px);
    }
    .qvr-chrome-inner {
      width: 100%;
      max-width: var(--content-width);
      min-height: var(--chrome-height);
      margin: 0 auto;
      padding: 0 28px;
      display: flex;
      align-items: center;
      justify-content: space-between;
      gap: 24px;
    }
    .qvr-chrome-brand { display: flex; align-items: center; gap: 12px; min-width: 0; }
    .qvr-mark {
      flex: none;
      width: 9px;
      height: 9px;
      border-radius: 50%;
      background: var(--accent);
      box-shadow: 0 0 0 5px rgba(126, 249, 230, 0.10), 0 0 18px var(--accent);
    }
    .qvr-chrome-name {
      font-size: 12px;
      font-weight: 800;
      letter-spacing: 0.15em;
      text-transform: uppercase;
      white-space: nowrap;
      overflow: hidden;
      text-overflow: ellipsis;
    }
    .qvr-chrome-divider { flex: none; width: 1px; height: 18px; background: rgba(255, 255, 255, 0.11); }
    .qvr-chrome-surface {
      color: var(--muted);
      font-size: 12px;
      font-weight: 650;
      white-space: nowrap;
      overflow: hidden;
      text-overflow: ellipsis;
    }
    .qvr-chrome-actions { display: flex; align-items: center; gap: 8px; }
    .qvr-action {
      min-height: 34px;
      padding: 7px 11px;
      border: 1px solid rgba(126, 249, 230, 0.14);
      border-radius: 999px;
      background: rgba(126, 249, 230, 0.035);
      color: var(--muted);
      font-size: 10px;
      font-weight: 800;
      letter-spacing: 0.10em;
      text-transform: uppercase;
      cursor: pointer;
      transition: border-color 160ms ease, background 160ms ease, color 160ms ease, transform 160ms ease;
    }
    .qvr-action:hover { border-color: rgba(126, 249, 230, 0.32); background: rgba(126, 249, 230, 0.075); color: var(--accent); }
    .qvr-action[aria-pressed="true"] { border-color: rgba(126, 249, 230, 0.38); background: rgba(126, 249, 230, 0.10); color: var(--accent); }
    .qvr-action:active { transform: translateY(1px); }
    .qvr-shell {
      width: 100%;
      max-width: 1760px;
      margin: 0 auto;
      padding: 38px 28px 60px;
      transition: max-width 220ms ease, padding 220ms ease;
    }
    body.qvr-focus .qvr-shell { max-width: 100%; padding-left: 12px; padding-right: 12px; }
    .qvr-header {
      display: flex;
      align-items: flex-end;
      justify-content: space-between;
      gap: 24px;
      margin-bottom: 24px;
      animation: qvr-enter 480ms cubic-bezier(0.22, 1, 0.36, 1) 60ms both;
    }
    .qvr-kicker {
      margin: 0 0 8px;
      color: var(--accent);
      font-size: 12px;
      font-weight: 800;
      letter-spacing: 0.18em;
      text-transform: uppercase;
    }
    .qvr-title {
      margin: 0;
      font-size: clamp(24px, 3vw, 42px);
      font-weight: 760;
      letter-spacing: -0.025em;
      line-height: 1.05;
    }
    .qvr-subtitle { margin: 10px 0 0; color: var(--muted); font-size: 14px; line-height: 1.5; }
    .qvr-surface-label {
      flex: none;
      padding: 9px 13px;
      border: 1px solid var(--shell-border);
      border-radius: 999px;
      background: rgba(126, 249, 230, 0.045);
      color: var(--accent);
      font-size: 11px;
      font-weight: 800;
      letter-spacing: 0.12em;
      text-transform: uppercase;
    }
    .qvr-stage-wrap { animation: qvr-enter 620ms cubic-bezier(0.22, 1, 0.36, 1) 150ms both; }
    .qvr-stage {
      position: relative;
      overflow: hidden;
      border: 1px solid var(--shell-border);
      border-radius: 24px;
      background: var(--shell-bg);
      box-shadow: 0 40px 120px rgba(0, 0, 0, 0.55);
    }
    body.qvr-focus .qvr-stage { border-radius: 18px; }
    .qvr-stage svg { display: block; width: 100%; height: auto; }
    .qvr-stage-state {
      position: absolute;
      top: 16px;
      right: 16px;
      padding: 6px 10px;
      border-radius: 999px;
      background: rgba(4, 8, 14, 0.72);
      color: rgba(244, 247, 251, 0.55);
      font-size: 9px;
      font-weight: 800;
      letter-spacing: 0.12em;
      text-transform: uppercase;
      backdrop-filter: blur(12px);
      -webkit-backdrop-filter: blur(12px);
      pointer-events: none;
    }
    .qvr-footer {
      display: flex;
      justify-content: space-between;
      gap: 20px;
      margin-top: 16px;
      color: var(--muted);
      font-size: 11px;
      animation: qvr-enter 460ms cubic-bezier(0.22, 1, 0.36, 1) 260ms both;
    }
    .qvr-footer strong { color: var(--text); font-weight: 650; }
    .qvr-top {
      position: fixed;
      right: 22px;
      bottom: 22px;
      z-index: 70;
      width: 42px;
      height: 42px;
      border: 1px solid var(--shell-border);
      border-radius: 50%;
      background: rgba(4, 8, 14, 0.72);
      color: var(--accent);
      font-size: 16px;
      cursor: pointer;
      opacity: 0;
      visibility: hidden;
      transform: translateY(8px);
      backdrop-filter: blur(14px);
      -webkit-backdrop-filter: blur(14px);
      transition: opacity 160ms ease, visibility 160ms ease, transform 160ms ease;
    }
    .qvr-top.is-visible { opacity: 1; visibility: visible; transform: translateY(0); }
    @media (max-width: 720px) {
      .qvr-chrome, .qvr-chrome-inner { min-height: 54px; }
      .qvr-chrome-inner { padding: 0 14px; }
      .qvr-chrome-divider, .qvr-chrome-surface { display: none; }
      .qvr-action { min-height: 32px; padding: 6px 9px; }
      .qvr-shell { padding: 24px 12px 36px; }
      .qvr-header, .qvr-footer { flex-direction: column; align-items: flex-start; }
      .qvr-stage { border-radius: 16px; }
      .qvr-stage-state { top: 10px; right: 10px; }
      .qvr-top { right: 14px; bottom: 14px; }
    }
    @media (prefers-reduced-motion: reduce) {
      html { scroll-behavior: auto; }
      *, *::before, *::after {
        animation-duration: 0.01ms !important;
        animation-delay: 0ms !important;
        transition-duration: 0.01ms !important;
      }
    }
    @media print {
      .qvr-progress, .qvr-chrome, .qvr-top, .qvr-stage-state { display: none !important; }
      html, body { background: #060a12; }
      .qvr-shell { max-width: none; width: 100%; padding: 0; }
      .qvr-stage { border: 0; border-radius: 0; box-shadow: none; }
    }
)CSS";

// The bar's width is the scroll offset over the scrollable height, clamped to 0 to 1: a 3000px
// page in a 1000px window at offset 500 gives 500 / 2000, or 25.00%. A page that fits its window
// has a scrollable height of 0, and testing for that avoids a division by zero and leaves the bar
// empty. The round top button shows only past 640px, not at 640 itself. The first update call sets
// both before any event arrives, which matters when a page opens already scrolled.
constexpr std::string_view kScript = R"JS(    (function () {
      "use strict";
      var body = document.body;
      var bar = document.getElementById("qvr-progress-bar");
      var focus = document.getElementById("qvr-focus");
      var top = document.getElementById("qvr-top");
      var topAction = document.getElementById("qvr-top-action");
      var pending = false;
      function reducedMotion() {
        return window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
      }
      function update() {
        var root = document.documentElement;
        var scrollable = Math.max(0, root.scrollHeight - window.innerHeight);
        var offset = window.pageYOffset || root.scrollTop || 0;
        var progress = scrollable > 0 ? Math.min(1, Math.max(0, offset / scrollable)) : 0;
        if (bar) bar.style.width = (progress * 100).toFixed(2) + "%";
        if (top) top.classList.toggle("is-visible", offset > 640);
      }
      function onFrame() {
        pending = false;
        update();
      }
      function onScroll() {
        if (pending) return;
        pending = true;
        window.requestAnimationFrame(onFrame);
      }
      function toTop() {
        window.scrollTo({ top: 0, behavior: reducedMotion() ? "auto" : "smooth" });
      }
      update();
      window.addEventListener("resize", update, { passive: true });
      window.addEventListener("scroll", onScroll, { passive: true });
      if (focus && body) {
        focus.addEventListener("click", function () {
          var on = body.classList.toggle("qvr-focus");
          focus.setAttribute("aria-pressed", on ? "true" : "false");
          focus.textContent = on ? "Framed" : "Focus";
        });
      }
      if (top) top.addEventListener("click", toTop);
      if (topAction) topAction.addEventListener("click", toTop);
    })();
)JS";

// Shares the drawing's escaping, so page text and drawing text follow the same rules. Markup, the
// style sheet and the script must not pass through it, since escaped tags would show up as text.
void appendEscaped(std::string& out, std::string_view text) { appendLifeSVGEscaped(out, text); }

}  // namespace

// Both texts are string literals, so the returned views stay valid for the whole run of the
// program.
lifeHTMLSurface lifeHTMLSurfaceIdentity(RenderKind kind) {
  if (kind == RenderKind::Life) return {"Vorn Life Surface", "Flagship"};
  if (kind == RenderKind::Semantic) return {"Semantic", "Primary Axis"};
  if (kind == RenderKind::Lifecycle) return {"Lifecycle", "Primary Axis"};
  if (kind == RenderKind::Adaptation) return {"Adaptation", "Primary Axis"};
  if (kind == RenderKind::Relationships) return {"Relationships", "Primary Axis"};
  // Focused, for one, ends here. RenderLifeHTML does not test for the empty pair; it relies on the
  // drawing step, which refuses that kind with an error.
  return {};
}

// Every piece goes to the end of the buffer, so the order of the appends is the order of the
// document. Elements opened in one literal are often closed in a later one; moving or dropping an
// append breaks the nesting.
base::Result<std::string> RenderLifeHTML(const RenderInput* input) {
  // Must come before the read of Kind, which dereferences the pointer. A null model inside the
  // input is not caught here but reported by the drawing step.
  if (input == nullptr) return base::Error("presentation life html: input is nil");
  const lifeHTMLSurface surface = lifeHTMLSurfaceIdentity(input->Kind);

  // A drawing that fails halfway needs no cleanup: the partial page lives only in this local and
  // is dropped by the early return.
  std::string out;
  // The drawing is written into the page's own buffer; at 64 KiB it grows a few times at most.
  out.reserve(64 * 1024 + kStyle.size() + kScript.size() + 4096);
  // Life gives "Quorvane · Vorn Life Surface". The dot is a multi-byte UTF-8 character, which
  // browsers read correctly because the head declares that charset.
  std::string title = "Quorvane · ";
  title.append(surface.Name);
  appendPageHead(out, title, kStyle);
  // The script finds its elements by the ids written here and skips those it cannot find, so a
  // mismatch disables a control without any error. The Focus button starts with aria-pressed false
  // to agree with a body that lacks the focus class; the script then changes both together.
  out.append(
      "  <div class=\"qvr-progress\" aria-hidden=\"true\">\n"
      "    <div class=\"qvr-progress-bar\" id=\"qvr-progress-bar\"></div>\n"
      "  </div>\n"
      "  <nav class=\"qvr-chrome\" aria-label=\"Vorn Life presentation\">\n"
      "    <div class=\"qvr-chrome-inner\">\n"
      "      <div class=\"qvr-chrome-brand\">\n"
      "        <span class=\"qvr-mark\" aria-hidden=\"true\"></span>\n"
      "        <span class=\"qvr-chrome-name\">Quorvane · QVR</span>\n"
      "        <span class=\"qvr-chrome-divider\" aria-hidden=\"true\"></span>\n"
      "        <span class=\"qvr-chrome-surface\">");
  appendEscaped(out, surface.Name);
  out.append(
      "</span>\n"
      "      </div>\n"
      "      <div class=\"qvr-chrome-actions\">\n"
      "        <button class=\"qvr-action\" id=\"qvr-focus\" type=\"button\" aria-pressed=\"false\" "
      "aria-label=\"Toggle wide Vorn Life view\">Focus</button>\n"
      "        <button class=\"qvr-action\" id=\"qvr-top-action\" type=\"button\" "
      "aria-label=\"Return to the beginning of Vorn Life\">Top</button>\n"
      "      </div>\n"
      "    </div>\n"
      "  </nav>\n"
      "  <main class=\"qvr-shell\">\n"
      "    <header class=\"qvr-header\">\n"
      "      <div class=\"qvr-brand\">\n"
      "        <p class=\"qvr-kicker\">QUORVANE · QVR</p>\n"
      "        <h1 class=\"qvr-title\">");
  // The heading keeps the name visible on screens up to 720px wide, where the style sheet hides
  // the copy in the chrome.
  appendEscaped(out, surface.Name);
  out.append(
      "</h1>\n"
      "        <p class=\"qvr-subtitle\">See the Vorn before it executes.</p>\n"
      "      </div>\n"
      "      <div class=\"qvr-surface-label\">");
  appendEscaped(out, surface.Label);
  // The state note comes before the drawing in the markup yet shows on top of it, because it is
  // absolutely positioned; it also lets clicks through. The closing line break starts the drawing
  // on its own line.
  out.append(
      "</div>\n"
      "    </header>\n"
      "    <div class=\"qvr-stage-wrap\">\n"
      "      <section class=\"qvr-stage\" aria-label=\"Vorn Life Surface\">\n"
      "        <div class=\"qvr-stage-state\">Projected · not occurrence</div>\n");
  // The drawing goes in unescaped because it is markup whose texts were escaped when it was drawn.
  // On failure the error is returned from here, and the word html marks it as this page's: a null
  // model gives "presentation life html: render svg: presentation life svg: model is nil".
  VORN_CHECK(appendPageDrawing(out, input, "html"));
  // The drawing arrives without its final line break, so this literal begins with one. The script
  // element opens last, after the elements its code looks up as soon as it runs.
  out.append(
      "\n"
      "      </section>\n"
      "    </div>\n"
      "    <footer class=\"qvr-footer\">\n"
      "      <span><strong>Projected Vorn Life</strong> · authored execution remains the anchor</span>\n"
      "      <span>Projected presentation · not runtime occurrence</span>\n"
      "    </footer>\n"
      "  </main>\n"
      "  <button class=\"qvr-top\" id=\"qvr-top\" type=\"button\" aria-label=\"Back to top\">↑</button>\n"
      "  <script>\n");
  // Appended raw, since browsers do not decode entities inside a script element. The constant must
  // not contain a closing script tag, which would end the element even from within a JavaScript
  // string.
  out.append(kScript);
  out.append(
      "  </script>\n"
      "</body>\n"
      "</html>\n");
  return out;
}

// The address of a reference is not null, so the nil error cannot come from this overload.
base::Result<std::string> RenderLifeHTML(const RenderInput& input) { return RenderLifeHTML(&input); }

}  // namespace vorn::presentation
