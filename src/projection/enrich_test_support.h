#ifndef VORN_PROJECTION_ENRICH_TEST_SUPPORT_H_
#define VORN_PROJECTION_ENRICH_TEST_SUPPORT_H_

// What the build steps' tests expect of the elements a step adds.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "dsl/vorn_lifecycle.h"
#include "projection/projection.h"

namespace vorn::projection::enrichtest {

/// A relationship a build step is expected to add, field by field, as read off the step's rules.
struct WantRelationship {
  std::string id, cls, kind, from, to, summary, level, authority, source;
};

/// Expects the relationships from position `from` on to be exactly `want`, in order.
inline void expectRelationshipsFrom(const VornExecutionProjection& p, size_t from,
                                    const std::vector<WantRelationship>& want) {
  ASSERT_EQ(p.Relationships.size() - from, want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const Relationship& got = p.Relationships[from + i];
    const WantRelationship& w = want[i];
    SCOPED_TRACE("relationship " + w.id);
    EXPECT_EQ(got.ID, w.id);
    EXPECT_EQ(got.Class, w.cls);
    EXPECT_EQ(got.Kind, w.kind);
    EXPECT_EQ(got.From, w.from);
    EXPECT_EQ(got.To, w.to);
    EXPECT_EQ(got.Summary, w.summary);
    EXPECT_EQ(got.Proof, (Proof{w.level, w.authority, w.source}));
  }
}

/// The identifiers of the nodes from position `from` on.
inline std::vector<std::string> nodeIDs(const VornExecutionProjection& p, size_t from = 0) {
  std::vector<std::string> ids;
  for (size_t i = from; i < p.Nodes.size(); ++i) ids.push_back(p.Nodes[i].ID.str());
  return ids;
}

/// The identifiers of the transitions from position `from` on.
inline std::vector<std::string> transitionIDs(const VornExecutionProjection& p, size_t from = 0) {
  std::vector<std::string> ids;
  for (size_t i = from; i < p.Transitions.size(); ++i) ids.push_back(p.Transitions[i].ID);
  return ids;
}

/// A lifecycle rule with only its identifier.
inline dsl::VornLifecycleRule rule(std::string id) {
  dsl::VornLifecycleRule r;
  r.ID = std::move(id);
  return r;
}

}  // namespace vorn::projection::enrichtest

#endif  // VORN_PROJECTION_ENRICH_TEST_SUPPORT_H_
