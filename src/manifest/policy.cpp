/*
 * Writes policy rules and bindings member by member; the order of the calls is the order of the
 * keys in the output.
 */
#include "manifest/policy.h"

namespace vorn::manifest {

void encodeRecord(base::RecordWriter& o, const PolicyRule& r) {
  o.field("kind", r.Kind);
  o.optField("target", r.Target);
  o.field("action", r.Action);
  o.optField("workloads", r.Workloads);
  o.optField("params", r.Params);
}

void encodeRecord(base::RecordWriter& o, const BindingSpec& r) {
  // An unset affinity list goes through field, so it becomes null.
  o.field("gpu_affinity", r.GPUAffinity);
  o.field("nic_affinity", r.NICAffinity);
  o.field("namespace", r.Namespace);
  o.field("cgroup_slice", r.CgroupSlice);
}

}  // namespace vorn::manifest
