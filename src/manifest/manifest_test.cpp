/*
 * Checks the JSON form of a manifest by encoding one in memory and comparing the text. One test
 * starts from an almost empty manifest, one fills in every key, and one looks at how unset and
 * empty collections differ. The first two compare the entire output, so a changed key name, order
 * or omission rule shows up as a failure.
 */
#include "manifest/manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::manifest {
namespace {

// Goes through the tree form and then to text. A write error is returned as text, so it appears in
// the failed comparison.
std::string encoded(const Manifest& m) {
  auto bytes = base::writeJson(recordToJson(m));
  if (!bytes.ok()) return "error: " + bytes.error().message();
  return *bytes;
}

// What emission makes of a contract holding only the four required identity keys.
TEST(ManifestJson, MinimalManifestWritesEveryAlwaysWrittenKey) {
  Manifest m;
  m.Intent = "serve";
  m.Zone = "z1";
  m.Role = "edge";
  m.Lineage = "l1";
  // Creates an empty map, so `metadata` is expected as {} while the untouched `placement` and
  // `identity` are expected as null.
  m.Metadata.emplace();
  // `resources` and `telemetry` appear as {} because the record itself is always written, even
  // when all its members are left out. `exposure` and `bindings` list their members even at
  // default values. Keys such as `name` and `workloads` are missing because they are empty.
  EXPECT_EQ(encoded(m),
            R"({"intent":"serve","zone":"z1","role":"edge","lineage":"l1","vorn_id":"",)"
            R"("datacenter":"","resources":{},"placement":null,"identity":null,"policies":null,)"
            R"("acl_override":false,"policy_override":false,"telemetry_override":false,)"
            R"("ttl_seconds":0,"exposure":{"nat_required":false,"gossip_scope":"",)"
            R"("allowed_peers":null},"bindings":{"gpu_affinity":null,"nic_affinity":null,)"
            R"("namespace":"","cgroup_slice":""},"launch_flags":null,"metadata":{},"nic":"",)"
            R"("nat_required":false,"src_ip":"","dst_ip":"","src_port":0,"dst_port":0,)"
            R"("nat_type":"","ttl":0,"acls":null,"telemetry":{},"scheduler_telemetry":false,)"
            R"("enable_rtt_telemetry":false})");
}

// Every key present, so the whole field order and every serialised name is checked at once.
TEST(ManifestJson, FullyPopulatedManifestKeepsDeclarationOrder) {
  Manifest m;
  m.Name = "edge-inference";
  m.Intent = "serve";
  m.Zone = "z1";
  m.Role = "edge";
  m.Lineage = "l1";
  m.VornID = "v-1";
  m.Datacenter = "dc1";
  m.Continuity = "make_before_break";
  // Setting one value brings the whole objectives record into being, so its other sections are
  // expected as empty objects beside `availability`.
  m.Objectives.emplace().Availability.Minimum = "99.9";
  m.Lifecycle.emplace();
  m.Lifecycle->Continuity.Mode = "mbb";
  // Set to false on purpose: a flag that was explicitly set must be written, even though its value
  // is false.
  m.Lifecycle->Decay.Enabled = false;
  m.Operations.emplace().Control.FreezeReflex = true;
  m.Resources = ResourceSpec{8, "32Gi", 2, "25Gbps", "1Ti"};
  // Given as zone, then rack, but expected as rack, then zone, because a `std::map` iterates in
  // key order.
  m.Placement = std::map<std::string, std::string>{{"zone", "z1"}, {"rack", "r2"}};
  m.Identity = std::map<std::string, std::string>{{"service", "api"}};
  // The empty braces are the policy's workload list, which is expected to leave no key behind.
  m.Policies = std::vector<PolicyRule>{PolicyRule{"placement", "rack", "affinity", {}, {{"value", "r2"}}}};
  m.Network.emplace().Topology.emplace().Locality = "metro";
  m.Reflex.emplace().Labels = {{"tier", "gold"}};
  m.ACLOverride = true;
  m.PolicyOverride = true;
  m.TelemetryOverride = true;
  m.TTLSeconds = 30;
  m.Exposure = ExposureSpec{true, "zone", std::vector<std::string>{"b"}};
  // The GPU affinity exists but is empty, so it is expected as []; the minimal manifest has null
  // in the same place.
  m.Bindings = BindingSpec{std::vector<std::string>{}, std::vector<std::string>{"nic0"}, "ml", "ml.slice"};
  m.LaunchFlags = std::map<std::string, bool>{{"debug", true}};
  m.Metadata = std::map<std::string, std::string>{{"dsl.vorn", "edge-inference"}};
  ManifestWorkload w;
  w.Name = "api";
  w.Kind = WorkloadKind::Container;
  m.Workloads.push_back(w);
  m.NIC = "nic0";
  m.NATRequired = true;
  m.SrcIP = "10.0.0.1";
  m.DstIP = "10.0.0.2";
  m.SrcPort = 1000;
  m.DstPort = 2000;
  m.NATType = "snat";
  m.TTL = 64;
  ACLSpec acl;
  acl.ToCIDRs = std::vector<std::string>{"10.0.0.0/8"};
  acl.Action = "allow";
  m.ACLs = std::vector<ACLSpec>{acl};
  // Filled by position with different numbers, so two swapped members would show up in the output.
  m.NATRules.push_back(NATRule{"snat", 1, 2, 3, 4, "public", 5});
  m.Telemetry.Metrics.push_back(TelemetryMetric{"gpu_util", 7, "gauge"});
  m.SSDDevice = "nvme0";
  m.Volume = "data";
  m.FsType = "xfs";
  // Only some members are set. `cgroup_path` is still expected as an empty string, whereas the
  // claims list leaves no key.
  m.GPU.emplace();
  m.GPU->DeviceIDs = std::vector<int64_t>{0, 1};
  m.GPU->Mode = "exclusive";
  m.GPU->Count = 2;
  m.NICProfile.emplace();
  m.NICProfile->Name = "nic0";
  m.NICProfile->MinBWGbps = 25;
  // The numeric members stay at zero and are expected in the output all the same, unlike the
  // manifest's own `tail_slot`, which disappears at zero.
  m.RoCE.emplace().Interface = "mlx0";
  m.TailSlot = 1;
  m.PinDir = "/sys/fs/bpf";
  m.IntentID = 2;
  m.ZoneID = 3;
  m.RoleID = 4;
  m.DefaultPolicySelector = "default";
  m.SchedulerTelemetry = true;
  m.EnableRTTTelemetry = true;
  m.LineageLabel = "gen-1";

  // The adjacent raw strings join into one text without spaces or line breaks, so a new key has to
  // be inserted at its exact place in the order.
  EXPECT_EQ(encoded(m),
            R"({"name":"edge-inference","intent":"serve","zone":"z1","role":"edge",)"
            R"("lineage":"l1","vorn_id":"v-1","datacenter":"dc1",)"
            R"("continuity":"make_before_break",)"
            R"("objectives":{"availability":{"minimum":"99.9"},"latency":{},"economics":{},)"
            R"("utilization":{},"continuity":{},"recovery":{}},)"
            R"("lifecycle":{"continuity":{"mode":"mbb"},"decay":{"enabled":false}},)"
            R"("operations":{"control":{"freeze_reflex":true}},)"
            R"("resources":{"cpu":8,"memory":"32Gi","gpu":2,"nic_bw":"25Gbps","storage":"1Ti"},)"
            R"("placement":{"rack":"r2","zone":"z1"},"identity":{"service":"api"},)"
            R"("policies":[{"kind":"placement","target":"rack","action":"affinity",)"
            R"("params":{"value":"r2"}}],)"
            R"("network":{"topology":{"locality":"metro"}},"reflex":{"labels":{"tier":"gold"}},)"
            R"("acl_override":true,"policy_override":true,"telemetry_override":true,)"
            R"("ttl_seconds":30,"exposure":{"nat_required":true,"gossip_scope":"zone",)"
            R"("allowed_peers":["b"]},"bindings":{"gpu_affinity":[],"nic_affinity":["nic0"],)"
            R"("namespace":"ml","cgroup_slice":"ml.slice"},"launch_flags":{"debug":true},)"
            R"("metadata":{"dsl.vorn":"edge-inference"},)"
            R"("workloads":[{"name":"api","kind":"container","resources":{}}],"nic":"nic0",)"
            R"("nat_required":true,"src_ip":"10.0.0.1","dst_ip":"10.0.0.2","src_port":1000,)"
            R"("dst_port":2000,"nat_type":"snat","ttl":64,)"
            R"("acls":[{"to_cidrs":["10.0.0.0/8"],"action":"allow"}],)"
            R"("nat_rules":[{"type":"snat","src_ip4":1,"dst_ip4":2,"src_port":3,"dst_port":4,)"
            R"("exposure":"public","ttl_seconds":5}],)"
            R"("telemetry":{"metrics":[{"name":"gpu_util","id":7,"kind":"gauge"}]},)"
            R"("ssd_device":"nvme0","volume":"data","fs_type":"xfs",)"
            R"("gpu":{"device_ids":[0,1],"mode":"exclusive","cgroup_path":"","count":2},)"
            R"("nic_profile":{"name":"nic0","min_bw_gbps":25},)"
            R"("roce":{"interface":"mlx0","priority":0,"qp_count":0,"gid_index":0},)"
            R"("tail_slot":1,"pin_dir":"/sys/fs/bpf","intent_id":2,"zone_id":3,"role_id":4,)"
            R"("default_policy_selector":"default","scheduler_telemetry":true,)"
            R"("enable_rtt_telemetry":true,"lineage_label":"gen-1"})");
}

// Always-written maps and lists tell absent (null) from existing but empty.
TEST(ManifestJson, AbsentAndEmptyCollectionsDiffer) {
  Manifest m;
  // `Placement`, `Policies`, `ACLs` and `Metadata` are created empty; `Identity` and `LaunchFlags`
  // stay unset as the counterpart.
  m.Placement.emplace();
  m.Policies.emplace();
  m.ACLs.emplace();
  m.Metadata.emplace();
  const std::string got = encoded(m);
  // Searching for neighbouring keys together checks {}, null and [] side by side without repeating
  // the whole output.
  EXPECT_NE(got.find(R"("placement":{},"identity":null,"policies":[],)"), std::string::npos) << got;
  EXPECT_NE(got.find(R"("launch_flags":null,"metadata":{},)"), std::string::npos) << got;
  EXPECT_NE(got.find(R"("acls":[],)"), std::string::npos) << got;
  // `Workloads` is a plain vector without an unset state, so when empty it leaves no key at all.
  EXPECT_EQ(got.find(R"("workloads")"), std::string::npos) << got;
}

}  // namespace
}  // namespace vorn::manifest
