/*
 * Drives the command line in memory: argument lists go into the parser or an `App`, and the tests
 * compare exit codes, messages and the bytes that reached each stream. Recording and failing
 * writers take the place of the two streams, and a fake runner takes the place of the pipeline, so
 * most cases need no contract on disk. The `executeLife` and `FdWriter` tests at the end use the
 * real code on a missing path, a full device and a pipe. Messages are mostly compared whole, so
 * rewording one in the program breaks its case here.
 */
#include "app.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vorn::app {
namespace {

// Keeps every write so tests can see what reached each stream and in how many writes.
class RecordingWriter : public Writer {
 public:
  // The view is copied into a string, because the caller's buffer need not outlive the call.
  // Keeping one entry per call lets a test tell one whole screen from the same bytes sent in
  // pieces.
  base::Status write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    return base::Ok();
  }
  std::string all() const {
    std::string out;
    for (const std::string& w : writes) out += w;
    return out;
  }
  std::vector<std::string> writes;
};

// Refuses every write with the text `FdWriter` gives for a full device, so the path after a failed
// write can be tested without a real descriptor.
class FailingWriter : public Writer {
 public:
  base::Status write(std::string_view) override {
    ++attempts;
    return base::Error("write standard output: no space left on device");
  }
  int attempts = 0;
};

// Bold, red, the label, a reset and one unstyled space, spelled out in raw bytes rather than built
// with the screen helpers, so a change to the helpers' codes or their order shows up as a failure.
const std::string kErrorBanner = "\x1b[1m\x1b[31mQVR · ERROR\x1b[0m ";

// The writers must stay declared before `app`: members are initialised in declaration order, and
// `app` is built from references to them. It points at these two objects afterwards, so a copied
// Harness would still write into the original's recorders.
struct Harness {
  RecordingWriter out;
  RecordingWriter err;
  App app = NewApp(out, err);

  // The empty context has no cancellation and no `BeforeRun` hook, so runs through here also show
  // that the hook is optional.
  int run(const std::vector<std::string>& args) { return app.Run(Context{}, args); }
};

