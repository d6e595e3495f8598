/*
 * Checks that a ProofWord reads and compares by its bytes whether it is held as a list place or as
 * its own string, first for single words through copy and move, then for whole Proof and
 * SharedProof values built from different text types.
 */
#include "projection/proof.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace vorn::projection {
namespace {

TEST(ProofWordTest, KnownWordsAreCompactAndOthersKeepTheirText) {
  // Every level and authority the projection writes must take the compact form.
  for (const char* known : {kProofLevelManifestProjected, kProofLevelCompiled, kProofLevelRuntimeCapable,
                            kProofLevelAuthored, kAuthorityManifest, kAuthorityReflexProgram,
                            kAuthorityTelemetryContract, kAuthorityApplySM, kAuthorityMembrane,
                            kAuthorityWorkloadRuntime}) {
    const ProofWord word(known);
    EXPECT_TRUE(word.isKnown()) << known;
    EXPECT_EQ(word.view(), known);
  }
  // Near misses of a known word are words of their own, kept byte for byte.
  for (std::string_view other : {"Manifest", " manifest", "manifest ", "compiled\n", "reflex", "authored_x",
                                 "a word no list has"}) {
    const ProofWord word(other);
    EXPECT_FALSE(word.isKnown()) << other;
    EXPECT_EQ(word.view(), other);
    // An own word's copy allocates a second string, so each destructor deletes a different one.
    ProofWord copy = word;
    EXPECT_EQ(copy, word);
    EXPECT_EQ(copy.view(), other);
    ProofWord moved = std::move(copy);
    EXPECT_EQ(moved.view(), other);
    EXPECT_NE(word, ProofWord(kAuthorityManifest));
    // The move left copy at zero, so this assignment also covers refilling an emptied word.
    copy = moved;
    EXPECT_EQ(copy.view(), other);
  }
  EXPECT_TRUE(ProofWord("").empty());
  EXPECT_EQ(ProofWord(""), ProofWord());
}

TEST(ProofWordTest, ProofsCompareByTheirTextsWhateverTheirForm) {
  const std::string level = "compiled";
  const Proof made{kProofLevelCompiled, kAuthorityReflexProgram, "VornLifecycle.Reflexes[r1]"};
  // Each constructor ends in make(), so "compiled", at place 2, is stored as (2 << 1) | 1 = 5 in
  // both proofs.
  const Proof byHand{std::string_view(level), std::string("reflex_program"), std::string("VornLifecycle.Reflexes[r1]")};
  EXPECT_EQ(made, byHand);
  EXPECT_EQ(SharedProof(made), byHand);
  EXPECT_EQ(SharedProof(made), SharedProof(byHand));
  EXPECT_EQ(made.Level, level);
  EXPECT_EQ(made.Authority, "reflex_program");
  EXPECT_EQ(made.SourcePath, "VornLifecycle.Reflexes[r1]");
  // The trailing blank misses the list, so this level is held as its own string.
  const Proof own{"compiled ", kAuthorityReflexProgram, "VornLifecycle.Reflexes[r1]"};
  EXPECT_NE(made, own);
  EXPECT_NE(SharedProof(made), SharedProof(own));
  // The two levels are strings at different addresses, so equality falls through to comparing
  // views. The extra parentheses keep the braces' commas from splitting the macro's arguments.
  EXPECT_EQ(own, (Proof{std::string("compiled "), "reflex_program", "VornLifecycle.Reflexes[r1]"}));
}

}  // namespace
}  // namespace vorn::projection
