/*
 * Checks how the telemetry section of a contract is extracted, canonicalised, classified and
 * validated. YAML text is parsed into a canonical tree and passed to ExtractTelemetryContract;
 * small helpers carry that path and flatten the results into string lists that one expectation can
 * compare. The number and duration readers are also called directly with decoded values, which
 * reaches inputs such as NaN without YAML. Contracts built by hand exercise Validate and
 * applyDerivedClassification apart from extraction. Error texts are compared in full, except for
 * one prefix check, so rewording a message needs a matching change in these tables.
 */
#include "dsl/telemetry_contract.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/value.h"
#include "dsl/contract_reader.h"

namespace vorn::dsl {
namespace {

using base::Mapping;
using base::Value;

// The canonical tree of a small contract written as YAML.
Mapping canonOf(std::string_view yaml) {
  // A parse failure is recorded with EXPECT because ASSERT returns without a value, which does not
  // compile in a function that returns one. The caller then continues with an empty tree, so a
  // parse failure can bring further failures after it.
  auto parsed = ParseBytes(yaml);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message());
  return parsed.ok() ? parsed->Canon : Mapping{};
}

// Returns the Result unopened so that rejection tests can read the error. The second argument is
// an empty map and no expression cache is passed.
base::Result<TelemetryContract> extract(std::string_view yaml) {
  return ExtractTelemetryContract(canonOf(yaml), {});
}

// For contracts that must be accepted. A failure prints the YAML next to the error and yields an
// empty contract, so the expectations that follow in the caller may fail as well.
TelemetryContract extractOk(std::string_view yaml) {
  auto got = extract(yaml);
  EXPECT_TRUE(got.ok()) << yaml << "\n" << (got.ok() ? "" : got.error().message());
  return got.ok() ? std::move(got).value() : TelemetryContract{};
}

// Packs name, class and identifier into one text, such as "temp/metric/7", so a single comparison
// checks all three together with the order of the entries.
std::vector<std::string> names(const std::vector<TelemetryObservable>& list) {
  std::vector<std::string> out;
  for (const auto& o : list) out.push_back(o.Name + "/" + o.Class + "/" + std::to_string(o.ID));
  return out;
}

// The set is ordered by string comparison, so expected lists compared with this result must be
// written in sorted order.
std::vector<std::string> setItems(const TelemetryNameSet& set) { return {set.begin(), set.end()}; }

TEST(ExtractTelemetryContract, AbsentOrNullSectionIsEmpty) {
  // An absent key, a key without a value and an explicit null all have to give an empty contract
  // rather than the "must be a mapping/object" error.
  for (std::string_view yaml : {"vorn: a\n", "telemetry:\n", "telemetry: null\n"}) {
    auto got = extract(yaml);
    ASSERT_TRUE(got.ok()) << yaml;
    EXPECT_TRUE(got->Metrics.empty() && got->Signals.empty() && got->Baselines.empty() && got->Drifts.empty());
  }
  // The same rule for a tree with no keys at all, built without the YAML parser.
  auto empty = ExtractTelemetryContract(Mapping{}, {});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->Metrics.empty());
}

