#ifndef VORN_CMD_VORN_APP_H_
#define VORN_CMD_VORN_APP_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "presentation/render.h"

namespace vorn::app {

/// A destination for one stream's output; each call hands over a whole screen or result.
class Writer {
 public:
  virtual ~Writer() = default;
  /// Writes every byte or fails with "write <stream>: <reason>".
  virtual base::Status write(std::string_view bytes) = 0;
};

/// A Writer on an open file descriptor (standard output, standard error).
class FdWriter : public Writer {
 public:
  /// `name` appears in failures: "write standard output: no space left on device".
  FdWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  /// Loops over partial writes; a closed pipe keeps its default signal.
  base::Status write(std::string_view bytes) override;

 private:
  int fd_;
  std::string name_;
};

/// What a run consults once, before its pipeline starts; a cancelled run carries its reason.
struct Context {
  std::optional<base::Error> Err;
  /// Whether the process exits as soon as the run's output is written (the shell's own run):
  /// the model the output was written from is then left for the exit to give back.
  bool ExitsAfterRun = false;
  /// Called once an invocation is known to run the pipeline, before it starts: the shell readies
  /// the process for a run's memory there, so that help and usage screens do not pay for it.
  std::function<void()> BeforeRun;
};

/// How the life command presents its result.
using presentation::LifePresentation;

/// One accepted `life` invocation.
struct LifeRequest {
  std::string VornPath;
  std::string Lens;
  LifePresentation Presentation = LifePresentation::Rich;
};

/// The life arguments as read: the request's fields, or the help flag alone.
struct LifeArgs {
  std::string VornPath;
  std::string Lens;
  LifePresentation Presentation = LifePresentation::Rich;
  bool Help = false;
};

/// The pipeline behind `vorn life`: the finished output, or the error to print.
using LifeRunner = std::function<base::Result<std::string>(const Context&, const LifeRequest&)>;

/// The command-line application: two writers and the life pipeline.
class App {
 public:
  /// Help screens and the rendered result.
  Writer* Stdout = nullptr;
  /// Every error screen and line.
  Writer* Stderr = nullptr;
  /// The pipeline; `executeLife` unless a test substitutes its own.
  LifeRunner runLife;

  /// Dispatches the first argument and returns the exit code.
  int Run(const Context& ctx, const std::vector<std::string>& args) const;
  /// The `life` command on the arguments after the word `life`; returns the exit code.
  int CmdLife(const Context& ctx, const std::vector<std::string>& args) const;
  /// The pipeline on the request unless the context is cancelled; writes nothing.
  static base::Result<std::string> executeLife(const Context& ctx, const LifeRequest& request);

 private:
  int writeStdout(const std::string& bytes) const;
  void writeStderr(const std::string& bytes) const;
  int runtimeError(const base::Error& error) const;
  /// Runs the pipeline on an accepted request and writes its output; returns the exit code.
  int runAndWrite(const Context& ctx, const LifeRequest& request) const;
};

/// An App writing to the given streams, running the real pipeline.
App NewApp(Writer& stdoutWriter, Writer& stderrWriter);

/// The argument grammar of `vorn life`.
base::Result<LifeArgs> parseLifeArgs(const std::vector<std::string>& args);
/// The grammar plus every check that needs no file: path, extension, lens; forces plain text
/// for every lens but the four primary words.
base::Result<LifeArgs> parseLifeRequest(const std::vector<std::string>& args);

}  // namespace vorn::app

#endif  // VORN_CMD_VORN_APP_H_
