#ifndef VORN_MANIFEST_POLICY_H_
#define VORN_MANIFEST_POLICY_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"

namespace vorn::manifest {

/// One policy rule: what kind of rule, what it applies to, its verb, the workloads it names
/// (unique, byte order) and its parameters.
struct PolicyRule {
  std::string Kind;
  std::string Target;
  std::string Action;
  std::vector<std::string> Workloads;
  std::map<std::string, std::string> Params;

  bool operator==(const PolicyRule&) const = default;
};

/// The bindings section. The affinity lists are always written, so an absent list (null) is
/// told apart from an authored empty one ([]).
struct BindingSpec {
  std::optional<std::vector<std::string>> GPUAffinity;
  std::optional<std::vector<std::string>> NICAffinity;
  std::string Namespace;
  std::string CgroupSlice;

  bool operator==(const BindingSpec&) const = default;
};

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// Serialised form of a policy rule.
void encodeRecord(base::RecordWriter& writer, const PolicyRule& r);
/// Serialised form of the bindings.
void encodeRecord(base::RecordWriter& writer, const BindingSpec& r);

}  // namespace vorn::manifest

#endif  // VORN_MANIFEST_POLICY_H_