TEST(ExtractTelemetryContract, ReadsEveryForm) {
  // The input mixes the accepted entry forms: a bare name, an object named by "name", "metric" or
  // "signal", and mapping values that are an identifier, null or an object. The key c_sig is
  // renamed but keeps its place before d_sig, because entries are ordered by key and not by
  // resulting name. Its quoted id "12" is read as the number 12.
  TelemetryContract c = extractOk(R"(
telemetry:
  metrics:
    - gpu_util
    - {name: " Temp ", id: 7, kind: " Gauge ", source: " dcgm ", scope: " node ", domain: " gpu ",
       meta: {unit: C, tags: [a, b]}}
    - {metric: mem, metadata: not-a-mapping}
  signals:
    b_sig: 3
    a_sig: null
    c_sig: {signal: renamed, id: "12"}
    d_sig: {kind: derived}
  baselines:
    - {signal: temp, expect: " < 80 ", meta: {owner: ops}}
  drift:
    - {name: Hot, when: "Temp ≥ 90", for: 90s, severity: " high ", domain: " thermal "}
)");
  // Authored spellings come out canonical: "gpu_util" becomes "gpu_utilization" and " Temp "
  // becomes "temp". Entries without an id get 0.
  EXPECT_EQ(names(c.Metrics),
            (std::vector<std::string>{"gpu_utilization/metric/0", "temp/metric/7", "mem/metric/0"}));
  // Mapping entries are walked in byte order of their keys; a blank name falls back to the key.
  EXPECT_EQ(names(c.Signals), (std::vector<std::string>{"a_sig/signal/0", "b_sig/signal/3",
                                                         "renamed/signal/12", "d_sig/derived/0"}));
  const TelemetryObservable& temp = c.Metrics[1];
  // Kind is lower-cased as well as trimmed. The three fields after it are lower case in the input
  // already, so these expectations only show their trimming.
  EXPECT_EQ(temp.Kind, "gauge");
  EXPECT_EQ(temp.Source, "dcgm");
  EXPECT_EQ(temp.Scope, "node");
  EXPECT_EQ(temp.Domain, "gpu");
  ASSERT_TRUE(temp.Meta.has_value());
  // The text form lists the keys sorted, so "tags" comes before "unit" although "unit" was
  // authored first.
  EXPECT_EQ(base::defaultText(Value(*temp.Meta)), "map[tags:[a b] unit:C]");
  // Metadata that is not a mapping is dropped without an error.
  EXPECT_FALSE(c.Metrics[2].Meta.has_value());

  ASSERT_EQ(c.Baselines.size(), 1u);
  EXPECT_EQ(c.Baselines[0].Signal, "temp");
  // Only the outer blanks go; the one between the operator and the number stays.
  EXPECT_EQ(c.Baselines[0].Expect, "< 80");
  ASSERT_TRUE(c.Baselines[0].Meta.has_value());

  ASSERT_EQ(c.Drifts.size(), 1u);
  const TelemetryDriftContract& hot = c.Drifts[0];
  EXPECT_EQ(hot.Name, "hot");
  EXPECT_EQ(hot.When, "Temp ≥ 90");  // canonical only when projected
  EXPECT_EQ(hot.ForSec, 90);
  EXPECT_EQ(hot.Severity, "high");
  EXPECT_EQ(hot.Domain, "thermal");
}

TEST(ExtractTelemetryContract, MetricsMappingWalkedInByteOrder) {
  TelemetryContract c = extractOk("telemetry:\n  metrics: {loss: null, bw: 7}\n");
  // Short names are resolved in the mapping form too: "bw" becomes "bandwidth" and "loss" becomes
  // "packet_loss", with the mapped numbers used as identifiers.
  EXPECT_EQ(names(c.Metrics), (std::vector<std::string>{"bandwidth/metric/7", "packet_loss/metric/0"}));

  // In byte order digits (0x39 for "9") come before the underscore (0x5F), and that before
  // lower-case letters (from 0x61), which gives 9x, _c, a, b whatever the authored order.
  c = extractOk("telemetry:\n  metrics: {b: 1, a: 2, _c: 3, 9x: 4}\n");
  EXPECT_EQ(names(c.Metrics), (std::vector<std::string>{"9x/metric/4", "_c/metric/3", "a/metric/2", "b/metric/1"}));

  // Number keys are read by their text, so "10" sorts before "9".
  c = extractOk("telemetry:\n  signals: {9: 2, 10: 1}\n");
  EXPECT_EQ(names(c.Signals), (std::vector<std::string>{"10/signal/1", "9/signal/2"}));
}

