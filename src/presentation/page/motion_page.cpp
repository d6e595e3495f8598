/*
 * Builds an HTML document that plays a drawing like a film: a title card, a slow pan down the
 * drawing, then a closing card. RenderLifeVideo accepts five render kinds, looks up a title and a
 * kicker, and appends head, markup, drawing and script to one string in document order. In the
 * browser the page itself does not scroll; the script shifts the drawing inside a 16:9 frame
 * through a transform and shows or hides the cards by toggling classes that the style sheet
 * defines. A null input, another kind or a failed drawing yields an error and no page.
 */
#include "presentation/page/motion_page.h"

#include "base/format.h"
#include "base/text.h"
#include "presentation/page/page_head.h"
#include "presentation/svg/life_svg.h"
#include "presentation/svg/svg_document.h"

namespace vorn::presentation {

namespace {

// The frame takes the smaller of two widths so that it fits both ways: a 1000 by 1000 window
// offers 952 and about 1692, so the frame is 952 wide. The stage clips, while the canvas has no
// set height and grows to the drawing's full height. Stacking runs topbar 40, outro 55, intro 60,
// progress 70, controls 80, which keeps the buttons clickable over either card. Hidden cards also
// drop visibility and pointer events, because opacity alone would leave them catching clicks.
constexpr std::string_view kStyle = R"CSS(    :root {
      color-scheme: dark;
      --bg: #03060b;
      --panel: #060b13;
      --text: #f4f7fb;
      --muted: #98a6b9;
      --accent: #7ef9e6;
      --border: rgba(126, 249, 230, 0.18);
    }
    *, *::before, *::after { box-sizing: border-box; }
    html, body {
      width: 100%;
      height: 100%;
      margin: 0;
      overflow: hidden;
      background: var(--bg);
      color: var(--text);
      font-family: Inter, ui-sans-serif, -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif;
    }
    button { font: inherit; }
    .video-shell {
      width: 100vw;
      height: 100vh;
      display: flex;
      align-items: center;
      justify-content: center;
      background: radial-gradient(circle at 50% 20%, rgba(57, 107, 177, 0.16), transparent 42%), var(--bg);
    }
    .video-frame {
      position: relative;
      width: min(calc(100vw - 48px), calc((100vh - 48px) * 16 / 9));
      aspect-ratio: 16 / 9;
      overflow: hidden;
      border: 1px solid var(--border);
      border-radius: 24px;
      background: var(--panel);
      box-shadow: 0 40px 120px rgba(0, 0, 0, 0.58);
    }
    .video-stage { position: absolute; inset: 0; overflow: hidden; background: #060a12; }
    .video-canvas {
      position: absolute;
      top: 0;
      left: 0;
      width: 100%;
      transform: translate3d(0, 0, 0);
      will-change: transform;
    }
    .video-canvas svg { display: block; width: 100%; height: auto; }
    .video-vignette {
      position: absolute;
      inset: 0;
      z-index: 20;
      pointer-events: none;
      box-shadow: inset 0 0 120px rgba(0, 0, 0, 0.22), inset 0 -100px 100px rgba(0, 0, 0, 0.18);
    }
    .video-topbar {
      position: absolute;
      top: 0;
      left: 0;
      right: 0;
      z-index: 40;
      height: 54px;
      display: flex;
      align-items: center;
      justify-content: space-between;
      gap: 20px;
      padding: 0 22px;
      border-bottom: 1px solid rgba(126, 249, 230, 0.10);
      background: linear-gradient(180deg, rgba(4, 8, 14, 0.93), rgba(4, 8, 14, 0.74));
      backdrop-filter: blur(14px);
      -webkit-backdrop-filter: blur(14px);
    }
    .video-brand { display: flex; align-items: center; gap: 11px; min-width: 0; }
    .video-mark {
      flex: none;
      width: 8px;
      height: 8px;
      border-radius: 50%;
      background: var(--accent);
      box-shadow: 0 0 0 5px rgba(126, 249, 230, 0.06), 0 0 17px rgba(126, 249, 230, 0.42);
    }
    .video-brand-text {
      font-size: 11px;
      font-weight: 850;
      letter-spacing: 0.16em;
      text-transform: uppercase;
      white-space: nowrap;
      overflow: hidden;
      text-overflow: ellipsis;
    }
    .video-state {
      color: var(--muted);
      font-size: 9px;
      font-weight: 800;
      letter-spacing: 0.12em;
      text-transform: uppercase;
    }
    .video-intro, .video-outro {
      position: absolute;
      inset: 0;
      display: flex;
      align-items: center;
      justify-content: center;
      padding: 80px;
      transition: opacity 900ms cubic-bezier(0.22, 1, 0.36, 1), visibility 900ms cubic-bezier(0.22, 1, 0.36, 1);
    }
    .video-intro {
      z-index: 60;
      background: radial-gradient(circle at 50% 42%, rgba(26, 82, 130, 0.32), transparent 40%), rgba(3, 6, 11, 0.96);
      opacity: 1;
      visibility: visible;
    }
    .video-intro.is-hidden { opacity: 0; visibility: hidden; pointer-events: none; }
    .video-intro-copy {
      max-width: 880px;
      text-align: center;
      transition: transform 900ms cubic-bezier(0.22, 1, 0.36, 1);
    }
    .video-intro.is-hidden .video-intro-copy { transform: translateY(-12px); }
    .video-kicker {
      margin: 0 0 20px;
      color: var(--accent);
      font-size: 13px;
      font-weight: 850;
      letter-spacing: 0.22em;
      text-transform: uppercase;
    }
    .video-title {
      margin: 0;
      font-size: clamp(42px, 6vw, 82px);
      font-weight: 790;
      letter-spacing: -0.04em;
      line-height: 0.96;
    }
    .video-subtitle {
      max-width: 660px;
      margin: 24px auto 0;
      color: rgba(255, 255, 255, 0.72);
      font-size: clamp(15px, 1.8vw, 21px);
      font-weight: 520;
      line-height: 1.55;
    }
    .video-subtitle strong { color: var(--text); font-weight: 680; }
    .video-outro {
      z-index: 55;
      background: radial-gradient(circle at 50% 45%, rgba(13, 119, 119, 0.20), transparent 42%), rgba(3, 6, 11, 0.95);
      opacity: 0;
      visibility: hidden;
      pointer-events: none;
    }
    .video-outro.is-visible { opacity: 1; visibility: visible; pointer-events: auto; }
    .video-outro-copy { max-width: 900px; text-align: center; }
    .video-outro-title {
      margin: 0;
      font-size: clamp(36px, 5vw, 68px);
      font-weight: 780;
      letter-spacing: -0.035em;
      line-height: 1;
    }
    .video-outro-text {
      max-width: 720px;
      margin: 22px auto 0;
      color: rgba(255, 255, 255, 0.74);
      font-size: clamp(15px, 1.7vw, 20px);
      line-height: 1.55;
    }
    .video-outro-anchor {
      margin-top: 30px;
      color: var(--accent);
      font-size: 12px;
      font-weight: 850;
      letter-spacing: 0.18em;
      text-transform: uppercase;
    }
    .video-controls {
      position: absolute;
      right: 18px;
      bottom: 18px;
      z-index: 80;
      display: flex;
      gap: 8px;
      opacity: 0.34;
      transition: opacity 160ms ease;
    }
    .video-frame:hover .video-controls { opacity: 1; }
    .video-control {
      min-height: 34px;
      padding: 7px 11px;
      border: 1px solid rgba(126, 249, 230, 0.18);
      border-radius: 999px;
      background: rgba(4, 8, 14, 0.76);
      color: var(--muted);
      font-size: 9px;
      font-weight: 850;
      letter-spacing: 0.11em;
      text-transform: uppercase;
      cursor: pointer;
      backdrop-filter: blur(12px);
      -webkit-backdrop-filter: blur(12px);
    }
    .video-control:hover { border-color: rgba(126, 249, 230, 0.40); color: var(--accent); }
    .video-progress {
      position: absolute;
      left: 0;
      right: 0;
      bottom: 0;
      z-index: 70;
      height: 3px;
      background: rgba(255, 255, 255, 0.04);
    }
    .video-progress-bar { width: 0; height: 100%; background: var(--accent); box-shadow: 0 0 16px var(--accent); }
    @media (max-width: 760px) {
      .video-frame { width: calc(100vw - 20px); border-radius: 16px; }
      .video-topbar { height: 46px; padding: 0 14px; }
      .video-state { display: none; }
      .video-intro, .video-outro { padding: 34px; }
    }
    @media (prefers-reduced-motion: reduce) {
      *, *::before, *::after { transition-duration: 0.01ms !important; }
    }
)CSS";

// The timeline is 4200 ms of intro, the traversal, then 5200 ms of outro. The traversal covers the
// overflowing height at 42px a second but lasts at least 62000 ms, a floor that governs up to
// 2604px. With 4200px it lasts 100000 ms, 109400 in total; at 54200 ms the pan is 50000 ms in, so
// the offset is 2100px and the bar stands at 49.54%. Each frame measures again, so a resize can
// change both distance and pace. A drawing that fits waits out the floor without moving.
constexpr std::string_view kScript = R"JS(    (function () {
      "use strict";
      var INTRO_MS = 4200;
      var OUTRO_MS = 5200;
      var TARGET_PIXELS_PER_SECOND = 42;
      var MIN_TRAVERSAL_MS = 62000;
      var frame = document.getElementById("video-frame");
      var stage = document.getElementById("video-stage");
      var canvas = document.getElementById("video-canvas");
      var intro = document.getElementById("video-intro");
      var outro = document.getElementById("video-outro");
      var toggle = document.getElementById("video-toggle");
      var restart = document.getElementById("video-restart");
      var bar = document.getElementById("video-progress-bar");
      var running = true;
      var startTime = null;
      var pauseTime = null;
      var pending = null;
      function distance() {
        if (!stage || !canvas) return 0;
        return Math.max(0, canvas.scrollHeight - stage.clientHeight);
      }
      function traversalMs() {
        return Math.max(MIN_TRAVERSAL_MS, distance() / TARGET_PIXELS_PER_SECOND * 1000);
      }
      function totalMs() {
        return INTRO_MS + traversalMs() + OUTRO_MS;
      }
      function setProgress(value) {
        if (bar) bar.style.width = (value * 100).toFixed(2) + "%";
      }
      function setLabel(text) {
        if (toggle) toggle.textContent = text;
      }
      function request() {
        pending = window.requestAnimationFrame(draw);
      }
      function cancel() {
        if (pending !== null) window.cancelAnimationFrame(pending);
        pending = null;
      }
      function draw(now) {
        pending = null;
        if (!running) return;
        if (startTime === null) startTime = now;
        var elapsed = now - startTime;
        var total = totalMs();
        var traversal = traversalMs();
        setProgress(Math.min(1, Math.max(0, elapsed / total)));
        if (intro) intro.classList.toggle("is-hidden", elapsed >= INTRO_MS);
        var moving = Math.min(traversal, Math.max(0, elapsed - INTRO_MS));
        var offset = Math.round(distance() * (moving / traversal));
        if (canvas) canvas.style.transform = "translate3d(0, -" + offset + "px, 0)";
        if (outro) outro.classList.toggle("is-visible", elapsed >= INTRO_MS + traversal);
        if (elapsed >= total) {
          running = false;
          setLabel("Replay");
          return;
        }
        request();
      }
      function start() {
        cancel();
        running = true;
        startTime = null;
        pauseTime = null;
        setLabel("Pause");
        if (intro) intro.classList.remove("is-hidden");
        if (outro) outro.classList.remove("is-visible");
        if (canvas) canvas.style.transform = "translate3d(0, 0, 0)";
        setProgress(0);
        request();
      }
      function pause() {
        running = false;
        cancel();
        pauseTime = window.performance.now();
        setLabel("Resume");
      }
      function resume() {
        if (bar && bar.style.width === "100.00%") {
          start();
          return;
        }
        if (pauseTime !== null && startTime !== null) startTime += window.performance.now() - pauseTime;
        pauseTime = null;
        running = true;
        setLabel("Pause");
        request();
      }
      if (toggle) {
        toggle.addEventListener("click", function () {
          if (running) pause();
          else resume();
        });
      }
      if (restart) restart.addEventListener("click", start);
      window.addEventListener("resize", function () {
        if (!running) return;
        var at = window.performance.now();
        cancel();
        pending = window.requestAnimationFrame(function () {
          draw(at);
        });
      }, { passive: true });
      if (frame) start();
    })();
)JS";

