/*
 * Checks the canonical telemetry views and the verification that rests on them. sampleContract
 * supplies a contract with one entry of each kind, and ToManifestTelemetry and projectedProgram
 * turn it into a manifest section and a program that match it. The tests then change a copy of one
 * side and expect either "", meaning that the change is only one of spelling or order, or a
 * message with the views. The order of checks is pinned too: null program, projection error,
 * manifest, program.
 */
#include "dsl/verify_telemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text.h"
#include "dsl/telemetry_projection.h"

namespace vorn::dsl {
namespace {

using base::Status;

std::string messageOf(const Status& st) { return st.ok() ? "" : st.error().message(); }

// One metric with an identifier, one signal with a source, a baseline and a drift with
// window, severity and domain.
TelemetryContract sampleContract() {
  TelemetryContract c;
  // Entries are filled by position, so the braces follow the member order of the contract types.
  // The 7 is the identifier that appears in the views, as in M|gpu_utilization|7|gauge.
  c.Metrics.push_back({"gpu_utilization", 7, "gauge", "", "", "", "metric", std::nullopt});
  c.Signals.push_back({"ready", 0, "bool", "probe", "workload", "", "signal", std::nullopt});
  c.Baselines.push_back({"gpu_utilization", "< 80", std::nullopt});
  // The window 300, the severity and the domain show up in the program's view only; the manifest's
  // line for this drift ends after the condition.
  c.Drifts.push_back({"hot", "gpu_utilization > 90", 300, "high", "gpu", std::nullopt});
  return c;
}

reflexspec::Program projectedProgram(const TelemetryContract& contract) {
  reflexspec::Program p;
  // EXPECT is used since the function returns a value; the ASSERT macros return without one and
  // compile only in void functions.
  EXPECT_TRUE(ApplyToReflexProgram(contract, &p).ok());
  return p;
}

TEST(TelemetryViewTest, LinesAreCanonicalAndSorted) {
  manifest::TelemetrySpec record;
  // Entries are added as metric, signal, baseline, drift, while the expected view runs B, D, M, S,
  // because whole lines are sorted as text. Odd case, aliases and blanks are put in to be folded
  // away.
  record.Metrics.push_back({"GPU_Util", 7, " Gauge "});
  record.Signals.push_back({"ready", 0, "BOOL", " probe ", "workload", ""});
  record.Baselines.push_back({"gpu", " < 80 "});
  record.Drift.push_back({"hot", "gpu_util  ≥  90"});
  // The last "|" before the bracket belongs to the signal's empty domain, which keeps its place.
  EXPECT_EQ(canonicalManifestTelemetryView(record),
            "[B|gpu_utilization|< 80;D|hot|gpu_utilization >= 90;M|gpu_utilization|7|gauge;S|ready|0|bool|probe|"
            "workload|]");

  reflexspec::Program program;
  // A zero window is printed as 0 and not left out, and the empty severity and domain leave the
  // two closing separators.
  program.Drifts.push_back({"hot", "gpu_utilization > 90", 0, "", "", {}});
  EXPECT_EQ(canonicalProgramTelemetryView(program), "[D|hot|gpu_utilization > 90|0||]");
  EXPECT_EQ(canonicalProgramTelemetryView(reflexspec::Program{}), "[]");
  EXPECT_EQ(canonicalManifestTelemetryView({}), "[]");

  // Duplicate entries stay as two lines.
  record = manifest::TelemetrySpec();
  record.Baselines = {{"a", "1"}, {"a", "1"}};
  EXPECT_EQ(canonicalManifestTelemetryView(record), "[B|a|1;B|a|1]");
}

TEST(VerifyManifestProgramTelemetryTest, FaithfulProjectionsPass) {
  const TelemetryContract empty;
  const reflexspec::Program emptyProgram;
  // A contract without telemetry expects empty lists on both sides, so nothing projected is also a
  // valid match.
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&emptyProgram, empty, {})), "");

  const TelemetryContract contract = sampleContract();
  manifest::TelemetrySpec record = ToManifestTelemetry(contract);
  reflexspec::Program program = projectedProgram(contract);
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&program, contract, record)), "");

  // Other order, other letter case in kinds, aliased names and extra blanks still pass.
  std::reverse(program.Signals.begin(), program.Signals.end());
  // Stops the test if the list is empty, since indexing an empty vector is undefined behaviour.
  ASSERT_FALSE(record.Signals.empty());
  record.Signals[0].Kind = "BOOL";
  ASSERT_FALSE(record.Metrics.empty());
  record.Metrics[0].Name = "gpu_util";
  record.Baselines[0].Expect = "  < 80 ";
  // With these edits the plain field comparison no longer holds on either side, so the pass comes
  // from the canonical views.
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&program, contract, record)), "");
}