TEST(ExtractTelemetryContract, BaselineAndDriftMappingForms) {
  // A text value is the expectation or condition itself, and the key supplies the name. In an
  // object, an empty "signal" or "name" also falls back to the key, while a filled one replaces
  // it.
  TelemetryContract c = extractOk(R"(
telemetry:
  metrics: [gpu, temp, bw]
  baselines:
    temp: "< 80"
    gpu_util: {expect: "< 95", signal: ""}
    other: {signal: BW, expect: "> 1", metadata: {k: v}}
  drift:
    starved: "gpu < 10"
    hot: {when: "temp > 90", window: 1m30s, name: ""}
    zz: {name: Renamed, when: "bw < 1", for: 5}
)");
  ASSERT_EQ(c.Baselines.size(), 3u);
  // Entries follow their keys gpu_util, other, temp, so index 1 is the entry "other", whose
  // authored signal BW becomes "bandwidth".
  EXPECT_EQ(c.Baselines[0].Signal, "gpu_utilization");
  EXPECT_EQ(c.Baselines[0].Expect, "< 95");
  EXPECT_EQ(c.Baselines[1].Signal, "bandwidth");
  EXPECT_TRUE(c.Baselines[1].Meta.has_value());
  EXPECT_EQ(c.Baselines[2].Signal, "temp");
  ASSERT_EQ(c.Drifts.size(), 3u);
  EXPECT_EQ(c.Drifts[0].Name, "hot");
  // The window 1m30s is 60 + 30 = 90 seconds, given here under "window" instead of "for".
  EXPECT_EQ(c.Drifts[0].ForSec, 90);
  EXPECT_EQ(c.Drifts[1].Name, "starved");
  // The text form has no room for a window, so it stays 0.
  EXPECT_EQ(c.Drifts[1].ForSec, 0);
  // The entry stays last because its key "zz" sorts last; sorted by its new name it would come
  // before "starved".
  EXPECT_EQ(c.Drifts[2].Name, "renamed");
  EXPECT_EQ(c.Drifts[2].ForSec, 5);
}

TEST(ExtractTelemetryContract, BaselinesWinOverBaselineUnlessNull) {
  TelemetryContract c = extractOk(R"(
telemetry:
  metrics: [a, b]
  baseline: [{signal: a, expect: x}]
  baselines: [{signal: b, expect: y}]
)");
  // The two spellings are not merged: with both present, the entry for "a" under "baseline" is
  // left out.
  ASSERT_EQ(c.Baselines.size(), 1u);
  EXPECT_EQ(c.Baselines[0].Signal, "b");

  c = extractOk(R"(
telemetry:
  metrics: [a, b]
  baseline: [{signal: a, expect: x}]
  baselines: null
)");
  // A null "baselines" counts as absent, so "baseline" is read after all. Drift windows follow a
  // different rule, where a null "for" still hides "window".
  ASSERT_EQ(c.Baselines.size(), 1u);
  EXPECT_EQ(c.Baselines[0].Signal, "a");
}

TEST(ExtractTelemetryContract, AcceptsSharedNamesRepeatedExpectationsAndIgnoresDrifts) {
  // Uniqueness of observables is checked within one list, so "gpu" among metrics and "gpu_util"
  // among signals may share the canonical name "gpu_utilization". Baselines collide only when
  // signal and expectation both match, so "< 90" and "< 95" can stand together.
  TelemetryContract c = extractOk(R"(
telemetry:
  metrics: [gpu]
  signals: [gpu_util]
  baselines:
    - {signal: gpu, expect: "< 90"}
    - {signal: gpu, expect: "< 95"}
  drifts: [{name: ignored}]
)");
  EXPECT_EQ(c.Metrics.size(), 1u);
  EXPECT_EQ(c.Signals.size(), 1u);
  EXPECT_EQ(c.Baselines.size(), 2u);
  // The section is read from "drift". The entry under "drifts" has no condition and would be
  // rejected if it were read.
  EXPECT_TRUE(c.Drifts.empty());
}

TEST(ExtractTelemetryContract, DerivedClassification) {
  TelemetryContract c = extractOk(R"(
telemetry:
  metrics:
    - drop_packets
    - {name: hot}
    - {name: made, kind: Derived}
    - {name: plain, kind: gauge}
  signals: [drop_bytes, sig]
  drift:
    hot: "plain > 1"
)");
  // There are three routes to "derived": drop_packets by its built-in name, hot because a drift
  // carries that name, and made through its kind, matched despite the capital letter. The kind
  // "gauge" leaves plain a metric.
  EXPECT_EQ(names(c.Metrics), (std::vector<std::string>{"drop_packets/derived/0", "hot/derived/0",
                                                         "made/derived/0", "plain/metric/0"}));
  EXPECT_EQ(names(c.Signals), (std::vector<std::string>{"drop_bytes/derived/0", "sig/signal/0"}));
  // Direct and derived names split the observables by class, across metrics and signals together.
  EXPECT_EQ(setItems(c.DirectObservableNames()), (std::vector<std::string>{"plain", "sig"}));
  EXPECT_EQ(setItems(c.DerivedObservableNames()),
            (std::vector<std::string>{"drop_bytes", "drop_packets", "hot", "made"}));
  // The union of both sets; "hot" is a metric and a drift but appears once.
  EXPECT_EQ(setItems(c.AllObservableNames()),
            (std::vector<std::string>{"drop_bytes", "drop_packets", "hot", "made", "plain", "sig"}));
}

