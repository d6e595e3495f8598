#include "app.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "base/format.h"
#include "base/text.h"
#include "projection/traversal_request.h"
#include "screens.h"

namespace vorn::app {

namespace {

// The system's description of an errno in the lower case of the other messages; the
// description table, unlike strerror, does not depend on the locale.
std::string errnoText(int err) {
  const char* description = strerrordesc_np(err);
  if (description == nullptr) return base::format("errno %d", err);
  std::string text(description);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

struct PresentationOption {
  std::string_view flag;
  LifePresentation presentation;
};

constexpr PresentationOption kPresentationOptions[] = {
    {"--plain", LifePresentation::Plain},
    {"--html", LifePresentation::Html},
    {"--svg", LifePresentation::Svg},
    {"--video", LifePresentation::Video},
};

constexpr std::string_view kLensOption = "--lens";
constexpr std::string_view kLensPrefix = "--lens=";

// The extension is what follows the last "." of the last path element.
std::string_view pathExtension(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  if (slash != std::string_view::npos && dot < slash) return {};
  return path.substr(dot);
}

// Only the four primary words, written exactly, keep a styled or drawn presentation; the
// comparison is on the lens as typed, not on its parsed kind.
bool keepsPresentation(std::string_view lens) {
  return lens.empty() || lens == "semantic" || lens == "relationships" || lens == "lifecycle" ||
         lens == "adaptation";
}

// The render kinds that have a drawing, and so an SVG, HTML and motion page.
bool hasDrawing(std::string_view renderKind) {
  return renderKind == "life" || renderKind == "semantic" || renderKind == "lifecycle" ||
         renderKind == "adaptation" || renderKind == "relationships";
}

}  // namespace

base::Status FdWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::Error("write " + name_ + ": " + errnoText(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return base::Ok();
}

std::string_view lifePresentationName(LifePresentation presentation) {
  switch (presentation) {
    case LifePresentation::Rich:
      return "rich";
    case LifePresentation::Plain:
      return "plain";
    case LifePresentation::Html:
      return "html";
    case LifePresentation::Svg:
      return "svg";
    case LifePresentation::Video:
      return "video";
  }
  return {};
}

base::Result<LifeArgs> parseLifeArgs(const std::vector<std::string>& args) {
  LifeArgs parsed;
  bool presentationSet = false;
  bool lensSet = false;
  std::vector<std::string_view> positional;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = base::trimSpace(args[i]);
    if (arg.empty()) continue;

    if (arg == "-h" || arg == "--help") {
      parsed.Help = true;
      return parsed;
    }

    const PresentationOption* option = nullptr;
    for (const PresentationOption& candidate : kPresentationOptions) {
      if (arg == candidate.flag) option = &candidate;
    }
    if (option != nullptr) {
      if (presentationSet) {
        return base::errorf(
            "presentation options are mutually exclusive; %s cannot be combined with another "
            "presentation option",
            arg);
      }
      presentationSet = true;
      parsed.Presentation = option->presentation;
      continue;
    }

    if (arg == kLensOption) {
      if (lensSet) return base::Error("--lens may be specified only once");
      if (i + 1 >= args.size()) return base::Error("--lens requires a value");
      const std::string_view value = base::trimSpace(args[++i]);
      if (value.empty() || value.front() == '-') return base::Error("--lens requires a value");
      lensSet = true;
      parsed.Lens = std::string(value);
      continue;
    }

    if (base::startsWith(arg, kLensPrefix)) {
      if (lensSet) return base::Error("--lens may be specified only once");
      const std::string_view value = base::trimSpace(arg.substr(kLensPrefix.size()));
      if (value.empty()) return base::Error("--lens requires a value");
      lensSet = true;
      parsed.Lens = std::string(value);
      continue;
    }

    if (arg.front() == '-') return base::errorf("unknown option %q", arg);
    positional.push_back(arg);
  }

  if (positional.size() != 1) {
    return base::errorf(
        "exactly one .vorn execution contract is required; got %d positional arguments",
        positional.size());
  }
  parsed.VornPath = std::string(positional.front());
  return parsed;
}

base::Result<LifeArgs> parseLifeRequest(const std::vector<std::string>& args) {
  VORN_TRY(LifeArgs parsed, parseLifeArgs(args));
  if (parsed.Help) return LifeArgs{"", "", LifePresentation::Rich, true};

  const std::string_view path = base::trimSpace(parsed.VornPath);
  if (path.empty()) return base::Error("exactly one .vorn execution contract is required");
  if (!base::equalFold(pathExtension(path), ".vorn")) {
    return base::errorf("execution contract %q must use the .vorn extension", path);
  }

  const std::string_view lens = base::trimSpace(parsed.Lens);
  // Checked here so that a lens outside the grammar is a usage error and no file is read.
  VORN_CHECK(projection::ParseTraversalRequest(lens));

  LifeArgs request;
  request.VornPath = std::string(path);
  request.Lens = std::string(lens);
  request.Presentation =
      keepsPresentation(lens) ? parsed.Presentation : LifePresentation::Plain;
  return request;
}

App NewApp(Writer& stdoutWriter, Writer& stderrWriter) {
  App app;
  app.Stdout = &stdoutWriter;
  app.Stderr = &stderrWriter;
  app.runLife = &App::executeLife;
  return app;
}

int App::writeStdout(const std::string& bytes) const {
  if (bytes.empty()) return 0;
  auto written = Stdout->write(bytes);
  // Output that did not arrive is a failed run, not a success.
  if (!written.ok()) return runtimeError(written.error());
  return 0;
}

void App::writeStderr(const std::string& bytes) const {
  // Standard error is the last place to report to; a failure there has nowhere to go.
  (void)Stderr->write(bytes);
}

int App::runtimeError(const base::Error& error) const {
  std::string out;
  PrintLifeRuntimeError(out, error);
  writeStderr(out);
  return 1;
}

int App::Run(const Context& ctx, const std::vector<std::string>& args) const {
  if (Stdout == nullptr || Stderr == nullptr) return 1;
  std::string out;
  if (args.empty()) {
    PrintRootHelp(out);
    return writeStdout(out);
  }
  const std::string_view command = base::trimSpace(args.front());
  if (command == "help" || command == "-h" || command == "--help") {
    PrintRootHelp(out);
    return writeStdout(out);
  }
  if (command == "life") {
    return CmdLife(ctx, std::vector<std::string>(args.begin() + 1, args.end()));
  }
  PrintRootUsageError(out, base::errorf("unknown command %q", command));
  writeStderr(out);
  return 2;
}

int App::CmdLife(const Context& ctx, const std::vector<std::string>& args) const {
  if (Stdout == nullptr || Stderr == nullptr) return 1;
  std::string out;
  // Counted before trimming: one empty argument is an invocation, not the entrance.
  if (args.empty()) {
    PrintLifeEntrance(out);
    return writeStdout(out);
  }

  auto parsed = parseLifeRequest(args);
  if (!parsed.ok()) {
    PrintLifeUsageError(out, parsed.error());
    writeStderr(out);
    return 2;
  }
  if (parsed->Help) {
    PrintLifeHelp(out);
    return writeStdout(out);
  }

  const LifeRequest request{parsed->VornPath, parsed->Lens, parsed->Presentation};
  // Memory runs out only for a contract far beyond any this program is built for, or under a
  // tight limit on the process; either run fails with an error line like any other rather than
  // aborting. Unwinding has freed the run's products by the time the line is written.
  try {
    return runAndPresent(ctx, request);
  } catch (const std::bad_alloc&) {
    return runtimeError(base::Error("out of memory"));
  }
}

int App::runAndPresent(const Context& ctx, const LifeRequest& request) const {
  auto result = runLife ? runLife(ctx, request) : executeLife(ctx, request);
  if (!result.ok()) return runtimeError(result.error());
  const LifeResult* life = result->get();
  if (life == nullptr || !life->Projection || !life->Traversal) {
    return runtimeError(base::Error("canonical traversal returned incomplete result"));
  }
  const int code = life->Render ? present(request, *life->Render) : 0;
  if (Retain != nullptr) *Retain = std::move(*result);
  return code;
}

int App::present(const LifeRequest& request, const stage::RenderInput& render) const {
  // The text is rendered for every presentation, so a broken perspective fails the same way
  // whatever was asked for.
  auto text = stage::RenderText(render);
  if (!text.ok()) return runtimeError(text.error());
  if (text->empty()) return 0;

  base::Result<std::string> output = std::string();
  switch (request.Presentation) {
    case LifePresentation::Plain:
      output = std::move(*text);
      break;
    case LifePresentation::Rich:
      output = stage::RenderRichTerminal(*text, false, 0);
      break;
    case LifePresentation::Svg:
    case LifePresentation::Html:
    case LifePresentation::Video: {
      if (!hasDrawing(render.Kind)) {
        std::string err;
        PrintLifePresentationPending(err, lifePresentationName(request.Presentation));
        writeStderr(err);
        return 1;
      }
      if (request.Presentation == LifePresentation::Svg) {
        output = stage::RenderLifeSVG(render);
      } else if (request.Presentation == LifePresentation::Html) {
        output = stage::RenderLifeHTML(render);
      } else {
        output = stage::RenderLifeVideo(render);
      }
      break;
    }
    default:
      return runtimeError(base::errorf("unknown presentation mode %q",
                                       lifePresentationName(request.Presentation)));
  }
  if (!output.ok()) return runtimeError(output.error());
  return writeStdout(*output);
}

base::Result<std::unique_ptr<LifeResult>> App::executeLife(const Context& ctx,
                                                           const LifeRequest& request) {
  if (ctx.Err) return *ctx.Err;

  const std::string path(base::trimSpace(request.VornPath));
  if (path.empty()) return base::Error("execution contract path is empty");

  auto compiled = stage::CompileFile(path);
  if (!compiled.ok()) return base::errorf("compile %q: %w", path, compiled.error());
  if (!*compiled) return base::errorf("compile %q returned nil result", path);
  const stage::Manifest* manifest = stage::compiledManifest(**compiled);
  if (manifest == nullptr) return base::errorf("compile %q returned nil Manifest", path);
  const stage::ReflexProgram* program = stage::compiledReflexProgram(**compiled);
  if (program == nullptr) return base::errorf("compile %q returned nil ReflexProgram", path);
  const stage::VornLifecycle* lifecycle = stage::compiledVornLifecycle(**compiled);
  if (lifecycle == nullptr) return base::errorf("compile %q returned nil VornLifecycle", path);

  auto projected = stage::BuildVornExecutionProjection(*manifest, *program, *lifecycle);
  if (!projected.ok()) {
    return base::errorf("build accepted Vorn execution projection: %w", projected.error());
  }
  if (!*projected) return base::Error("build accepted Vorn execution projection returned nil");

  VORN_TRY(const projection::TraversalRequest traversal,
           projection::ParseTraversalRequest(request.Lens));

  auto plan = stage::BuildTraversalPlan(**projected, traversal);
  if (!plan.ok()) return base::errorf("build Vorn life traversal: %w", plan.error());
  if (!*plan) return base::Error("build Vorn life traversal returned nil");

  auto model = stage::BuildModel(**projected, **plan);
  if (!model.ok()) return base::errorf("build Vorn presentation model: %w", model.error());
  if (!*model) return base::Error("build Vorn presentation model returned nil");

  // Every kind the lens grammar yields has a render input.
  auto render = stage::NewRenderInput(**model);
  if (!render.ok()) return base::errorf("build Vorn render input: %w", render.error());

  auto life = std::make_unique<LifeResult>();
  life->VornPath = path;
  life->Compiled = std::move(*compiled);
  life->Projection = std::move(*projected);
  life->Traversal = std::move(*plan);
  life->Presentation = std::move(*model);
  life->Render = std::move(*render);
  return life;
}

}  // namespace vorn::app
