/*
 * Maps workload kinds to and from their text and writes the manifest's workload records as keyed
 * fields. Both lookups read the same table, so a kind's two directions cannot drift apart, and the
 * kind's JSON is built from that text. The record encoders call the writer in the order in which
 * the keys come out, so moving a call changes the output bytes. A key written with `field` appears
 * even when its value is empty or zero, while `optField` leaves out an empty string or list, a
 * false flag or an absent record.
 */
#include "manifest/workload.h"

#include <array>
#include <utility>

namespace vorn::manifest {

namespace {

// In declaration order of the kinds; the zero value has no text.
constexpr std::array<std::pair<WorkloadKind, std::string_view>, 9> kWorkloadKindTexts = {{
    {WorkloadKind::Unspecified, ""},
    {WorkloadKind::LoadBalancer, "loadbalancer"},
    {WorkloadKind::VM, "vm"},
    {WorkloadKind::Database, "database"},
    {WorkloadKind::Gateway, "gateway"},
    {WorkloadKind::Cache, "cache"},
    {WorkloadKind::Cluster, "cluster"},
    {WorkloadKind::Process, "process"},
    {WorkloadKind::Container, "container"},
}};

}  // namespace

// A value outside the table, such as one cast from a larger integer, falls through to the same
// empty text as `Unspecified`. The returned view points at string literals, so it stays valid for
// the whole run.
std::string_view workloadKindText(WorkloadKind kind) {
  for (const auto& [k, text] : kWorkloadKindTexts) {
    if (k == kind) return text;
  }
  return "";
}

std::optional<WorkloadKind> workloadKindFromText(std::string_view text) {
  // Without this check the empty text would match the table's first pair and come back as a
  // present `Unspecified` instead of as absent.
  if (text.empty()) return std::nullopt;
  for (const auto& [k, t] : kWorkloadKindTexts) {
    if (t == text) return k;
  }
  return std::nullopt;
}

base::Json recordToJson(WorkloadKind kind) { return base::Json(workloadKindText(kind)); }

// Being written by hand, this comparison must be extended whenever `Port` gains a field. The
// defaulted equality of `Workload` reaches it through the `Ports` vector.
bool operator==(const Port& a, const Port& b) {
  return a.Name == b.Name && a.Port == b.Port && a.Protocol == b.Protocol;
}

void encodeRecord(base::RecordWriter& o, const Port& r) {
  o.optField("name", r.Name);
  // The number is written even when it is 0, so a port with just a number, say 9090, encodes as
  // {"port":9090}.
  o.field("port", r.Port);
  o.optField("protocol", r.Protocol);
}

void encodeRecord(base::RecordWriter& o, const WorkloadResourceSpec& r) {
  o.optField("cpu", r.CPU);
  o.optField("memory", r.Memory);
  o.optField("gpu", r.GPU);
  o.optField("disk", r.Disk);
}

void encodeRecord(base::RecordWriter& o, const Volume& r) {
  o.field("name", r.Name);
  o.field("path", r.Path);
  o.field("type", r.Type);
}

void encodeRecord(base::RecordWriter& o, const HealthCheck& r) {
  o.field("type", r.Type);
  o.optField("endpoint", r.Endpoint);
  o.optField("command", r.Command);
  o.optField("interval", r.Interval);
  o.optField("timeout", r.Timeout);
}

void encodeRecord(base::RecordWriter& o, const Workload& r) {
  o.field("name", r.Name);
  o.field("kind", r.Kind);
  o.optField("type", r.Type);
  o.optField("image", r.Image);
  o.optField("command", r.Command);
  o.optField("args", r.Args);
  o.optField("env", r.Env);
  o.optField("ports", r.Ports);
  // Resources are a plain member and not an optional one, so their key appears even when all four
  // texts are empty, as "resources":{}.
  o.field("resources", r.Resources);
  o.optField("volumes", r.Volumes);
  o.optField("labels", r.Labels);
  o.optField("health", r.Health);
}

// A phase that is false leaves no key, so the output does not tell "off" from "never set"; with
// all ten off the record is {}.
void encodeRecord(base::RecordWriter& o, const WorkloadLifecycleSpec& r) {
  o.optField("prepare", r.Prepare);
  o.optField("start", r.Start);
  o.optField("ready", r.Ready);
  o.optField("serve", r.Serve);
  o.optField("move", r.Move);
  o.optField("recover", r.Recover);
  o.optField("drain", r.Drain);
  o.optField("retire", r.Retire);
  o.optField("reclaim", r.Reclaim);
  o.optField("decay", r.Decay);
}

void encodeRecord(base::RecordWriter& o, const WorkloadDependencySpec& r) {
  o.optField("kind", r.Kind);
  o.optField("target", r.Target);
  o.optField("required", r.Required);
  o.optField("reason", r.Reason);
}

void encodeRecord(base::RecordWriter& o, const WorkloadContinuitySpec& r) {
  o.optField("mode", r.Mode);
  o.optField("preserve_identity", r.PreserveIdentity);
  o.optField("preserve_lineage", r.PreserveLineage);
  o.optField("require_replacement_ready", r.RequireReplacementReady);
  o.optField("drain_before_release", r.DrainBeforeRelease);
  o.optField("checkpoint_before_move", r.CheckpointBeforeMove);
  o.optField("checkpoint_before_reclaim", r.CheckpointBeforeReclaim);
  o.optField("restore_before_cutover", r.RestoreBeforeCutover);
}

void encodeRecord(base::RecordWriter& o, const WorkloadReadinessSpec& r) {
  o.optField("required", r.Required);
  o.optField("evidence", r.Evidence);
  o.optField("dependencies", r.Dependencies);
}

void encodeRecord(base::RecordWriter& o, const ManifestWorkload& r) {
  // The cast selects the `Workload` overload; without it this call would resolve to this very
  // function and recurse without end. Passing the same writer puts the base keys at this level and
  // not in a nested record.
  encodeRecord(o, static_cast<const Workload&>(r));
  o.optField("purpose", r.Purpose);
  o.optField("objectives", r.Objectives);
  o.optField("lifecycle", r.Lifecycle);
  o.optField("dependencies", r.Dependencies);
  o.optField("continuity", r.Continuity);
  o.optField("readiness", r.Readiness);
}

}  // namespace vorn::manifest