TEST(ExtractTelemetryContract, DriftLookupByAnySpelling) {
  TelemetryContract c = extractOk(R"(
telemetry:
  metrics: [gpu, bw, hot]
  drift:
    gpu_starved: {when: "(GPU < 10 or bw < 1) and gpu < 5", for: 60, meta: {k: [1]}}
    other: "gpu_starved > 0"
)");
  // The argument is canonicalised before the comparison, so outer blanks and letter case do not
  // matter.
  auto d = c.Drift("  GPU_Starved ");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Name, "gpu_starved");
  EXPECT_EQ(d->ForSec, 60);
  EXPECT_TRUE(d->Meta.has_value());
  EXPECT_FALSE(c.Drift("missing").has_value());
  // A blank name finds nothing; it does not fall through to the first drift.
  EXPECT_FALSE(c.Drift("  ").has_value());
  // The condition reads gpu twice and bw once. The result holds canonical names without repeats,
  // sorted, so "bandwidth" comes first although gpu was read first.
  EXPECT_EQ(c.DriftReferencedObservableNames("GPU_STARVED"),
            (std::vector<std::string>{"bandwidth", "gpu_utilization"}));
  // A drift named in another drift's condition is returned by its own name and is not expanded
  // into the observables it reads.
  EXPECT_EQ(c.DriftReferencedObservableNames("other"), (std::vector<std::string>{"gpu_starved"}));
  // An unknown drift gives an empty list, which on its own cannot be told from a condition that
  // names nothing.
  EXPECT_TRUE(c.DriftReferencedObservableNames("nope").empty());
}

