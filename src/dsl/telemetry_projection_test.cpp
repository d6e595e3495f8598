/*
 * Checks how a telemetry contract is turned into its two outputs: a manifest record built by
 * ToManifestTelemetry, and a reflex program updated in place by ApplyToReflexProgram. The manifest
 * keeps metrics and signals in separate lists, while the program holds one list in which a metric
 * and a signal of the same canonical name become a single entry. The merge rules are therefore
 * checked through the program first and then on the merge helpers directly. Inputs are written
 * with stray spaces, capitals and short names such as "gpu", and the expected values show the
 * normalised form, here "gpu_utilization".
 */
#include "dsl/telemetry_projection.h"

#include <gtest/gtest.h>

#include "dsl/contract_reader.h"

namespace vorn::dsl {
namespace {

using base::Mapping;
using base::Value;

// Stores the name exactly as given, so trimming and canonical spelling are left to the code under
// test. Fields that are not set here keep their defaults, and an id of 0 stands for "no id given"
// in the merges below.
TelemetryObservable observable(std::string name, std::string_view cls, uint32_t id = 0) {
  TelemetryObservable o;
  o.Name = std::move(name);
  o.ID = id;
  o.Class = std::string(cls);
  return o;
}

// Sets the entries in the order listed, which lets a test build mappings with the same content in
// a different order. The values are copied because the elements of an initializer list are const.
Mapping mapping(std::initializer_list<std::pair<std::string, Value>> entries) {
  Mapping m;
  for (const auto& [k, v] : entries) m.set(k, v);
  return m;
}

TEST(TelemetryProjectionTest, EmptyContractProjectsToEmptySectionsAndLeavesProgramLists) {
  TelemetryContract contract;
  manifest::TelemetrySpec record = ToManifestTelemetry(contract);
  EXPECT_TRUE(record.Metrics.empty());
  EXPECT_TRUE(record.Signals.empty());
  EXPECT_TRUE(record.Baselines.empty());
  EXPECT_TRUE(record.Drift.empty());

  // A list the contract has no entries for stays as the program had it.
  reflexspec::Program program;
  program.Signals.push_back({"kept", 0, "", "", "", "", {}});
  program.Drifts.push_back({"kept_drift", "kept > 1", 0, "", "", {}});
  ASSERT_TRUE(ApplyToReflexProgram(contract, &program).ok());
  ASSERT_EQ(program.Signals.size(), 1u);
  EXPECT_EQ(program.Signals[0].Name, "kept");
  ASSERT_EQ(program.Drifts.size(), 1u);
  // Neither side had a baseline, so applying an empty contract must not create one.
  EXPECT_TRUE(program.Baselines.empty());
}

TEST(TelemetryProjectionTest, NilProgramFails) {
  // The contract is empty as well, so the null program has to be reported even when there is
  // nothing to write into it.
  auto status = ApplyToReflexProgram(TelemetryContract{}, nullptr);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "dsl telemetry contract: reflex program is nil");
}

TEST(TelemetryProjectionTest, MetricAndSignalOfOneNameStayApartInManifestAndMergeInProgram) {
  TelemetryContract contract;
  // The two names are spelled differently, "gpu" and "gpu_util", but share the canonical name
  // "gpu_utilization". Only that shared form makes them one observable in the program.
  TelemetryObservable metric = observable("gpu", "metric", 7);
  metric.Kind = " Gauge ";
  TelemetryObservable signal = observable("gpu_util", "signal");
  signal.Source = "  dcgm ";
  signal.Kind = "gauge";
  contract.Metrics.push_back(metric);
  contract.Signals.push_back(signal);

  manifest::TelemetrySpec record = ToManifestTelemetry(contract);
  ASSERT_EQ(record.Metrics.size(), 1u);
  // The id 7 belongs to the metric alone. The signal below keeps id 0, because nothing is carried
  // from one list to the other in the manifest.
  EXPECT_EQ(record.Metrics[0], (manifest::TelemetryMetric{"gpu_utilization", 7, "gauge"}));
  ASSERT_EQ(record.Signals.size(), 1u);
  EXPECT_EQ(record.Signals[0],
            (manifest::TelemetrySignal{"gpu_utilization", 0, "gauge", "dcgm", "", ""}));

  reflexspec::Program program;
  ASSERT_TRUE(ApplyToReflexProgram(contract, &program).ok());
  // Each side fills what the other lacks: the id 7 comes from the metric, since the signal's 0
  // counts as unset, and the source "dcgm" comes from the signal. The kinds " Gauge " and "gauge"
  // agree once trimmed and lowered.
  ASSERT_EQ(program.Signals.size(), 1u);
  EXPECT_EQ(program.Signals[0].Name, "gpu_utilization");
  EXPECT_EQ(program.Signals[0].ID, 7u);
  EXPECT_EQ(program.Signals[0].Kind, "gauge");
  EXPECT_EQ(program.Signals[0].Source, "dcgm");
}

// Each case pairs one metric with one signal named "x" and applies them to a program that already
// has a signal. Either the pair merges into one entry, or the call fails with the exact message
// given.
TEST(TelemetryProjectionTest, MergeConflictsAndAgreements) {
  struct Case {
    const char* name;
    TelemetryObservable metric;
    TelemetryObservable signal;
    const char* wantError;  // empty: merges
  };
  // Takes the observable by value, so the edit changes a private copy and the result can be
  // written inline in the table.
  auto with = [](TelemetryObservable o, auto edit) {
    edit(o);
    return o;
  };
  // In the messages the metric is the left side and the signal the right, so ids 3 and 4 read "3
  // != 4". Kinds are compared without regard to case and reported in lower case, whereas a source
  // is trimmed but keeps its case. A field that is unset on one side never conflicts. The last two
  // cases print "left=1 right=1" because the integer 1, the float 1.0 and the text "1" have the
  // same text but different kinds, and the kind counts.
  const Case cases[] = {
      {"ids differ", observable("x", "metric", 3), observable("x", "signal", 4),
       "dsl telemetry contract: signal \"x\" conflicts with another observable declaration: "
       "metric ID mismatch: 3 != 4"},
      {"zero id takes other", observable("x", "metric", 0), observable("x", "signal", 3), ""},
      {"kinds differ in case", with(observable("x", "metric"), [](auto& o) { o.Kind = "GAUGE"; }),
       with(observable("x", "signal"), [](auto& o) { o.Kind = "gauge"; }), ""},
      {"kinds differ", with(observable("x", "metric"), [](auto& o) { o.Kind = "gauge"; }),
       with(observable("x", "signal"), [](auto& o) { o.Kind = "Counter"; }),
       "dsl telemetry contract: signal \"x\" conflicts with another observable declaration: "
       "kind mismatch: \"gauge\" != \"counter\""},
      {"source trimmed", with(observable("x", "metric"), [](auto& o) { o.Source = " a "; }),
       with(observable("x", "signal"), [](auto& o) { o.Source = "a"; }), ""},
      {"source keeps case", with(observable("x", "metric"), [](auto& o) { o.Source = "A"; }),
       with(observable("x", "signal"), [](auto& o) { o.Source = "a"; }),
       "dsl telemetry contract: signal \"x\" conflicts with another observable declaration: "
       "source mismatch: \"A\" != \"a\""},
      {"scope differs", with(observable("x", "metric"), [](auto& o) { o.Scope = "node"; }),
       with(observable("x", "signal"), [](auto& o) { o.Scope = "pod"; }),
       "dsl telemetry contract: signal \"x\" conflicts with another observable declaration: "
       "scope mismatch: \"node\" != \"pod\""},
      {"domain unset on one side", with(observable("x", "metric"), [](auto& o) { o.Domain = ""; }),
       with(observable("x", "signal"), [](auto& o) { o.Domain = "gpu"; }), ""},
      {"int and float differ",
       with(observable("x", "metric"), [](auto& o) { o.Meta = mapping({{"w", Value(1)}}); }),
       with(observable("x", "signal"), [](auto& o) { o.Meta = mapping({{"w", Value(1.0)}}); }),
       "dsl telemetry contract: signal \"x\" conflicts with another observable declaration: "
       "metadata conflict: key \"w\" has conflicting values: left=1 right=1"},
      {"number and text differ",
       with(observable("x", "metric"), [](auto& o) { o.Meta = mapping({{"w", Value(1)}}); }),
       with(observable("x", "signal"), [](auto& o) { o.Meta = mapping({{"w", Value("1")}}); }),
       "dsl telemetry contract: signal \"x\" conflicts with another observable declaration: "
       "metadata conflict: key \"w\" has conflicting values: left=1 right=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelemetryContract contract;
    contract.Metrics.push_back(c.metric);
    contract.Signals.push_back(c.signal);
    reflexspec::Program program;
    // Seeding the program with "before" makes both outcomes visible: a merge must replace this
    // entry and a failure must keep it.
    program.Signals.push_back({"before", 0, "", "", "", "", {}});
    auto status = ApplyToReflexProgram(contract, &program);
    if (std::string_view(c.wantError).empty()) {
      ASSERT_TRUE(status.ok()) << status.error().message();
      // One entry named "x" shows that the program's signal list was replaced, not appended to.
      ASSERT_EQ(program.Signals.size(), 1u);
      EXPECT_EQ(program.Signals[0].Name, "x");
    } else {
      // Asserted rather than expected, so that the error is not read from a status that succeeded.
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message(), c.wantError);
      // A failing call leaves the program as it was.
      ASSERT_EQ(program.Signals.size(), 1u);
      EXPECT_EQ(program.Signals[0].Name, "before");
    }
  }
}

// Calls the merge directly, with sides that differ in name case, class, id and kind. The id 3
// survives against 0, the kind missing on the left is taken from the right in lower case, and
// "derived" wins over "metric" as the class.
TEST(TelemetryProjectionTest, MergedObservableFields) {
  TelemetryObservable left = observable("x", "metric", 3);
  left.Meta = mapping({{"a", Value(1)}, {"same", Value("v")}});
  TelemetryObservable right = observable("X", "derived", 0);
  right.Kind = "Derived";
  right.Meta = mapping({{"same", Value("v")}, {"b", Value(true)}});
  auto merged = mergeTelemetryObservable(left, right);
  ASSERT_TRUE(merged.ok()) << merged.error().message();
  EXPECT_EQ(merged->Name, "x");
  EXPECT_EQ(merged->ID, 3u);
  EXPECT_EQ(merged->Class, "derived");
  EXPECT_EQ(merged->Kind, "derived");
  ASSERT_TRUE(merged->Meta.has_value());
  // The metadata is the union of both sides. The key "same" occurs in both with an equal value, so
  // it is kept once and is no conflict.
  EXPECT_EQ(*merged->Meta, mapping({{"a", Value(1)}, {"same", Value("v")}, {"b", Value(true)}}));

  // An empty class takes the other side's.
  auto unclassed = mergeTelemetryObservable(observable("x", ""), observable("x", "signal"));
  ASSERT_TRUE(unclassed.ok());
  EXPECT_EQ(unclassed->Class, "signal");

  // A name of only white space is empty once trimmed, and that is reported before the two names
  // are compared.
  auto emptyName = mergeTelemetryObservable(observable(" ", "metric"), observable("x", "signal"));
  ASSERT_FALSE(emptyName.ok());
  EXPECT_EQ(emptyName.error().message(), "observable name is empty");
  // Names are compared in canonical form and the message quotes that form, so "GPU" and "bw"
  // appear as "gpu_utilization" and "bandwidth".
  auto differ = mergeTelemetryObservable(observable("GPU", "metric"), observable("bw", "signal"));
  ASSERT_FALSE(differ.ok());
  EXPECT_EQ(differ.error().message(), "cannot merge \"gpu_utilization\" with \"bandwidth\"");
}

TEST(TelemetryProjectionTest, MetaMergeReportsFirstConflictInByteOrderAndDropsEmptyResult) {
  // Both keys conflict and "z" is written first on each side. The error must still name "b", so
  // the message does not depend on the authored order.
  Mapping left = mapping({{"z", Value(1)}, {"b", Value(1)}});
  Mapping right = mapping({{"z", Value(2)}, {"b", Value(2)}});
  auto merged = mergeTelemetryMeta(&left, &right);
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error().message(), "key \"b\" has conflicting values: left=1 right=2");