TEST(VerifyManifestProgramTelemetryTest, DifferencesFailWithBothViews) {
  const TelemetryContract contract = sampleContract();
  const manifest::TelemetrySpec record = ToManifestTelemetry(contract);
  const reflexspec::Program program = projectedProgram(contract);

  manifest::TelemetrySpec extra = record;
  // The added baseline shows up in the actual view after the other B line and not at the end, as
  // lines are sorted.
  extra.Baselines.push_back({"ready", "true"});
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&program, contract, extra)),
            "dsl telemetry E2 verification: manifest drift: expected "
            "[B|gpu_utilization|< 80;D|hot|gpu_utilization > 90;M|gpu_utilization|7|gauge;S|ready|0|bool|probe|"
            "workload|]; actual "
            "[B|gpu_utilization|< 80;B|ready|true;D|hot|gpu_utilization > 90;M|gpu_utilization|7|gauge;S|ready|0|"
            "bool|probe|workload|]");

  reflexspec::Program lost = program;
  ASSERT_EQ(lost.Drifts.size(), 1u);
  // Clearing the severity turns 300|high|gpu into 300||gpu. The manifest has no severity, so it
  // still matches and the program is the side reported.
  lost.Drifts[0].Severity.clear();
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&lost, contract, record)),
            "dsl telemetry E2 verification: reflex program drift: expected "
            "[B|gpu_utilization|< 80;D|hot|gpu_utilization > 90|300|high|gpu;O|gpu_utilization|7|gauge|||;O|ready|0|"
            "bool|probe|workload|]; actual "
            "[B|gpu_utilization|< 80;D|hot|gpu_utilization > 90|300||gpu;O|gpu_utilization|7|gauge|||;O|ready|0|bool|"
            "probe|workload|]");

  // The manifest is compared before the program.
  EXPECT_TRUE(base::startsWith(messageOf(VerifyManifestProgramTelemetry(&lost, contract, extra)),
                               "dsl telemetry E2 verification: manifest drift: "));
}

TEST(VerifyManifestProgramTelemetryTest, CompileCacheGivesTheSameVerdicts) {
  const TelemetryContract contract = sampleContract();
  const manifest::TelemetrySpec record = ToManifestTelemetry(contract);
  const reflexspec::Program program = projectedProgram(contract);
  // One cache serves the calls below, so later ones run with whatever earlier ones left in it and
  // still have to give the uncached result.
  TelemetryExpressionCache cache;
  EXPECT_EQ(ToManifestTelemetryCached(contract, &cache), record);
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&program, contract, record, &cache)), "");

  // A drift whose condition differs only in spelling reads the same once canonical.
  manifest::TelemetrySpec respelled = record;
  ASSERT_EQ(respelled.Drift.size(), 1u);
  respelled.Drift[0].When = "GPU_Util  >  90";
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&program, contract, respelled, &cache)), "");
  // Run again without a cache, as the default null pointer has to lead to the same verdict.
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&program, contract, respelled)), "");

  reflexspec::Program lost = program;
  // A change of threshold from 90 to 91 is one of meaning and not of spelling, so it has to
  // survive canonicalization and fail.
  lost.Drifts[0].When = "gpu_utilization > 91";
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(&lost, contract, record, &cache)),
            messageOf(VerifyManifestProgramTelemetry(&lost, contract, record)));
  // Equal messages alone would also hold if both runs passed with "", so the start of the text is
  // checked as well.
  EXPECT_TRUE(base::startsWith(messageOf(VerifyManifestProgramTelemetry(&lost, contract, record, &cache)),
                               "dsl telemetry E2 verification: reflex program drift: "));
}

TEST(VerifyManifestProgramTelemetryTest, MissingProgramAndProjectionErrors) {
  const TelemetryContract contract = sampleContract();
  // The blank manifest does not match this contract either, which shows that the null program is
  // reported first.
  EXPECT_EQ(messageOf(VerifyManifestProgramTelemetry(nullptr, contract, {})),
            "dsl telemetry E2 verification: reflex program is nil");

  // A metric and a signal of one name with different identifiers cannot be merged into the
  // program; that is reported ahead of the manifest difference.
  TelemetryContract conflicting = contract;
  // The sample's metric of this name has identifier 7, so 8 creates the conflict.
  conflicting.Signals.push_back({"gpu_utilization", 8, "gauge", "", "", "", "signal", std::nullopt});
  // The blank program and manifest would fail the comparisons too, so the expected prefix proves
  // that the projection error comes before them. Only the prefix is checked because the rest of
  // the text comes from ApplyToReflexProgram.
  const reflexspec::Program program;
  const std::string message = messageOf(VerifyManifestProgramTelemetry(&program, conflicting, {}));
  EXPECT_TRUE(base::startsWith(message, "dsl telemetry E2 verification: project expected program telemetry: "))
      << message;
}

}  // namespace
}  // namespace vorn::dsl