// Arguments are trimmed and blank ones dropped before they are counted: "  a.vorn\t", "" and " "
// make one positional argument, a.vorn. The extension matches in any letter case, but the path
// keeps the case it was typed in.
TEST(ParseLifeRequestTest, AcceptsInvocations) {
  using P = LifePresentation;
  struct Case {
    std::vector<std::string> args;
    LifeArgs want;
  };
  const std::vector<Case> cases = {
      {{"a.vorn"}, {"a.vorn", "", P::Rich, false}},
      {{"  a.vorn\t", "", " "}, {"a.vorn", "", P::Rich, false}},
      {{"dir/A.VORN"}, {"dir/A.VORN", "", P::Rich, false}},
      {{"x.Vorn", "--svg"}, {"x.Vorn", "", P::Svg, false}},
      {{"--html", "a.vorn"}, {"a.vorn", "", P::Html, false}},
      {{"a.vorn", "--video"}, {"a.vorn", "", P::Video, false}},
      {{"a.vorn", "--plain"}, {"a.vorn", "", P::Plain, false}},
      {{".vorn"}, {".vorn", "", P::Rich, false}},
      {{"./dir.d/a.vorn"}, {"./dir.d/a.vorn", "", P::Rich, false}},
      // The four primary words, written exactly, keep the presentation.
      {{"a.vorn", "--lens=semantic", "--svg"}, {"a.vorn", "semantic", P::Svg, false}},
      {{"a.vorn", "--lens", " lifecycle ", "--svg"}, {"a.vorn", "lifecycle", P::Svg, false}},
      {{"a.vorn", "--lens=relationships"}, {"a.vorn", "relationships", P::Rich, false}},
      {{"a.vorn", "--lens= adaptation", "--html"}, {"a.vorn", "adaptation", P::Html, false}},
      // Everything else prints plain text.
      {{"a.vorn", "--lens=Semantic", "--svg"}, {"a.vorn", "Semantic", P::Plain, false}},
      {{"a.vorn", "--lens=Lifecycle"}, {"a.vorn", "Lifecycle", P::Plain, false}},
      {{"a.vorn", "--lens=semantic:"}, {"a.vorn", "semantic:", P::Plain, false}},
      {{"a.vorn", "--lens=policy", "--html"}, {"a.vorn", "policy", P::Plain, false}},
      {{"a.vorn", "--lens=workload:api"}, {"a.vorn", "workload:api", P::Plain, false}},
      {{"a.vorn", "--lens", "drift"}, {"a.vorn", "drift", P::Plain, false}},
      // Help ends the walk: nothing before or after it is checked.
      {{"-h"}, {"", "", P::Rich, true}},
      {{"-h", "contract.yaml", "--bogus"}, {"", "", P::Rich, true}},
      {{"a.vorn", "b.vorn", "--help"}, {"", "", P::Rich, true}},
      {{"a.yaml", "--lens=life", " --help "}, {"", "", P::Rich, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto got = parseLifeRequest(c.args);
    // Fatal on purpose: the lines below read the value, which exists only on success. It also ends
    // the test at the first refused invocation, with the trace naming its arguments.
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(got->VornPath, c.want.VornPath);
    EXPECT_EQ(got->Lens, c.want.Lens);
    EXPECT_EQ(got->Help, c.want.Help);
    // A help result must have an empty path and lens even when both were read before the flag, as
    // in a.yaml, --lens=life, --help. Its presentation is left open, since no run follows.
    if (!c.want.Help) {
      EXPECT_EQ(got->Presentation, c.want.Presentation);
    }
  }
}

// Each case pins the whole message, and with it the order of the checks. Errors found while
// walking the arguments come before the positional count, the count before the extension, and the
// extension before the lens.
TEST(ParseLifeRequestTest, RejectsInvocations) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string exclusive =
      "presentation options are mutually exclusive; %s cannot be combined with another "
      "presentation option";
  // Puts the flag in place of the two characters of "%s" in a fresh copy of the template. The flag
  // named is the later of the two: --svg then --html reports --html, and a repeated --plain
  // reports itself.
  const auto exclusiveFor = [&](const std::string& flag) {
    std::string m = exclusive;
    return m.replace(m.find("%s"), 2, flag);
  };
  // With --lens=semantic followed by a bare --lens, the repeat is reported and not the missing
  // value, so the duplicate check runs first. In the option holding an escape byte, the raw string
  // expects the four visible characters \x1b, not the byte itself.
  const std::vector<Case> cases = {
      {{""}, "exactly one .vorn execution contract is required; got 0 positional arguments"},
      {{"--plain"}, "exactly one .vorn execution contract is required; got 0 positional arguments"},
      {{"a.vorn", "b.vorn"},
       "exactly one .vorn execution contract is required; got 2 positional arguments"},
      {{"a.vorn", "--plain", "--plain"}, exclusiveFor("--plain")},
      {{"a.vorn", "--svg", "--html"}, exclusiveFor("--html")},
      {{"a.vorn", "--video", " --svg "}, exclusiveFor("--svg")},
      {{"--plain", "--plain", "--help"}, exclusiveFor("--plain")},  // before help is reached
      {{"a.vorn", "--lens"}, "--lens requires a value"},
      {{"a.vorn", "--lens", "--plain"}, "--lens requires a value"},
      {{"a.vorn", "--lens", "   "}, "--lens requires a value"},
      {{"a.vorn", "--lens", "-x"}, "--lens requires a value"},
      {{"a.vorn", "--lens="}, "--lens requires a value"},
      {{"a.vorn", "--lens= \t"}, "--lens requires a value"},
      {{"a.vorn", "--lens", "semantic", "--lens=lifecycle"}, "--lens may be specified only once"},
      {{"a.vorn", "--lens=semantic", "--lens"}, "--lens may be specified only once"},
      {{"a.vorn", "--LENS=semantic"}, R"(unknown option "--LENS=semantic")"},
      {{"a.vorn", "-"}, R"(unknown option "-")"},
      {{"a.vorn", "--Plain"}, R"(unknown option "--Plain")"},
      {{"--bogus", "-h"}, R"(unknown option "--bogus")"},
      {{"a.vorn", "-\x1b[2J"}, R"(unknown option "-\x1b[2J")"},
      // The first error ends the walk.
      {{"a.vorn", "b.vorn", "--bogus"}, R"(unknown option "--bogus")"},
      {{"a.yaml"}, R"(execution contract "a.yaml" must use the .vorn extension)"},
      {{"a.vorn.bak"}, R"(execution contract "a.vorn.bak" must use the .vorn extension)"},
      {{"dir.vorn/contract"},
       R"(execution contract "dir.vorn/contract" must use the .vorn extension)"},
      {{"contract"}, R"(execution contract "contract" must use the .vorn extension)"},
      {{"a.vorn/"}, R"(execution contract "a.vorn/" must use the .vorn extension)"},
      // The extension is checked before the lens.
      {{"a.yaml", "--lens=life"}, R"(execution contract "a.yaml" must use the .vorn extension)"},
      {{"a.vorn", "--lens=life"}, R"(projection traversal: unsupported lens "life")"},
      {{"a.vorn", "--lens=DRIFT:Name"},
       R"(projection traversal: lens "drift" does not accept selector "Name")"},
      {{"a.vorn", "--lens=workload:"}, "projection traversal: workload selector is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto got = parseLifeRequest(c.args);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), c.message);
  }
}

// Success goes to standard output with code 0 and a usage error to standard error with code 2.
// Command words are trimmed but case-sensitive, so " help\t" works and "Help" is unknown. Each
// `life` row stops at the entrance, the help or a usage error, so the real pipeline set by
// `NewApp` is not started.
TEST(RunTest, DispatchesCommandsToTheirStreamsAndCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
    bool toStdout;
    std::string contains;
  };
  const std::vector<Case> cases = {
      {{}, 0, true, "RELEASE 1 · execution authoring preview"},
      {{"help"}, 0, true, "RELEASE 1 · execution authoring preview"},
      {{" help\t"}, 0, true, "RELEASE 1 · execution authoring preview"},
      {{"-h", "ignored"}, 0, true, "RELEASE 1 · execution authoring preview"},
      {{"--help"}, 0, true, "RELEASE 1 · execution authoring preview"},
      {{"Help"}, 2, false, R"(unknown command "Help")"},
      {{"LIFE"}, 2, false, R"(unknown command "LIFE")"},
      {{""}, 2, false, R"(unknown command "")"},
      {{"life"}, 0, true, "EXPLORE THE VORN"},
      {{" life ", "--help"}, 0, true, "FOCUSED PERSPECTIVES"},
      {{"life", ""}, 2, false, "got 0 positional arguments"},
      {{"life", "a.yaml"}, 2, false, "INVOCATION · no Vorn execution was projected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Harness h;
    EXPECT_EQ(h.run(c.args), c.code);
    const RecordingWriter& used = c.toStdout ? h.out : h.err;
    const RecordingWriter& unused = c.toStdout ? h.err : h.out;
    // Fatal because the next line indexes the first write. Exactly one write also means that a
    // screen is built completely before it is sent.
    ASSERT_EQ(used.writes.size(), 1u) << "one screen, one write";
    EXPECT_NE(used.writes[0].find(c.contains), std::string::npos) << used.writes[0];
    EXPECT_TRUE(unused.writes.empty());
  }
}

// Both streams share one recorder, so output sent to either would be seen. A missing error writer
// alone is enough for code 1, even for --help, which would otherwise need only standard output.
TEST(RunTest, MissingWriterPrintsNothing) {
  RecordingWriter out;
  App app = NewApp(out, out);
  app.Stderr = nullptr;
  EXPECT_EQ(app.Run(Context{}, {"--help"}), 1);
  // Called directly, without passing through `Run`, so `CmdLife` has to make the same check
  // itself.
  EXPECT_EQ(app.CmdLife(Context{}, {}), 1);
  EXPECT_TRUE(out.writes.empty());
}

// The four invocations are the screens that normally end with code 0: root help with and without
// the flag, the life entrance and the life help. When the screen cannot be written the code
// becomes 1 and the reason goes to the other stream.
TEST(RunTest, FailedWriteToStandardOutputIsAFailure) {
  FailingWriter out;
  RecordingWriter err;
  const App app = NewApp(out, err);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--help"}, {"life"}, {"life", "-h"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    // The writers live across the loop, so the previous round's error line has to go before the
    // exact comparison.
    err.writes.clear();
    EXPECT_EQ(app.Run(Context{}, args), 1);
    EXPECT_EQ(err.all(), kErrorBanner + "write standard output: no space left on device\n");
  }
}

// A life runner that hands back a prepared output and keeps the request it was given.
struct FakeRunner {
  // The outcomes are tried in order: a set error wins, then the thrown exception, and otherwise
  // `output` is returned, which may be empty.
  std::optional<base::Error> error;
  bool outOfMemory = false;
  std::string output;
  // Shared rather than held by value, because the fake is copied into the case table and again
  // into its runner. All those copies write to the same request, so a test can read it through the
  // fake it still holds.
  std::shared_ptr<LifeRequest> seen = std::make_shared<LifeRequest>();

  LifeRunner runner() const {
    // Captures a copy of the fake, so the runner stays valid after the fake is gone. Fields
    // changed after this call do not reach it, which is why tests fill in the fake first.
    return [*this](const Context&, const LifeRequest& request) -> base::Result<std::string> {
      *seen = request;
      if (error) return *error;
      // Thrown and not returned: the app has to catch it and still print one error line with code
      // 1.
      if (outOfMemory) throw std::bad_alloc();
      return output;
    };
  }
};

// Every row uses the same arguments, so only the runner's result varies. A failure gives code 1
// and the banner line, while an empty output is a success that leaves both streams empty.
TEST(CmdLifeTest, ReportsRunnerOutcomes) {
  struct Case {
    std::string name;
    FakeRunner fake;
    int code;
    std::string stdoutText;
    std::string stderrText;
  };
  const auto failing = [](const char* message) {
    FakeRunner f;
    f.error = base::Error(message);
    return f;
  };
  FakeRunner outOfMemory;
  outOfMemory.outOfMemory = true;
  FakeRunner empty;
  FakeRunner written;
  written.output = "VORN LIFE\n";

  const std::vector<Case> cases = {
      {"runner error", failing("compile \"a.vorn\": dsl: boom"), 1, "",
       kErrorBanner + "compile \"a.vorn\": dsl: boom\n"},
      {"contract text in an error cannot drive the terminal",
       failing("dsl emit: kind \x1b]0;owned\x07 \xc2\x9b" "2J"), 1, "",
       kErrorBanner + "dsl emit: kind \\x1b]0;owned\\x07 \\u009b2J\n"},
      {"a run out of memory", outOfMemory, 1, "", kErrorBanner + "out of memory\n"},
      {"nothing to print", empty, 0, "", ""},
      {"output is written as produced", written, 0, "VORN LIFE\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.app.runLife = c.fake.runner();
    // "Policy" is trimmed but keeps its capital. It is not one of the four primary words, so the
    // runner must receive Plain in spite of --svg. A request starts out as Rich, so the last check
    // below cannot pass unless the runner was called.
    EXPECT_EQ(h.run({"life", " x.vorn ", "--lens", " Policy ", "--svg"}), c.code);
    EXPECT_EQ(h.out.all(), c.stdoutText);
    EXPECT_LE(h.out.writes.size(), 1u);
    EXPECT_EQ(h.err.all(), c.stderrText);
    EXPECT_LE(h.err.writes.size(), 1u);
    EXPECT_EQ(c.fake.seen->VornPath, "x.vorn");
    EXPECT_EQ(c.fake.seen->Lens, "Policy");
    EXPECT_EQ(c.fake.seen->Presentation, LifePresentation::Plain);
  }
}

TEST(CmdLifeTest, FailedWriteOfTheOutputIsAFailure) {
  FailingWriter out;
  RecordingWriter err;
  App app = NewApp(out, err);
  FakeRunner written;
  written.output = "VORN LIFE\n";
  app.runLife = written.runner();
  EXPECT_EQ(app.Run(Context{}, {"life", "x.vorn"}), 1);
  EXPECT_EQ(err.all(), kErrorBanner + "write standard output: no space left on device\n");
}

// A bad lens and a bad extension both end with code 2 before the pipeline, although neither file
// exists. Both runs share one harness, hence two error writes at the end.
TEST(CmdLifeTest, UsageErrorsNeverReachTheRunner) {
  Harness h;
  bool ran = false;
  h.app.runLife = [&](const Context&, const LifeRequest&) -> base::Result<std::string> {
    ran = true;
    return base::Error("unexpected");
  };
  EXPECT_EQ(h.run({"life", "missing.vorn", "--lens=life"}), 2);
  EXPECT_EQ(h.run({"life", "missing.yaml"}), 2);
  EXPECT_FALSE(ran);
  EXPECT_EQ(h.err.writes.size(), 2u);
}

TEST(CmdLifeTest, ReadiesTheProcessOnlyForARun) {
  const std::vector<std::pair<std::vector<std::string>, int>> cases = {
      {{"life", "x.vorn"}, 1},
      {{"life", "x.vorn", "--lens", "policy", "--html"}, 1},
      {{"life"}, 0},
      {{"life", "--help"}, 0},
      {{"life", "missing.yaml"}, 0},
      {{"--help"}, 0},
      {{"nope"}, 0},
  };
  // The trace uses the last argument, so each row needs at least one. Exit codes are ignored here:
  // the number of hook calls is what tells a run from a help or error screen.
  for (const auto& [args, readied] : cases) {
    SCOPED_TRACE(args.back());
    Harness h;
    FakeRunner written;
    written.output = "VORN LIFE\n";
    h.app.runLife = written.runner();
    int calls = 0;
    Context ctx;
    ctx.BeforeRun = [&calls] { ++calls; };
    h.app.Run(ctx, args);
    EXPECT_EQ(calls, readied);
  }
}

// The three calls follow the order of the checks: cancellation, then an empty path, then
// compiling. The first and last use the same request, so the cancelled context alone accounts for
// the different error.
TEST(ExecuteLifeTest, StopsAtTheFirstFailure) {
  const LifeRequest request{" tests/none.vorn ", "semantic", LifePresentation::Rich};

  Context cancelledContext;
  cancelledContext.Err = base::Error("context canceled");
  auto cancelled = App::executeLife(cancelledContext, request);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message(), "context canceled");

  auto empty = App::executeLife(Context{}, LifeRequest{" \t", "", LifePresentation::Rich});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message(), "execution contract path is empty");

  // The path is relative to the working directory and must not exist there. The message shows it
  // trimmed, and each layer it passed through has put its own prefix in front of the system's
  // reason.
  auto compiled = App::executeLife(Context{}, request);
  ASSERT_FALSE(compiled.ok());
  EXPECT_EQ(compiled.error().message(),
            R"(compile "tests/none.vorn": dsl compile: parse "tests/none.vorn": )"
            R"(dsl: read file: open tests/none.vorn: no such file or directory)");
}

TEST(FdWriterTest, ReportsTheSystemReason) {
  // Linux's /dev/full fails every write with "no space left on device", which gives a real system
  // error without filling a disk.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // `FdWriter` has no destructor that closes the descriptor, so the test closes it itself.
  FdWriter writer(fd, "standard output");
  auto status = writer.write("text");
  ::close(fd);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "write standard output: no space left on device");
}

TEST(FdWriterTest, WritesEverythingThroughAPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Larger than a pipe buffer, so the writer has to continue after partial writes.
  std::string payload(1 << 20, '\0');
  // The letters repeat every 26 bytes, which does not divide 4096. A lost or repeated 4096-byte
  // block would shift what follows by 14 letters and fail the comparison.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
  std::string received;
  // The reader has to run alongside the writer: the payload is larger than the pipe holds, so a
  // single thread would block in the write with nobody draining it.
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<size_t>(n));
  });
  FdWriter writer(fds[1], "standard output");
  // Kept for later rather than asserted here, because leaving the test before the join would
  // destroy a running thread and end the process.
  const bool ok = writer.write(payload).ok();
  ::close(fds[1]);
  // The write end must be closed first: the reader's loop ends when `read` returns 0, which needs
  // every write end closed. `received` may be read only after this join.
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(ok);
  EXPECT_EQ(received, payload);
}

}  // namespace
}  // namespace vorn::app