  auto none = mergeTelemetryMeta(nullptr, nullptr);
  ASSERT_TRUE(none.ok());
  // Nothing to merge gives a successful result holding an absent mapping, not an empty one. Two
  // empty mappings below must give the same.
  EXPECT_FALSE(none->has_value());
  Mapping empty;
  auto emptyBoth = mergeTelemetryMeta(&empty, &empty);
  ASSERT_TRUE(emptyBoth.ok());
  EXPECT_FALSE(emptyBoth->has_value());
  auto onlyRight = mergeTelemetryMeta(nullptr, &right);
  ASSERT_TRUE(onlyRight.ok());
  ASSERT_TRUE(onlyRight->has_value());
  // The first star unwraps the result and the second the optional mapping inside it.
  EXPECT_EQ(**onlyRight, right);
}

TEST(TelemetryProjectionTest, MetaValuesCompareDeeplyWhateverTheMappingOrder) {
  // The two values hold the same entries in opposite order, with a list nested under "b", so
  // equality has to look entries up by key and descend into the values.
  Value ab = Value(mapping({{"a", Value(1)}, {"b", Value(base::List{Value("x"), Value(2.5)})}}));
  Value ba = Value(mapping({{"b", Value(base::List{Value("x"), Value(2.5)})}, {"a", Value(1)}}));
  EXPECT_TRUE(telemetryMetaValuesEqual(ab, ba));
  // Only the order of mapping keys is ignored; the order of list elements is part of the value.
  Value listOrder = Value(mapping({{"a", Value(1)}, {"b", Value(base::List{Value(2.5), Value("x")})}}));
  EXPECT_FALSE(telemetryMetaValuesEqual(ab, listOrder));
  // A text-to-text mapping equals the text-keyed mapping with the same entries.
  Value strings = Value(base::StringMap{{"k", "v"}});
  EXPECT_TRUE(telemetryMetaValuesEqual(strings, Value(mapping({{"k", Value("v")}}))));
  // A mapping with keys of other kinds compares by the text of its keys.
  Value numberKeys = Value(base::AnyMap{{Value(1), Value("a")}});
  EXPECT_TRUE(telemetryMetaValuesEqual(numberKeys, Value(mapping({{"1", Value("a")}}))));
  // Both sides print as "true", so this fails if values are compared by their text alone.
  EXPECT_FALSE(telemetryMetaValuesEqual(Value(true), Value("true")));
  EXPECT_TRUE(telemetryMetaValuesEqual(Value(nullptr), Value(nullptr)));
}