// For text placed between tags only; the drawing, the style sheet and the script are appended
// without it.
void appendEscaped(std::string& out, std::string_view text) { appendLifeSVGEscaped(out, text); }

// Accepts the same five kinds that lifeVideoSurfaceIdentity has texts for, and the two lists have
// to grow together. A kind added only here would give a page with an empty title and kicker; one
// added only there would still be refused.
bool isMotionEntrance(RenderKind kind) {
  return kind == RenderKind::Life || kind == RenderKind::Semantic || kind == RenderKind::Lifecycle ||
         kind == RenderKind::Adaptation || kind == RenderKind::Relationships;
}

}  // namespace

// Life is the exception among the titles: it has a whole sentence where the other four kinds have
// their own name. That sentence then serves as document title, topbar text and intro heading
// alike.
lifeVideoSurface lifeVideoSurfaceIdentity(RenderKind kind) {
  if (kind == RenderKind::Life) return {"See the Vorn before it executes.", "Flagship"};
  if (kind == RenderKind::Semantic) return {"Semantic", "Primary Axis"};
  if (kind == RenderKind::Lifecycle) return {"Lifecycle", "Primary Axis"};
  if (kind == RenderKind::Adaptation) return {"Adaptation", "Primary Axis"};
  if (kind == RenderKind::Relationships) return {"Relationships", "Primary Axis"};
  // RenderLifeVideo never gets this far, as it refuses other kinds before the lookup; a direct
  // call with such a kind gets empty texts.
  return {};
}

