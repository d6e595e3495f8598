/*
 * Turns a manifest into its serialised form by handing each member to the record writer under a
 * fixed key. The order of the calls is the order of the keys in the output. `field` writes its key
 * whatever the value, while `optField` leaves the key out when the member is empty, zero or unset,
 * so swapping one for the other changes the format.
 */
#include "manifest/manifest.h"

namespace vorn::manifest {

void encodeRecord(base::RecordWriter& o, const Manifest& r) {
  o.optField("name", r.Name);
  o.field("intent", r.Intent);
  o.field("zone", r.Zone);
  o.field("role", r.Role);
  o.field("lineage", r.Lineage);
  o.field("vorn_id", r.VornID);
  o.field("datacenter", r.Datacenter);
  o.optField("continuity", r.Continuity);
  o.optField("objectives", r.Objectives);
  o.optField("lifecycle", r.Lifecycle);
  o.optField("operations", r.Operations);
  o.field("resources", r.Resources);
  o.field("placement", r.Placement);
  o.field("identity", r.Identity);
  // An unset list is written as null and an existing empty one as [].
  o.field("policies", r.Policies);
  o.optField("network", r.Network);
  o.optField("reflex", r.Reflex);
  o.field("acl_override", r.ACLOverride);
  o.field("policy_override", r.PolicyOverride);
  o.field("telemetry_override", r.TelemetryOverride);
  o.field("ttl_seconds", r.TTLSeconds);
  o.field("exposure", r.Exposure);
  o.field("bindings", r.Bindings);
  o.field("launch_flags", r.LaunchFlags);
  o.field("metadata", r.Metadata);
  // A plain list, so having no workloads leaves the key out.
  o.optField("workloads", r.Workloads);
  o.field("nic", r.NIC);
  // Separate from the `nat_required` inside `exposure`; both are written, and nothing here keeps
  // them equal.
  o.field("nat_required", r.NATRequired);
  o.field("src_ip", r.SrcIP);
  o.field("dst_ip", r.DstIP);
  o.field("src_port", r.SrcPort);
  o.field("dst_port", r.DstPort);
  o.field("nat_type", r.NATType);
  o.field("ttl", r.TTL);
  o.field("acls", r.ACLs);
  o.optField("nat_rules", r.NATRules);
  o.field("telemetry", r.Telemetry);
  o.optField("ssd_device", r.SSDDevice);
  o.optField("volume", r.Volume);
  o.optField("fs_type", r.FsType);
  o.optField("gpu", r.GPU);
  o.optField("nic_profile", r.NICProfile);
  o.optField("roce", r.RoCE);
  o.optField("tail_slot", r.TailSlot);
  o.optField("pin_dir", r.PinDir);
  o.optField("intent_id", r.IntentID);
  o.optField("zone_id", r.ZoneID);
  o.optField("role_id", r.RoleID);
  o.optField("default_policy_selector", r.DefaultPolicySelector);
  o.field("scheduler_telemetry", r.SchedulerTelemetry);
  o.field("enable_rtt_telemetry", r.EnableRTTTelemetry);
  o.optField("lineage_label", r.LineageLabel);
}

}  // namespace vorn::manifest