// One case per message of extraction and validation, each a whole contract.
TEST(ExtractTelemetryContract, RejectsWithExactMessages) {
  struct Case {
    std::string_view yaml;
    std::string want;
  };
  // Taken from the value library so that the expected text follows its wording for the kind.
  const std::string boolKind(base::kindName(Value(true)));
  // Extraction locates list entries by index, as in metrics[1], and mapping entries by quoted key,
  // as in metrics["b"]. Texts with name= or signal= after an index come from validation, which
  // knows only positions because the contract does not keep authored keys. For {a: {name: b}, b:
  // null}, key "a" claims the name "b" first, so the error lands on key "b". Problems under
  // "baseline" are reported as "baselines".
  const Case cases[] = {
      {"telemetry: [a]\n", "dsl telemetry: must be a mapping/object"},
      {"telemetry: text\n", "dsl telemetry: must be a mapping/object"},
      {"telemetry:\n  metrics: [gpu_util, GPU]\n",
       R"(dsl telemetry.metrics[1]: duplicate observable "gpu_utilization")"},
      {"telemetry:\n  metrics: {a: {name: b}, b: null}\n", R"(dsl telemetry.metrics["b"]: duplicate observable "b")"},
      {"telemetry:\n  metrics: [a, 5]\n", "dsl telemetry.metrics[1]: must be a name or object"},
      {"telemetry:\n  signals: text\n", "dsl telemetry.signals: must be a list or mapping/object"},
      {"telemetry:\n  signals: [{kind: gauge}]\n", "dsl telemetry.signals[0]: missing name"},
      {"telemetry:\n  signals: {\" \": null}\n", R"(dsl telemetry.signals[""]: missing name)"},
      {"telemetry:\n  metrics: [{name: a, id: -1}]\n",
       "dsl telemetry.metrics[0]: invalid telemetry id: value -1 must not be negative"},
      {"telemetry:\n  metrics: {a: {id: x}}\n",
       R"(dsl telemetry.metrics["a"]: invalid telemetry id: value "x" is not a valid uint32: invalid syntax)"},
      {"telemetry:\n  metrics: {a: -1}\n",
       R"(dsl telemetry.metrics["a"]: invalid telemetry id: value -1 must not be negative)"},
      {"telemetry:\n  metrics: {a: 1.5}\n",
       R"(dsl telemetry.metrics["a"]: invalid telemetry id: value 1.5 must be a whole integer)"},
      {"telemetry:\n  metrics: {a: 4294967296}\n",
       R"(dsl telemetry.metrics["a"]: invalid telemetry id: value 4294967296 exceeds uint32 range)"},
      {"telemetry:\n  metrics: {a: \"+5\"}\n",
       R"(dsl telemetry.metrics["a"]: invalid telemetry id: value "+5" is not a valid uint32: invalid syntax)"},
      {"telemetry:\n  metrics: {a: true}\n",
       R"(dsl telemetry.metrics["a"]: invalid telemetry id: unsupported value type )" + boolKind},
      {"telemetry:\n  baselines: [5]\n", "dsl telemetry.baselines[0]: must be object"},
      {"telemetry:\n  baselines: {gpu: 5}\n", R"(dsl telemetry.baselines["gpu"]: invalid value)"},
      {"telemetry:\n  baseline: text\n", "dsl telemetry.baselines: invalid structure"},
      {"telemetry:\n  baselines: [{expect: x}]\n", "dsl telemetry.baselines[0]: missing signal"},
      {"telemetry:\n  baselines: {gpu: {signal: gpu}}\n", R"(dsl telemetry.baselines["gpu"]: missing expect)"},
      // Only an empty signal or name falls back to the mapping key; one of blanks was authored.
      {"telemetry:\n  metrics: [gpu]\n  baselines: {gpu: {signal: \"  \", expect: x}}\n",
       R"(dsl telemetry.baselines["gpu"]: missing signal)"},
      {"telemetry:\n  metrics: [gpu]\n  baselines:\n    - {signal: gpu, expect: \"< 5\"}\n"
       "    - {signal: gpu_util, expect: \" < 5 \"}\n",
       R"(dsl telemetry.baselines[1]: duplicate baseline for "gpu_utilization")"},
      {"telemetry:\n  metrics: [a]\n  baselines: [{signal: a, expect: x}, {signal: Loss, expect: y}]\n",
       R"(dsl telemetry.baselines[1] signal="packet_loss": observable is not declared as a metric, signal, or drift output)"},
      {"telemetry:\n  drift: [5]\n", "dsl telemetry.drift[0]: must be object"},
      {"telemetry:\n  drift: {d: 5}\n", R"(dsl telemetry.drift["d"]: invalid value)"},
      {"telemetry:\n  drift: text\n", "dsl telemetry.drift: invalid structure"},
      {"telemetry:\n  drift: [{when: a > 1}]\n", "dsl telemetry.drift[0]: missing name"},
      {"telemetry:\n  drift: {d: {severity: high}}\n", R"(dsl telemetry.drift["d"]: missing when)"},
      {"telemetry:\n  metrics: [x]\n  drift: {d: {name: \" \", when: x > 1}}\n",
       R"(dsl telemetry.drift["d"]: missing name)"},
      {"telemetry:\n  metrics: [x]\n  drift: [{name: d, when: x > 1}, {name: \" D \", when: x > 2}]\n",
       R"(dsl telemetry.drift[1]: duplicate "d")"},
      {"telemetry:\n  drift: [{name: d, when: x > 1, for: 0s}]\n",
       R"(dsl telemetry.drift[0]: invalid duration: invalid duration "0s": duration must be greater than zero)"},
      {"telemetry:\n  drift: {d: {when: x > 1, for: -3}}\n",
       R"(dsl telemetry.drift["d"]: invalid duration: duration seconds -3 must not be negative)"},
      {"telemetry:\n  drift: {d: {when: x > 1, for: 1.5}}\n",
       R"(dsl telemetry.drift["d"]: invalid duration: duration 1.5 must represent whole seconds)"},
      {"telemetry:\n  drift: [{name: d1, when: D1 > 0}]\n",
       R"(dsl telemetry.drift[0] name="d1": condition references itself)"},
      {"telemetry:\n  metrics: [a]\n  drift: [{name: d, when: a > 1 and Loss > 2}]\n",
       R"(dsl telemetry.drift[0] name="d": condition references undeclared observable "packet_loss")"},
  };
  for (const auto& c : cases) {
    auto got = extract(c.yaml);
    // ASSERT ends the test at the first contract wrongly accepted, since there is then no error to
    // read on the next line.
    ASSERT_FALSE(got.ok()) << c.yaml;
    EXPECT_EQ(got.error().message(), c.want) << c.yaml;
  }
}

