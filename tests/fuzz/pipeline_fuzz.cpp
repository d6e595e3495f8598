// Runs whatever compiles through the rest of the pipeline: the projection, the plan and model
// of one perspective, its text renderer, the rich terminal and every drawing. A contract the
// compiler accepts must end in an account or one error at any later stage, never a crash or a
// hang, and no contract text may reach an output as a raw control character: every output is
// UTF-8 with line feeds as its only control, and the rich terminal's escapes only start style
// sequences. The perspective is chosen by the input's length, so mutations of one seed reach
// all of them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "cmd/vorn/stages.h"
#include "dsl/compile.h"
#include "dsl/contract_reader.h"
#include "presentation/rich/rich_pattern.h"
#include "projection/traversal_request.h"

namespace {

using namespace vorn;

// The number of perspectives; the choice one past them takes the workload perspective of the
// contract's first workload by name.
constexpr size_t kKinds = static_cast<size_t>(projection::TraversalKind::Diagnostics) + 1;

[[noreturn]] void fail(const char* output, const char* what, size_t at) {
  std::fprintf(stderr, "%s output: %s at byte %zu\n", output, what, at);
  std::abort();
}

// `styled` allows an escape that starts a terminal style sequence.
void checkOutput(const char* output, std::string_view text, bool styled) {
  if (!base::isValidUTF8(text)) fail(output, "invalid UTF-8", 0);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0x1b && styled) {
      const size_t length = presentation::ansiEscapeMatchLength(text, i);
      if (length == 0) fail(output, "escape that is not a style", i);
      i += length - 1;
      continue;
    }
    if ((byte < 0x20 && byte != '\n') || byte == 0x7f) fail(output, "control character", i);
    // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
    if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      fail(output, "C1 control", i);
    }
  }
}

void renderAll(const app::stage::RenderInput& render) {
  base::Result<std::string> text = app::stage::RenderText(render);
  if (!text.ok()) return;
  checkOutput("text", *text, false);
  checkOutput("rich", app::stage::RenderRichTerminal(*text, false, 0), true);
  if (auto svg = app::stage::RenderLifeSVG(render); svg.ok()) checkOutput("svg", *svg, false);
  if (auto html = app::stage::RenderLifeHTML(render); html.ok()) checkOutput("html", *html, false);
  if (auto video = app::stage::RenderLifeVideo(render); video.ok()) checkOutput("video", *video, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto normalized = dsl::ParseBytes(bytes);
  if (!normalized.ok()) return 0;
  auto compiled = dsl::CompileNormalized(std::move(normalized).value());
  if (!compiled.ok()) return 0;
  auto projected = app::stage::BuildVornExecutionProjection(compiled->Manifest, compiled->Program,
                                                            compiled->Vorn);
  if (!projected.ok()) return 0;

  const size_t choice = size % (kKinds + 1);
  projection::TraversalRequest request;
  if (choice < kKinds) {
    request.Kind = static_cast<projection::TraversalKind>(choice);
  } else {
    request.Kind = projection::TraversalKind::Workload;
    if (!compiled->Manifest.Workloads.empty()) request.Selector = compiled->Manifest.Workloads.front().Name;
  }
  auto plan = app::stage::BuildTraversalPlan(**projected, request);
  if (!plan.ok()) return 0;
  auto model = app::stage::BuildModel(**projected, **plan);
  if (!model.ok()) return 0;
  auto render = app::stage::NewRenderInput(**model);
  if (!render.ok()) return 0;
  renderAll(**render);
  return 0;
}
