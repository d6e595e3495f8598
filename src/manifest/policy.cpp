#include "manifest/policy.h"

namespace vorn::manifest {

base::Json recordToJson(const PolicyRule& r) {
  base::JsonObject o;
  o.field("kind", r.Kind);
  o.optField("target", r.Target);
  o.field("action", r.Action);
  o.optField("workloads", r.Workloads);
  o.optField("params", r.Params);
  return o.done();
}

base::Json recordToJson(const BindingSpec& r) {
  base::JsonObject o;
  o.field("gpu_affinity", r.GPUAffinity);
  o.field("nic_affinity", r.NICAffinity);
  o.field("namespace", r.Namespace);
  o.field("cgroup_slice", r.CgroupSlice);
  return o.done();
}

}  // namespace vorn::manifest