TEST(ExtractTelemetryContract, ReferenceRulesThatPass) {
  // A drift may name another drift; a condition token that is no identifier names nothing.
  TelemetryContract c = extractOk(R"(
telemetry:
  metrics: [a]
  drift:
    - {name: d1, when: "a > 1"}
    - {name: d2, when: "d1 > 0 or x/y > 2 or b>3"}
)");
  // The second drift may read "d1" because drift names count as declared. Neither x, y nor b is
  // declared, so splitting "x/y" or "b>3" into names would make this contract fail.
  EXPECT_EQ(c.Drifts.size(), 2u);
  // A built-in derived name is declared only when authored.
  auto got = extract("telemetry:\n  metrics: [a]\n  drift: [{name: d, when: drop_packets > 0}]\n");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(),
            R"(dsl telemetry.drift[0] name="d": condition references undeclared observable "drop_packets")");
}

TEST(ExtractTelemetryContract, DriftWindowKeys) {
  struct Case {
    std::string_view drift;
    int64_t want;
  };
  // A numeric 0 means no window and is accepted, unlike the text "0s", which is rejected as a
  // duration. A fraction is fine when it comes out in whole seconds: 1.5m is 1.5 * 60 = 90.
  const Case cases[] = {
      {"{when: a > 1, for: 90}", 90},
      {"{when: a > 1, for: 90s}", 90},
      {"{when: a > 1, window: 1m30s}", 90},
      {"{when: a > 1, window: 1.5m}", 90},
      {"{when: a > 1, for: 0}", 0},
      {"{when: a > 1, for: null, window: 90s}", 0},  // "for" decides even when null
      {"{when: a > 1, for: 30s, window: 90s}", 30},
  };
  for (const auto& c : cases) {
    // The metric "a" is declared because each condition reads it; without it the reference check
    // would reject the contract before the window could be compared.
    std::string yaml = "telemetry:\n  metrics: [a]\n  drift:\n    d: " + std::string(c.drift) + "\n";
    TelemetryContract contract = extractOk(yaml);
    ASSERT_EQ(contract.Drifts.size(), 1u) << c.drift;
    EXPECT_EQ(contract.Drifts[0].ForSec, c.want) << c.drift;
  }
}

