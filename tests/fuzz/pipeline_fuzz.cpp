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
#include "dsl/compile.h"
#include "dsl/contract_reader.h"
#include "pipeline/pipeline.h"
#include "presentation/render.h"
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

void renderAll(const presentation::RenderInput& render) {
  using presentation::LifePresentation;
  base::Result<std::string> text = presentation::RenderText(render);
  if (!text.ok()) return;
  checkOutput("text", *text, false);
  for (LifePresentation mode :
       {LifePresentation::Rich, LifePresentation::Svg, LifePresentation::Html, LifePresentation::Video}) {
    base::Result<std::string> output = presentation::RenderPresentation(render, *text, mode);
    if (!output.ok()) continue;
    checkOutput(presentation::lifePresentationName(mode).data(), *output, mode == LifePresentation::Rich);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto normalized = dsl::ParseBytes(bytes);
  if (!normalized.ok()) return 0;
  auto compiled = dsl::CompileNormalized(std::move(normalized).value());
  if (!compiled.ok()) return 0;
  // The lens as a user would type it; "life" names the run without one.
  const size_t choice = size % (kKinds + 1);
  std::string lens;
  if (choice == kKinds) {
    lens = "workload";
    const auto& workloads = compiled->Manifest.Workloads;
    if (!workloads.empty() && !base::trimSpace(workloads.front().Name).empty()) {
      lens.append(":").append(workloads.front().Name);
    }
  } else if (choice > 0) {
    lens = projection::traversalKindName(static_cast<projection::TraversalKind>(choice));
  }
  auto life = pipeline::BuildLifeResult(std::move(compiled).value(), lens);
  if (!life.ok()) return 0;
  renderAll((*life)->Render);
  return 0;
}
