/*
 * Checks the lens grammar through tables of accepted and rejected texts, then checks that kind
 * names and lens words agree. The rejected cases compare whole messages, so rewording an error in
 * the parser fails them.
 */
#include "projection/traversal_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::projection {
namespace {

// Covers blank input, letter case, white space around the word and the colon, and selectors.
// "Inference-Engine" keeps its capitals while " Workload " is matched in lower case, which pins
// down that only the word is folded.
TEST(ParseTraversalRequestTest, AcceptsLensWords) {
  struct Case {
    std::string lens;
    TraversalKind kind;
    std::string selector;
  };
  const std::vector<Case> cases = {
      {"", TraversalKind::Life, ""},
      {" \t\n", TraversalKind::Life, ""},
      {"\u3000", TraversalKind::Life, ""},  // Unicode white space counts too
      {"semantic", TraversalKind::Semantic, ""},
      {"Semantic", TraversalKind::Semantic, ""},
      {"  RELATIONSHIPS ", TraversalKind::Relationships, ""},
      {"lifecycle", TraversalKind::Lifecycle, ""},
      {"adaptation", TraversalKind::Adaptation, ""},
      {"objective", TraversalKind::Objective, ""},
      {"evidence", TraversalKind::Evidence, ""},
      {"reflex", TraversalKind::Reflex, ""},
      {"continuity", TraversalKind::Continuity, ""},
      {"recovery", TraversalKind::Recovery, ""},
      {"resources", TraversalKind::Resources, ""},
      {"policy", TraversalKind::Policy, ""},
      {"economics", TraversalKind::Economics, ""},
      {"security", TraversalKind::Security, ""},
      {"proof", TraversalKind::Proof, ""},
      {"Diagnostics", TraversalKind::Diagnostics, ""},
      {"workload", TraversalKind::Workload, ""},
      {"workload:inference-engine", TraversalKind::Workload, "inference-engine"},
      {" Workload \t: Inference-Engine ", TraversalKind::Workload, "Inference-Engine"},
      {"workload:a:b:c", TraversalKind::Workload, "a:b:c"},
      // Only workload insists on a name after its colon.
      {"drift:", TraversalKind::Drift, ""},
      {"Semantic :", TraversalKind::Semantic, ""},
      {"semantic: ", TraversalKind::Semantic, ""},
  };
  for (const Case& c : cases) {
    auto got = ParseTraversalRequest(c.lens);
    // The assertion leaves the test at the first rejected lens, since the lines after it read the
    // request and a failed result has none. Later cases are then not run.
    ASSERT_TRUE(got.ok()) << "lens " << c.lens << ": " << got.error().message();
    EXPECT_EQ(got->Kind, c.kind) << "lens " << c.lens;
    EXPECT_EQ(got->Selector, c.selector) << "lens " << c.lens;
  }
}

// An unknown word is reported with the whole trimmed text, as in "bogus: name". A selector error
// instead quotes the table's lower-case word and the selector as typed, so "DRIFT:Name" gives
// "drift" and "Name".
TEST(ParseTraversalRequestTest, RejectsTextOutsideTheGrammar) {
  struct Case {
    std::string lens;
    std::string message;
  };
  // The expected messages are raw strings, so \x1b in them is four visible characters, while in
  // the input it is one control byte. That case requires the message to escape the byte.
  const std::vector<Case> cases = {
      {"life", R"(projection traversal: unsupported lens "life")"},
      {" Life ", R"(projection traversal: unsupported lens "Life")"},
      {"life:x", R"(projection traversal: unsupported lens "life:x")"},
      {"bogus", R"(projection traversal: unsupported lens "bogus")"},
      {"bogus: name ", R"(projection traversal: unsupported lens "bogus: name")"},
      {":", R"(projection traversal: unsupported lens ":")"},
      {":workload", R"(projection traversal: unsupported lens ":workload")"},
      {"sem antic", R"(projection traversal: unsupported lens "sem antic")"},
      {"semantic\x1b[31m", R"(projection traversal: unsupported lens "semantic\x1b[31m")"},
      {"DRIFT:Name", R"(projection traversal: lens "drift" does not accept selector "Name")"},
      {"semantic: a:b ",
       R"(projection traversal: lens "semantic" does not accept selector "a:b")"},
      {"workload:", "projection traversal: workload selector is empty"},
      {"workload: \t ", "projection traversal: workload selector is empty"},
      {"WORKLOAD :", "projection traversal: workload selector is empty"},
  };
  for (const Case& c : cases) {
    auto got = ParseTraversalRequest(c.lens);
    ASSERT_FALSE(got.ok()) << "lens " << c.lens;
    EXPECT_EQ(got.error().message(), c.message) << "lens " << c.lens;
  }
}

TEST(TraversalKindNameTest, NamesEveryKindInLowerCase) {
  const std::vector<std::string> words = {
      "semantic", "relationships", "lifecycle", "adaptation", "objective", "workload",
      "evidence", "drift",         "reflex",    "continuity", "recovery",  "resources",
      "policy",   "economics",     "security",  "proof",      "diagnostics"};
  // Checked apart from the loop because the parser rejects "life" as a lens word.
  EXPECT_EQ(traversalKindName(TraversalKind::Life), "life");
  // Each word goes through the parser and back through traversalKindName, so a table row out of
  // step with its enumerator would give a different word here.
  for (const std::string& word : words) {
    auto got = ParseTraversalRequest(word);
    ASSERT_TRUE(got.ok()) << word;
    EXPECT_EQ(traversalKindName(got->Kind), word);
  }
}

}  // namespace
}  // namespace vorn::projection