// Both input checks run before the page buffer is reserved, so a refused input costs no large
// allocation. After them the drawing is the one step whose error is passed on.
base::Result<std::string> RenderLifeVideo(const RenderInput* input) {
  // Has to precede the reads of Kind below, which dereference the pointer.
  if (input == nullptr) return base::Error("presentation life video: input is nil");
  // The HTML page leaves unsuitable kinds to the drawing step. Here they are refused up front, so
  // the error speaks of a motion entrance and the lookup below is sure to find its texts.
  if (!isMotionEntrance(input->Kind)) {
    return base::errorf("presentation life video: render kind %q is not a Release-1 motion entrance",
                        renderKindName(input->Kind));
  }
  const lifeVideoSurface surface = lifeVideoSurfaceIdentity(input->Kind);

  std::string out;
  // The drawing is written into the page's own buffer; at 64 KiB it grows a few times at most.
  out.reserve(64 * 1024 + kStyle.size() + kScript.size() + 4096);
  // Semantic gives "Quorvane · Semantic · Motion".
  std::string title = "Quorvane · ";
  title.append(surface.Title).append(" · Motion");
  appendPageHead(out, title, kStyle);
  // Three nested boxes split the work: the frame sets the size, the stage clips and the canvas
  // moves. The script takes the canvas's scroll height less the stage's client height as the
  // distance to travel, so extra content in the canvas would lengthen the pan. The frame's id also
  // gates playback, since the script starts only if it finds that element.
  out.append(
      "  <main class=\"video-shell\">\n"
      "    <section class=\"video-frame\" id=\"video-frame\" aria-label=\"Quorvane Vorn Life motion traversal\">\n"
      "      <div class=\"video-stage\" id=\"video-stage\">\n"
      "        <div class=\"video-canvas\" id=\"video-canvas\">\n");
  // Written straight into the canvas as markup, without another round of escaping. A failure
  // returns from here, and the half-built page is dropped with the local string.
  VORN_CHECK(appendPageDrawing(out, input, "video"));
  // Starts with a line break because the drawing is embedded without its final one. The intro
  // section carries no is-hidden class, so it covers the drawing from the first paint, before the
  // script has run.
  out.append(
      "\n"
      "        </div>\n"
      "      </div>\n"
      "      <div class=\"video-vignette\" aria-hidden=\"true\"></div>\n"
      "      <header class=\"video-topbar\">\n"
      "        <div class=\"video-brand\">\n"
      "          <span class=\"video-mark\" aria-hidden=\"true\"></span>\n"
      "          <span class=\"video-brand-text\">QUORVANE · QVR · ");
  // Upper-casing comes before escaping; the other way round it would also change the letters
  // inside entities, turning &amp; into &AMP;. Life reads "SEE THE VORN BEFORE IT EXECUTES." here.
  appendEscaped(out, base::toUpper(surface.Title));
  out.append(
      "</span>\n"
      "        </div>\n"
      "        <div class=\"video-state\">Projected traversal · not runtime occurrence</div>\n"
      "      </header>\n"
      "      <section class=\"video-intro\" id=\"video-intro\">\n"
      "        <div class=\"video-intro-copy\">\n"
      "          <p class=\"video-kicker\">QUORVANE · QVR · ");
  appendEscaped(out, surface.Kicker);
  out.append(
      "</p>\n"
      "          <h1 class=\"video-title\">");
  // The heading keeps the title's own case, unlike the topbar.
  appendEscaped(out, surface.Title);
  // The outro has no is-visible class and so begins hidden, until intro and traversal are over.
  // The toggle button begins as Pause because the script starts playing by itself; from then on
  // the script rewrites that label.
  out.append(
      "</h1>\n"
      "          <p class=\"video-subtitle\"><strong>One authored execution contract.</strong><br>Projected as living "
      "execution, evidence, bounded response, continuity, and continued Vorn life.</p>\n"
      "        </div>\n"
      "      </section>\n"
      "      <section class=\"video-outro\" id=\"video-outro\">\n"
      "        <div class=\"video-outro-copy\">\n"
      "          <p class=\"video-kicker\">QUORVANE · QVR</p>\n"
      "          <h2 class=\"video-outro-title\">The realization may change.<br>The authored execution contract "
      "remains the anchor.</h2>\n"
      "          <p class=\"video-outro-text\">Execution returns to continued Vorn life without moving intent outside "
      "execution.</p>\n"
      "          <div class=\"video-outro-anchor\">See the Vorn before it executes.</div>\n"
      "        </div>\n"
      "      </section>\n"
      "      <div class=\"video-controls\">\n"
      "        <button class=\"video-control\" id=\"video-toggle\" type=\"button\">Pause</button>\n"
      "        <button class=\"video-control\" id=\"video-restart\" type=\"button\">Restart</button>\n"
      "      </div>\n"
      "      <div class=\"video-progress\" aria-hidden=\"true\">\n"
      "        <div class=\"video-progress-bar\" id=\"video-progress-bar\"></div>\n"
      "      </div>\n"
      "    </section>\n"
      "  </main>\n"
      "  <script>\n");
  // Position is kept as a start time, so a pause is made up for by moving it: paused at 10000 ms
  // and resumed 3000 ms later, startTime grows by 3000 and playback goes on from 10000. Starting,
  // pausing and resizing cancel the pending frame first, which keeps a single chain of frames
  // running; otherwise two chains would draw side by side. Restart clears startTime, and the next
  // frame sets it to its own timestamp, so elapsed time begins at 0.
  out.append(kScript);
  // These tags close what the head call and the last literal opened, so they must stay the final
  // append.
  out.append(
      "  </script>\n"
      "</body>\n"
      "</html>\n");
  return out;
}

// Forwards an address that cannot be null, which leaves the kind check and the drawing as the
// sources of an error.
base::Result<std::string> RenderLifeVideo(const RenderInput& input) { return RenderLifeVideo(&input); }

}  // namespace vorn::presentation
