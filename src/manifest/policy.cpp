#include "manifest/policy.h"

namespace vorn::manifest {

template <typename Object>
void encodeFields(Object& o, const PolicyRule& r) {
  o.field("kind", r.Kind);
  o.optField("target", r.Target);
  o.field("action", r.Action);
  o.optField("workloads", r.Workloads);
  o.optField("params", r.Params);
}

base::Json recordToJson(const PolicyRule& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const PolicyRule& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const BindingSpec& r) {
  o.field("gpu_affinity", r.GPUAffinity);
  o.field("nic_affinity", r.NICAffinity);
  o.field("namespace", r.Namespace);
  o.field("cgroup_slice", r.CgroupSlice);
}

base::Json recordToJson(const BindingSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const BindingSpec& r) { encodeFields(o, r); }

}  // namespace vorn::manifest
