#include "presentation/model/reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "presentation/model/model.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;

// A structure's triggers and members sit apart: one that made room for them without filling it
// reads and compares as one that never did, and a copy changed keeps the original as it was.
TEST(CanonicalStructure, TriggersAndMembersReadAsPlainParts) {
  const CanonicalStructure plain{"preserves", "a", "b"};
  CanonicalStructure roomOnly = plain;
  roomOnly.MemberCanonicalIDs().clear();
  EXPECT_EQ(roomOnly, plain);
  EXPECT_TRUE(std::as_const(roomOnly).TriggerCanonicalIDs().empty());

  const CanonicalStructure transition{"scoped", "a", "b", {"reflex:x", "reflex:y"}};
  CanonicalStructure changed = transition;
  changed.TriggerCanonicalIDs().push_back("reflex:z");
  EXPECT_EQ(transition.TriggerCanonicalIDs(), (std::vector<std::string>{"reflex:x", "reflex:y"}));
  EXPECT_NE(changed, transition);
  EXPECT_NE((CanonicalStructure{"scoped", "a", "b", {}, {"reflex:x", "reflex:y"}}), transition);
  EXPECT_EQ((CanonicalStructure{"scoped", "a", "b", {"reflex:x", "reflex:y"}, {}}), transition);
}

// A reference's words are codes when they are known words and texts otherwise; either way it
// reads, compares and copies the same.
TEST(Reference, KnownAndOtherWordsReadAndCompareAlike) {
  struct Case {
    const char* name;
    const char* kind;
    const char* role;
    const char* emphasis;
  };
  const std::vector<Case> cases = {
      {"known words", "node", "drift", "focus"},
      {"empty words", "", "", ""},
      {"another kind", "edge", "drift", "focus"},
      {"another role", "relationship", "painter", "context"},
      {"another emphasis", "loop", "participant", "loud"},
      {"words with a colon", "a:b", "c:d", "e:f"},
  };
  for (const Case& c : cases) {
    Reference r;
    r.setKind(c.kind);
    r.setRole(c.role);
    r.setEmphasis(c.emphasis);
    r.setCanonicalID("node:a");
    r.setSequence(7);
    EXPECT_EQ(r.Kind(), c.kind) << c.name;
    EXPECT_EQ(r.Role(), c.role) << c.name;
    EXPECT_EQ(r.Emphasis(), c.emphasis) << c.name;
    EXPECT_EQ(r.ID(), "") << c.name;

    // Held as texts from the start: an unknown word first, then the case's words.
    Reference texts;
    texts.setKind("unknown");
    texts.setRole("unknown");
    texts.setEmphasis("unknown");
    texts.setKind(c.kind);
    texts.setRole(c.role);
    texts.setEmphasis(c.emphasis);
    texts.setCanonicalID("node:a");
    texts.setSequence(7);
    EXPECT_EQ(texts, r) << c.name;

    // Copies stay apart, whichever way the words are held.
    Reference copy = r;
    EXPECT_EQ(copy, r) << c.name;
    copy.setKind("transition");
    copy.setRole("other role");
    copy.setLabel("changed");
    EXPECT_EQ(r.Kind(), c.kind) << c.name;
    EXPECT_EQ(r.Role(), c.role) << c.name;
    EXPECT_EQ(r.Label(), "") << c.name;
    EXPECT_FALSE(copy == r) << c.name;
    r.setSequence(8);
    EXPECT_FALSE(texts == r) << c.name;
  }
}

// The identifier is "<stage>:reference:<position>:<kind>" whether the reference holds its place
// or the text: a stage named as a build names it, a stage named otherwise, an order too large
// to hold, a kind given after the identifier, and an identifier set by hand.
TEST(Reference, IdentifierFromThePlaceOrTheText) {
  auto stageOf = [](std::string id, int64_t order, std::vector<std::pair<std::string, std::string>> refs) {
    Stage stage;
    stage.ID = std::move(id);
    stage.Kind = TraversalStageKind::Drift;
    stage.Order = order;
    for (auto& [kind, canonical] : refs) {
      Reference r;
      r.setKind(kind);
      r.setCanonicalID(canonical);
      stage.References.push_back(std::move(r));
    }
    assignPresentationReferenceIDs(stage);
    return stage;
  };
  Stage built = stageOf(presentationStageID(4, TraversalStageKind::Drift), 4,
                        {{"node", "a"}, {"relationship", "b"}, {"odd", "c"}, {"", "d"}});
  EXPECT_EQ(built.References[0].ID(), "stage:4:drift:reference:0:node");
  EXPECT_EQ(built.References[1].ID(), "stage:4:drift:reference:1:relationship");
  EXPECT_EQ(built.References[2].ID(), "stage:4:drift:reference:2:odd");
  EXPECT_EQ(built.References[3].ID(), "stage:4:drift:reference:3:");

  Stage named = stageOf("my stage", 4, {{"node", "a"}});
  EXPECT_EQ(named.References[0].ID(), "my stage:reference:0:node");
  Stage far = stageOf(presentationStageID(5000, TraversalStageKind::Drift), 5000, {{"loop", "a"}});
  EXPECT_EQ(far.References[0].ID(), "stage:5000:drift:reference:0:loop");

  // The identifier keeps the kind it was made with.
  Reference later = built.References[0];
  later.setKind("diagnostic");
  EXPECT_EQ(later.ID(), "stage:4:drift:reference:0:node");
  EXPECT_FALSE(later == built.References[0]);

  // Place and text of the same identifier compare equal; an emptied identifier is no place.
  Reference byHand = built.References[1];
  byHand.setID("stage:4:drift:reference:1:relationship");
  EXPECT_EQ(byHand, built.References[1]);
  Reference placed = built.References[1];
  placed.setID("");
  Reference none;
  none.setKind("relationship");
  none.setCanonicalID("b");
  EXPECT_EQ(placed.ID(), "");
  EXPECT_EQ(placed, none);
  EXPECT_FALSE(placed == built.References[1]);
}

}  // namespace
}  // namespace vorn::presentation