TEST(ParseTelemetryUint32, ValueKinds) {
  struct Case {
    Value input;
    uint32_t want;
    std::string error;  // empty when the value is accepted
  };
  // NaN is not equal to itself and fits no range, so it needs its own rejection before any
  // conversion to an integer.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The limit is 4294967295, which is 2^32 - 1, tested on both sides as an integer and as text.
  // Null gives 0, but blank text is an error. A whole double such as 7.0 is accepted. Text allows
  // outer blanks and leading zeros but no sign, so "-1" is a syntax error while the integer -1 is
  // reported as negative.
  const Case cases[] = {
      {Value(), 0, ""},
      {Value(int64_t{0}), 0, ""},
      {Value(int64_t{4294967295}), 4294967295u, ""},
      {Value(int64_t{4294967296}), 0, "value 4294967296 exceeds uint32 range"},
      {Value(int64_t{-1}), 0, "value -1 must not be negative"},
      {Value(base::Uint{18446744073709551615ULL}), 0, "value 18446744073709551615 exceeds uint32 range"},
      {Value(7.0), 7, ""},
      {Value(-2.0), 0, "value -2 must not be negative"},
      {Value(1.5), 0, "value 1.5 must be a whole integer"},
      {Value(5e9), 0, "value 5e+09 exceeds uint32 range"},
      {Value(nan), 0, "value NaN is not a finite integer"},
      {Value(std::numeric_limits<double>::infinity()), 0, "value +Inf is not a finite integer"},
      {Value(" 007 "), 7, ""},
      {Value("  "), 0, "value is empty"},
      {Value("4294967295"), 4294967295u, ""},
      {Value("4294967296"), 0, R"(value "4294967296" is not a valid uint32: value out of range)"},
      {Value("-1"), 0, R"(value "-1" is not a valid uint32: invalid syntax)"},
      {Value("1_000"), 0, R"(value "1_000" is not a valid uint32: invalid syntax)"},
      {Value(base::List{}), 0, "unsupported value type " + std::string(base::kindName(Value(base::List{})))},
  };
  for (const auto& c : cases) {
    auto got = parseTelemetryUint32(c.input);
    if (c.error.empty()) {
      // The streamed error is evaluated only when the assertion fails, so error() is not called on
      // an accepted result.
      ASSERT_TRUE(got.ok()) << base::defaultText(c.input) << ": " << got.error().message();
      EXPECT_EQ(*got, c.want);
    } else {
      // The expected number is not compared for rejected input; the 0 in those rows only fills the
      // field.
      ASSERT_FALSE(got.ok()) << base::defaultText(c.input);
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
}

TEST(ParseTelemetryDurationSeconds, ValueKinds) {
  struct Case {
    Value input;
    int64_t want;
    std::string error;  // empty when the value is accepted
  };
  // Plain numbers count seconds and may be 0, while a text must be a duration greater than zero.
  // The unsigned 10000000000000000000 fits 64 bits but lies above the signed limit
  // 9223372036854775807. Of the fractional texts, "1.5m" passes as 90 seconds and "1.5s" fails
  // because it is not whole.
  const Case cases[] = {
      {Value(), 0, ""},
      {Value(int64_t{0}), 0, ""},
      {Value(int64_t{90}), 90, ""},
      {Value(int64_t{-3}), 0, "duration seconds -3 must not be negative"},
      {Value(base::Uint{10000000000000000000ULL}), 0,
       "duration seconds 10000000000000000000 exceed supported range"},
      {Value(60.0), 60, ""},
      {Value(1.5), 0, "duration 1.5 must represent whole seconds"},
      {Value(-1.0), 0, "duration -1 must not be negative"},
      {Value(std::numeric_limits<double>::quiet_NaN()), 0, "duration NaN is not finite"},
      {Value(1e19), 0, "duration 1e+19 exceeds supported range"},
      // 2^63 is no signed 64-bit value either.
      {Value(9223372036854775808.0), 0, "duration 9.223372036854776e+18 exceeds supported range"},
      {Value(" 90s "), 90, ""},
      {Value("1m30s"), 90, ""},
      {Value("1.5m"), 90, ""},
      {Value(""), 0, "duration is empty"},
      {Value("0s"), 0, R"(invalid duration "0s": duration must be greater than zero)"},
      {Value("1.5s"), 0, R"(invalid duration "1.5s": duration "1.5s" cannot be represented as whole seconds)"},
      {Value(true), 0, "unsupported duration type " + std::string(base::kindName(Value(true)))},
  };
  for (const auto& c : cases) {
    auto got = parseTelemetryDurationSeconds(c.input);
    if (c.error.empty()) {
      // As with the identifiers, an empty error text marks a row that must be accepted.
      ASSERT_TRUE(got.ok()) << base::defaultText(c.input) << ": " << got.error().message();
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got.ok()) << base::defaultText(c.input);
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
  // A duration text the reader rejects fails behind the same prefix.
  auto bad = parseTelemetryDurationSeconds(Value("30"));
  ASSERT_FALSE(bad.ok());
  // Searching with rfind from position 0 can match only at the start, so this is a prefix test.
  // The reason given by the duration reader after the prefix is left open.
  EXPECT_EQ(bad.error().message().rfind(R"(invalid duration "30": )", 0), 0u) << bad.error().message();
}

// Validation also guards contracts that were built or changed by hand.
TEST(TelemetryContractValidate, RejectsBrokenInvariants) {
  // Sets just the name and class; the other fields keep their defaults, which validation accepts.
  auto obs = [](std::string name, std::string cls) {
    TelemetryObservable o;
    o.Name = std::move(name);
    o.Class = std::move(cls);
    return o;
  };
  struct Case {
    TelemetryContract contract;
    std::string want;
  };
  std::vector<Case> cases;
  // Each contract is filled in field order: metrics, signals, baselines, drifts. Names are stored
  // as written, so a single blank reaches validation and has to count as missing.
  cases.push_back({TelemetryContract{{obs("a", "metric"), obs(" ", "metric")}, {}, {}, {}},
                   "dsl telemetry.metrics[1]: missing name"});
  // The stored spellings differ, but both mean "gpu_utilization", so duplicates have to be found
  // on the canonical form.
  cases.push_back({TelemetryContract{{}, {obs("gpu", "signal"), obs("GPU_UTIL", "signal")}, {}, {}},
                   R"(dsl telemetry.signals[1]: duplicate canonical observable "gpu_utilization")"});
  cases.push_back({TelemetryContract{{obs("a", "gauge")}, {}, {}, {}},
                   R"(dsl telemetry.metrics[0] name="a": invalid class "gauge")"});
  // An empty class is what a default-built observable has, so code that builds one by hand must
  // set the class before validating.
  cases.push_back({TelemetryContract{{obs("a", "")}, {}, {}, {}},
                   R"(dsl telemetry.metrics[0] name="a": invalid class "")"});
  cases.push_back({TelemetryContract{{obs("a", "metric")}, {}, {{"", "x", std::nullopt}}, {}},
                   "dsl telemetry.baselines[0]: missing signal"});
  cases.push_back({TelemetryContract{{obs("a", "metric")}, {}, {{"A", " ", std::nullopt}}, {}},
                   R"(dsl telemetry.baselines[0] signal="a": missing expect)"});
  // The signal is compared in canonical form and the expectation after trimming, so " A" with "x "
  // repeats "a" with "x".
  cases.push_back({TelemetryContract{{obs("a", "metric")}, {}, {{"a", "x", std::nullopt}, {" A", "x ", std::nullopt}}, {}},
                   R"(dsl telemetry.baselines[1]: duplicate baseline for signal "a" with expectation "x")"});
  cases.push_back({TelemetryContract{{}, {}, {}, {{" ", "a > 1", 0, "", "", std::nullopt}}},
                   "dsl telemetry.drift[0]: missing name"});
  cases.push_back({TelemetryContract{{obs("a", "metric")}, {}, {},
                                     {{"d", "a > 1", 0, "", "", std::nullopt}, {"D", "a > 2", 0, "", "", std::nullopt}}},
                   R"(dsl telemetry.drift[1]: duplicate drift "d")"});
  cases.push_back({TelemetryContract{{}, {}, {}, {{"d", "  ", 0, "", "", std::nullopt}}},
                   R"(dsl telemetry.drift[0] name="d": missing when)"});
  // Zero stands for no window, so only values below it break the rule.
  cases.push_back({TelemetryContract{{obs("a", "metric")}, {}, {}, {{"d", "a > 1", -1, "", "", std::nullopt}}},
                   R"(dsl telemetry.drift[0] name="d": for_sec must be >= 0)"});
  for (const auto& c : cases) {
    auto got = c.contract.Validate();
    ASSERT_FALSE(got.ok()) << c.want;
    EXPECT_EQ(got.error().message(), c.want);
  }
  // A contract that must pass, so that the rejections above cannot come from a validator that
  // refuses everything. It also shares the name "a" between a metric and a signal, which is
  // allowed.
  TelemetryContract fine{{obs("a", "metric")}, {obs("a", "signal")}, {{"a", "x", std::nullopt}},
                         {{"d", "a > 1", 0, "", "", std::nullopt}}};
  EXPECT_TRUE(fine.Validate().ok());
}

TEST(TelemetryContract, ApplyDerivedClassificationCanonicalisesNames) {
  TelemetryContract c;
  TelemetryObservable m;
  m.Name = " GPU ";
  m.Class = "metric";
  // The kind is recognised despite blanks and capitals, and it overrides the class "metric" set on
  // the line before.
  m.Kind = " DERIVED ";
  TelemetryObservable s;
  s.Name = "Starved";
  s.Class = "signal";
  c.Metrics.push_back(m);
  c.Signals.push_back(s);
  // The drift and the signal spell the name differently, " STARVED" and "Starved", so the signal
  // becomes derived only if both are compared in canonical form.
  c.Drifts.push_back({" STARVED", "gpu < 1", 0, "", "", std::nullopt});
  c.applyDerivedClassification();
  // The names are rewritten in place, so code that reads them after the call sees the canonical
  // spelling.
  EXPECT_EQ(c.Metrics[0].Name, "gpu_utilization");
  EXPECT_EQ(c.Metrics[0].Class, "derived");
  EXPECT_EQ(c.Signals[0].Name, "starved");
  EXPECT_EQ(c.Signals[0].Class, "derived");
}

}  // namespace
}  // namespace vorn::dsl
