/*
 * Pins down the exact JSON text of workload records, the mapping between kinds and their texts,
 * and record equality. Records go through `recordToJson` and then `encoded`, and the result is
 * compared as a whole string, so a changed key name, key order or omission rule makes a case fail.
 * The smallest and the fullest workload mark the two ends: one shows which keys remain when nearly
 * all is empty, the other the order when all are present.
 */
#include "manifest/workload.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::manifest {
namespace {

// A failed write comes back as ordinary text starting with "error: ", so the caller's comparison
// fails and prints the message instead of reading a missing value.
std::string encoded(const base::Json& j) {
  auto bytes = base::writeJson(j);
  if (!bytes.ok()) return "error: " + bytes.error().message();
  return *bytes;
}

TEST(WorkloadKindText, EveryKindRoundTripsThroughItsText) {
  struct Case {
    WorkloadKind kind;
    const char* text;
  };
  // `Unspecified` is left out because it does not round trip: its text is empty, and the empty
  // text reads back as absent. It is checked after the loop.
  const Case cases[] = {
      {WorkloadKind::LoadBalancer, "loadbalancer"}, {WorkloadKind::VM, "vm"},
      {WorkloadKind::Database, "database"},         {WorkloadKind::Gateway, "gateway"},
      {WorkloadKind::Cache, "cache"},               {WorkloadKind::Cluster, "cluster"},
      {WorkloadKind::Process, "process"},           {WorkloadKind::Container, "container"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workloadKindText(c.kind), c.text);
    EXPECT_EQ(workloadKindFromText(c.text), c.kind) << c.text;
    // The expected string carries its own quotes because the kind encodes as a JSON string: `VM`
    // gives "vm" with the quotes included.
    EXPECT_EQ(encoded(recordToJson(c.kind)), std::string("\"") + c.text + "\"");
  }
  EXPECT_EQ(workloadKindText(WorkloadKind::Unspecified), "");
  EXPECT_EQ(workloadKindFromText(""), std::nullopt);
  // Matching takes neither a short form nor another letter case: "lb" and "Container" are both
  // absent although "loadbalancer" and "container" are known.
  EXPECT_EQ(workloadKindFromText("lb"), std::nullopt);
  EXPECT_EQ(workloadKindFromText("Container"), std::nullopt);
}

TEST(WorkloadJson, MinimalWorkloadWritesNameKindAndResources) {
  ManifestWorkload w;
  w.Name = "api";
  w.Kind = WorkloadKind::Process;
  EXPECT_EQ(encoded(recordToJson(w)), R"({"name":"api","kind":"process","resources":{}})");
  // With nothing set, the name and kind still appear as empty strings, since they are required
  // keys rather than optional ones.
  EXPECT_EQ(encoded(recordToJson(ManifestWorkload{})), R"({"name":"","kind":"","resources":{}})");
}

// The embedded workload's keys come first, at the workload's own level, then the manifest's own.
TEST(WorkloadJson, FullyPopulatedWorkloadKeepsDeclarationOrder) {
  ManifestWorkload w;
  w.Name = "inference-engine";
  w.Kind = WorkloadKind::Container;
  w.Type = "oci";
  w.Image = "registry/engine:1";
  w.Command = {"serve"};
  w.Args = {"--port", "8080"};
  // The entries are given out of order on purpose: `Env` is a sorted map, so "A" is written before
  // "MODE". The spaces around "fast" must come through untrimmed.
  w.Env = {{"MODE", " fast "}, {"A", "1"}};
  // The second port has neither name nor protocol and must shrink to {"port":9090}, which shows
  // omission inside a list element.
  w.Ports = {Port{"http", 8080, "tcp"}, Port{"", 9090, ""}};
  w.Resources = WorkloadResourceSpec{"4", "16Gi", "1", "100Gi"};
  w.Volumes = {Volume{"data", "/data", "ssd"}};
  w.Labels = {{"tier", "gold"}};
  w.Health = HealthCheck{"http", "/healthz", {"probe"}, "10s", "2s"};
  w.Purpose = "answer";
  w.Objectives = {"latency"};
  // These values are matched to fields by position, so reordering the struct's fields silently
  // changes what each one means. All are true because a false flag would drop its key from the
  // expected text.
  w.Lifecycle = WorkloadLifecycleSpec{true, true, true, true, true, true, true, true, true, true};
  w.Dependencies = {WorkloadDependencySpec{"service", "db", true, "state"}};
  w.Continuity = WorkloadContinuitySpec{"mbb", true, true, true, true, true, true, true};
  w.Readiness = WorkloadReadinessSpec{true, {"probe"}, {"db"}};

  EXPECT_EQ(encoded(recordToJson(w)),
            R"({"name":"inference-engine","kind":"container","type":"oci",)"
            R"("image":"registry/engine:1","command":["serve"],"args":["--port","8080"],)"
            R"("env":{"A":"1","MODE":" fast "},)"
            R"("ports":[{"name":"http","port":8080,"protocol":"tcp"},{"port":9090}],)"
            R"("resources":{"cpu":"4","memory":"16Gi","gpu":"1","disk":"100Gi"},)"
            R"("volumes":[{"name":"data","path":"/data","type":"ssd"}],)"
            R"("labels":{"tier":"gold"},)"
            R"("health":{"type":"http","endpoint":"/healthz","command":["probe"],)"
            R"("interval":"10s","timeout":"2s"},)"
            R"("purpose":"answer","objectives":["latency"],)"
            R"("lifecycle":{"prepare":true,"start":true,"ready":true,"serve":true,"move":true,)"
            R"("recover":true,"drain":true,"retire":true,"reclaim":true,"decay":true},)"
            R"("dependencies":[{"kind":"service","target":"db","required":true,"reason":"state"}],)"
            R"("continuity":{"mode":"mbb","preserve_identity":true,"preserve_lineage":true,)"
            R"("require_replacement_ready":true,"drain_before_release":true,)"
            R"("checkpoint_before_move":true,"checkpoint_before_reclaim":true,)"
            R"("restore_before_cutover":true},)"
            R"("readiness":{"required":true,"evidence":["probe"],"dependencies":["db"]}})");
}

// Encodes each nested record on its own with default values. What remains shows which keys are
// required: a port keeps its number, a volume all three texts and a health check its type, while
// the other five become empty objects.
TEST(WorkloadJson, EmptyNestedRecordsKeepTheirAlwaysWrittenKeys) {
  struct Case {
    const char* name;
    base::Json json;
    const char* want;
  };
  const Case cases[] = {
      {"port", recordToJson(Port{}), R"({"port":0})"},
      {"volume", recordToJson(Volume{}), R"({"name":"","path":"","type":""})"},
      {"health", recordToJson(HealthCheck{}), R"({"type":""})"},
      {"resources", recordToJson(WorkloadResourceSpec{}), R"({})"},
      {"lifecycle", recordToJson(WorkloadLifecycleSpec{}), R"({})"},
      {"dependency", recordToJson(WorkloadDependencySpec{}), R"({})"},
      {"continuity", recordToJson(WorkloadContinuitySpec{}), R"({})"},
      {"readiness", recordToJson(WorkloadReadinessSpec{}), R"({})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.json), c.want) << c.name;
}

TEST(WorkloadEquality, ComparesEmbeddedWorkloadAndPorts) {
  ManifestWorkload a;
  a.Name = "api";
  a.Ports = {Port{"http", 80, "tcp"}};
  ManifestWorkload b = a;
  EXPECT_EQ(a, b);
  // Changes one number inside a list element, so the inequality can come only from comparing the
  // ports by content, through the base part of the record.
  b.Ports[0].Port = 81;
  EXPECT_NE(a, b);
  // Starting again from `a` removes the port difference; otherwise the next check would pass even
  // if the kind were ignored.
  b = a;
  b.Kind = WorkloadKind::VM;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace vorn::manifest
