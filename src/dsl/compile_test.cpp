/*
 * Checks the error texts of the contract compiler, from opening a file to the first compile step
 * that fails, and the joining of rule findings into one status. Cases that need a file write their
 * bytes to a temporary one, compile it by path and compare the message, which quotes that path.
 * The others pass a tree or findings built in memory.
 */
#include "dsl/compile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"

namespace vorn::dsl {
namespace {

// Must stay in scope until the last compile of its path, since the destructor deletes the file.
class ContractFile {
 public:
  explicit ContractFile(std::string_view bytes) {
    std::string pattern = ::testing::TempDir() + "compile_XXXXXX";
    // mkstemp replaces the six X characters in place, so from here on the pattern holds the real
    // file name.
    int fd = mkstemp(pattern.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    path_ = pattern;
  }
  ~ContractFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A compile that succeeds gives "<ok>", which matches no expected message, so the comparison fails
// and shows why.
std::string compileError(const std::string& path) {
  auto got = CompileFile(path);
  return got.ok() ? std::string("<ok>") : got.error().message();
}

TEST(CompileFile, ReadingFailuresCarryTheWholeChain) {
  EXPECT_EQ(compileError(""), "dsl compile: path is empty");
  EXPECT_EQ(compileError(" \t\n "), "dsl compile: path is empty");

  const std::string missing = ::testing::TempDir() + "no_such_contract.vorn";
  // The path is given with blanks and a newline around it, yet the message quotes it trimmed.
  EXPECT_EQ(compileError("  " + missing + "\n"),
            "dsl compile: parse \"" + missing + "\": dsl: read file: open " + missing +
                ": no such file or directory");

  ContractFile list("- a\n- b\n");
  EXPECT_EQ(compileError(list.path()),
            "dsl compile: parse \"" + list.path() +
                "\": dsl: parse yaml: yaml: line 1: cannot decode !!seq into a mapping");

  ContractFile duplicate("zone: a\nzone: b\n");
  // Only the prefix is compared, as the rest is the YAML decoder's own wording.
  EXPECT_TRUE(base::startsWith(compileError(duplicate.path()),
                               "dsl compile: parse \"" + duplicate.path() + "\": dsl: parse yaml: yaml: "))
      << compileError(duplicate.path());

  ContractFile twoDocs("zone: a\n---\nzone: b\n");
  EXPECT_EQ(compileError(twoDocs.path()), "dsl compile: parse \"" + twoDocs.path() +
                                              "\": dsl: multiple YAML documents are not allowed");

  // A bare marker opens a document whose value is null, which is reported apart from input holding
  // no document.
  ContractFile empty("---\n");
  EXPECT_EQ(compileError(empty.path()),
            "dsl compile: parse \"" + empty.path() + "\": dsl: empty document");
}

TEST(CompileFile, StepFailuresAreWrappedWithThePath) {
  // A scalar under telemetry is valid YAML and passes normalising untouched, so the failure
  // belongs to a later step and the message lacks "parse".
  ContractFile badTelemetry("zone: eu\ntelemetry: 5\n");
  const std::string message = compileError(badTelemetry.path());
  EXPECT_TRUE(base::startsWith(message, "dsl compile: \"" + badTelemetry.path() +
                                            "\": extract telemetry contract: "))
      << message;

  ContractFile noZone("vorn: demo\nintent: serve\nrole: inference\nlineage: v1\n");
  const std::string emitMessage = compileError(noZone.path());
  EXPECT_TRUE(base::startsWith(emitMessage, "dsl compile: \"" + noZone.path() + "\": emit manifest: "))
      << emitMessage;
}

TEST(CompileNormalized, FirstStepFailureEndsTheRun) {
  NormalizeResult normalized;
  normalized.Canon.set("telemetry", base::Value(base::List{base::Value(1)}));
  auto got = CompileNormalized(std::move(normalized));
  ASSERT_FALSE(got.ok());
  EXPECT_TRUE(base::startsWith(got.error().message(), "extract telemetry contract: "))
      << got.error().message();
}

TEST(FormatRuleObservableIssues, JoinsFindingsInOrder) {
  EXPECT_TRUE(formatRuleObservableIssues({}).ok());

  // Blank names count as absent after trimming: rule "r2" with observable "  " gives only the rule
  // part. The third field never reaches the text.
  const std::vector<TelemetryContractIssue> issues = {
      {" r1 ", " gpu ", "undeclared_rule_reference", " not declared "},
      {"r1", "loss", "undeclared_rule_reference", "not declared"},
      {"r2", "  ", "undeclared_rule_reference", "no name"},
      {"", "bw", "undeclared_rule_reference", "no rule"},
      {" ", "", "undeclared_rule_reference", " bare message "},
  };
  auto got = formatRuleObservableIssues(issues);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(),
            "verify rule observable contract: "
            "rule \"r1\" observable \"gpu\": not declared; "
            "rule \"r1\" observable \"loss\": not declared; "
            "rule \"r2\": no name; "
            "observable \"bw\": no rule; "
            "bare message");
}

}  // namespace
}  // namespace vorn::dsl