// Five declarations give three observables: the blank name is skipped, and "B" with id 9 folds
// into the metric "b", which had no id. The result is then ordered a, b, c.
TEST(TelemetryProjectionTest, ProgramObservablesSortedByNameWhateverTheAuthoredOrder) {
  TelemetryContract contract;
  contract.Metrics.push_back(observable("b", "metric"));
  contract.Metrics.push_back(observable("a", "metric"));
  contract.Metrics.push_back(observable("  ", "metric"));  // skipped without error
  contract.Signals.push_back(observable("c", "signal"));
  contract.Signals.push_back(observable("B", "signal", 9));
  auto observables = ProgramObservables(contract);
  ASSERT_TRUE(observables.ok());
  ASSERT_EQ(observables->size(), 3u);
  EXPECT_EQ((*observables)[0].Name, "a");
  EXPECT_EQ((*observables)[1].Name, "b");
  EXPECT_EQ((*observables)[1].ID, 9u);
  EXPECT_EQ((*observables)[2].Name, "c");
  EXPECT_TRUE(ProgramObservables(TelemetryContract{})->empty());
}

// Follows one contract into both outputs. The manifest comparison covers only the names and the
// expressions, while duration, severity, domain and metadata are checked on the program.
TEST(TelemetryProjectionTest, DriftDetailsAndMetadataReachOnlyTheProgram) {
  TelemetryContract contract;
  TelemetryObservable metric = observable("gpu", "metric");
  metric.Meta = mapping({{"unit", Value("percent")}});
  contract.Metrics.push_back(metric);
  contract.Baselines.push_back({"GPU", "  < 80 ", mapping({{"note", Value("steady")}})});
  contract.Baselines.push_back({"gpu", " ", std::nullopt});  // no expectation: left out
  // The escaped bytes are the UTF-8 form of the "greater than or equal" sign, which must come out
  // as ">=". The metric name inside the condition is made canonical too, giving "gpu_utilization
  // >= 90".
  contract.Drifts.push_back({"Hot", "GPU \xE2\x89\xA5 90", 300, " high ", " gpu ",
                             mapping({{"owner", Value("ops")}})});

  manifest::TelemetrySpec record = ToManifestTelemetry(contract);
  ASSERT_EQ(record.Baselines.size(), 1u);
  EXPECT_EQ(record.Baselines[0], (manifest::TelemetryBaseline{"gpu_utilization", "< 80"}));
  ASSERT_EQ(record.Drift.size(), 1u);
  EXPECT_EQ(record.Drift[0], (manifest::TelemetryDrift{"hot", "gpu_utilization >= 90"}));

  reflexspec::Program program;
  ASSERT_TRUE(ApplyToReflexProgram(contract, &program).ok());
  ASSERT_EQ(program.Signals.size(), 1u);
  EXPECT_EQ(program.Signals[0].Meta.at("unit"), Value("percent"));
  ASSERT_EQ(program.Baselines.size(), 1u);
  EXPECT_EQ(program.Baselines[0].Signal, "gpu_utilization");
  EXPECT_EQ(program.Baselines[0].Expect, "< 80");
  EXPECT_EQ(program.Baselines[0].Meta.at("note"), Value("steady"));
  ASSERT_EQ(program.Drifts.size(), 1u);
  const reflexspec::Drift& drift = program.Drifts[0];
  EXPECT_EQ(drift.Name, "hot");
  EXPECT_EQ(drift.When, "gpu_utilization >= 90");
  EXPECT_EQ(drift.ForSec, 300);
  EXPECT_EQ(drift.Severity, "high");
  EXPECT_EQ(drift.Domain, "gpu");
  EXPECT_EQ(drift.Meta.at("owner"), Value("ops"));
}

TEST(TelemetryProjectionTest, CloneIsNormalisedAndDeep) {
  TelemetryObservable o = observable(" Loss ", "signal", 4);
  o.Kind = " Counter ";
  o.Scope = " pod ";
  Mapping inner = mapping({{"k", Value("v")}});
  o.Meta = mapping({{"nested", Value(inner)}});
  TelemetryObservable copy = cloneTelemetryObservable(o);
  EXPECT_EQ(copy.Name, "packet_loss");
  EXPECT_EQ(copy.Kind, "counter");
  EXPECT_EQ(copy.Scope, "pod");
  EXPECT_EQ(copy.ID, 4u);
  EXPECT_EQ(copy.Class, "signal");
  // Writes through the copy two levels down. A copy that shared its nested mapping with the source
  // would turn the source's "v" into "changed" as well.
  copy.Meta->find("nested")->asMap().set("k", Value("changed"));
  EXPECT_EQ(o.Meta->find("nested")->asMap().find("k")->asString(), "v");
}

}  // namespace
}  // namespace vorn::dsl
