/*
 * Checks the exact JSON text of a policy rule and of the bindings, default-built and filled in,
 * through a single table of cases.
 */
#include "manifest/policy.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::manifest {
namespace {

std::string encoded(const base::Json& j) {
  auto bytes = base::writeJson(j);
  // A write error becomes text that matches no expected value, so it shows up in the failure
  // output.
  if (!bytes.ok()) return "error: " + bytes.error().message();
  return *bytes;
}

TEST(PolicyJson, Records) {
  struct Case {
    const char* name;
    base::Json json;
    const char* want;
  };
  // The full rule gives value before priority, yet priority is expected first because Params is a
  // std::map. The bindings rows tell null, for an unset list, from [].
  const Case cases[] = {
      {"empty rule", recordToJson(PolicyRule{}), R"({"kind":"","action":""})"},
      {"full rule",
       recordToJson(PolicyRule{"fair_share", "gpu", "fair_share", {"api", "worker"},
                               {{"value", "50"}, {"priority", "3"}}}),
       R"({"kind":"fair_share","target":"gpu","action":"fair_share","workloads":["api","worker"],)"
       R"("params":{"priority":"3","value":"50"}})"},
      {"empty bindings", recordToJson(BindingSpec{}),
       R"({"gpu_affinity":null,"nic_affinity":null,"namespace":"","cgroup_slice":""})"},
      {"bindings with empty list",
       recordToJson(BindingSpec{std::vector<std::string>{}, std::vector<std::string>{"nic0", "nic1"},
                                "ml", "ml.slice"}),
       R"({"gpu_affinity":[],"nic_affinity":["nic0","nic1"],"namespace":"ml","cgroup_slice":"ml.slice"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.json), c.want) << c.name;
}

}  // namespace
}  // namespace vorn::manifest
