/*
 * Turns command-line arguments into a life run and its result into output and an exit code. Run
 * picks the command, CmdLife has the arguments parsed and checked, and runAndWrite calls the
 * pipeline through the replaceable runLife hook. The result comes back as one complete string
 * before it is written, so a run that fails in the pipeline leaves standard output untouched. Exit
 * codes are 0 for success, 1 for a failed run or failed output, and 2 for a usage error, with
 * messages sent to standard error.
 */
#include "app.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "base/format.h"
#include "base/text.h"
#include "pipeline/pipeline.h"
#include "projection/traversal_request.h"
#include "screens.h"

namespace vorn::app {

namespace {

struct PresentationOption {
  std::string_view flag;
  LifePresentation presentation;
};

// Rich has no flag of its own, so it cannot be asked for by name.
constexpr PresentationOption kPresentationOptions[] = {
    {"--plain", LifePresentation::Plain},
    {"--html", LifePresentation::Html},
    {"--svg", LifePresentation::Svg},
    {"--video", LifePresentation::Video},
};

// The two spellings are matched separately, the first as a whole argument and the second as a
// prefix. Something like "--lensx" fits neither and ends up as an unknown option.
constexpr std::string_view kLensOption = "--lens";
constexpr std::string_view kLensPrefix = "--lens=";

// The extension is what follows the last "." of the last path element.
std::string_view pathExtension(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  // A dot before the last slash belongs to a directory: in "a.b/contract" the dot is at 1 and the
  // slash at 3, so there is no extension.
  if (slash != std::string_view::npos && dot < slash) return {};
  return path.substr(dot);
}

}  // namespace

base::Status FdWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes, as pipes and terminals can; what it took is dropped
    // from the front and the loop offers the rest. A signal that arrives before anything is
    // written just repeats the call.
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::Error("write " + name_ + ": " + base::errnoText(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return base::Ok();
}

// Reads the arguments in one pass from left to right, so the first problem met is the one
// reported. Help ends the pass at once: "--help --foo" gives help, while "--foo --help" gives the
// unknown option error.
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
      // Tracked by a flag rather than by comparing values, so repeating the same option, as in
      // "--plain --plain", is refused too.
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
      // A leading dash means the value was left out and the next option follows, as in "--lens
      // --plain". The "--lens=" form below has no such doubt and passes a leading dash on to the
      // lens grammar.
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

    // arg is not empty here, so front() has a character to read. A lone "-" or "--" is refused as
    // well: neither has a special meaning.
    if (arg.front() == '-') return base::errorf("unknown option %q", arg);
    positional.push_back(arg);
  }

  // Counted after the loop, so a bad option is reported ahead of a missing or surplus path.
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
  // Returned before the path checks, because a help request usually comes without a path.
  if (parsed.Help) return LifeArgs{"", "", LifePresentation::Rich, true};

  const std::string_view path = base::trimSpace(parsed.VornPath);
  if (path.empty()) return base::Error("exactly one .vorn execution contract is required");
  // Letter case is ignored, so "a.VORN" is accepted.
  if (!base::equalFold(pathExtension(path), ".vorn")) {
    return base::errorf("execution contract %q must use the .vorn extension", path);
  }

  const std::string_view lens = base::trimSpace(parsed.Lens);
  // Checked here so that a lens outside the grammar is a usage error and no file is read.
  VORN_CHECK(projection::ParseTraversalRequest(lens));

  LifeArgs request;
  request.VornPath = std::string(path);
  request.Lens = std::string(lens);
  // A lens that does not keep the presentation falls back to Plain without an error, even when
  // another presentation was asked for.
  request.Presentation =
      presentation::lensKeepsPresentation(lens) ? parsed.Presentation : LifePresentation::Plain;
  return request;
}

// The App stores only the addresses of the two writers, so both must outlive it.
App NewApp(Writer& stdoutWriter, Writer& stderrWriter) {
  App app;
  app.Stdout = &stdoutWriter;
  app.Stderr = &stderrWriter;
  app.runLife = &App::executeLife;
  return app;
}

int App::writeStdout(const std::string& bytes) const {
  // Returns an exit code, not a status, so callers can return it directly. Empty output counts as
  // success without touching the writer.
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
  // Without both writers there is nowhere to report a problem, so the exit code is the only sign.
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
  // Called only once the arguments are accepted, so help and usage errors never trigger it.
  if (ctx.BeforeRun) ctx.BeforeRun();
  // Memory runs out only for a contract far beyond any this program is built for, or under a
  // tight limit on the process; either run fails with an error line like any other rather than
  // aborting. Unwinding has freed the run's products by the time the line is written.
  try {
    // Writing the output happens inside the try as well. Exceptions other than bad_alloc pass
    // through to the caller.
    return runAndWrite(ctx, request);
  } catch (const std::bad_alloc&) {
    return runtimeError(base::Error("out of memory"));
  }
}

int App::runAndWrite(const Context& ctx, const LifeRequest& request) const {
  // An App with no hook set falls back to the real pipeline.
  auto output = runLife ? runLife(ctx, request) : executeLife(ctx, request);
  if (!output.ok()) return runtimeError(output.error());
  return writeStdout(*output);
}

base::Result<std::string> App::executeLife(const Context& ctx, const LifeRequest& request) {
  // An error already present in the context ends the run before the contract is opened.
  if (ctx.Err) return *ctx.Err;
  return pipeline::RunLife(request.VornPath, request.Lens, request.Presentation,
                           ctx.ExitsAfterRun ? pipeline::ModelRelease::AtExit : pipeline::ModelRelease::Freed);
}

}  // namespace vorn::app
