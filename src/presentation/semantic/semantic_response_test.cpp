/*
 * Pins the reflex narrative at two levels. The stage tests render whole stages and compare the
 * grouping, the block texts and the blank lines, while the narrative tests call the phrase helpers
 * directly with tables of inputs. The reflex and param helpers build the propositions, with
 * parameters under long dotted keys, so the direct tests also go through the reduction to compact
 * names. Spellings vary on purpose between underscores, hyphens, spaces and capitals, to show
 * where the code treats them alike and where it does not.
 */
#include "presentation/semantic/semantic_response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_writer_test_support.h"

namespace vorn::presentation {
namespace {

using namespace semantictest;
using projection::TraversalStageKind;

// The result has a reflex facet even if type and scope are empty. A test that needs a proposition
// without one builds it by hand.
Proposition reflex(std::string type, std::string scope, std::string action, std::string target,
                   std::vector<PresentationFact> parameters = {}) {
  Proposition p;
  p.Reflex() = ReflexFacet{std::move(type), std::move(scope)};
  p.Action() = std::move(action);
  p.Target() = std::move(target);
  p.Parameters = std::move(parameters);
  return p;
}

// Puts the name behind an ActionParams prefix, so target_pool has to be found as "targetpool"
// after the path in front of it is cut off.
PresentationFact param(std::string name, std::string value) {
  return fact("vorn_lifecycle.reflexes.r.ActionParams." + std::move(name), std::move(value));
}

TEST(SemanticReflexStage, GroupsByResponseClassInFixedOrder) {
  // The type carries spaces and a capital, yet the reflex must land in the movement block.
  Proposition movement = reflex(" Movement ", "service", "migrate", "gpu_binding", {param("target_pool", "hot_pool")});
  movement.Condition() = "fabric_degraded == true";
  movement.Duration() = "1m";
  movement.Continuity() = "make_before_break";
  movement.Reason() = "embeddings_move";
  Proposition scoped = reflex("scoped", "gpu", "throttle", "local", {param("ceiling_pct", "80")});
  scoped.Condition() = "gpu_hot";
  Proposition unclassified;  // no reflex facet
  // With no facet there is no type to read, so this one goes to the last block, as does the
  // unknown type below.
  unclassified.Action() = "restart";
  // With no action there is no response line, and the reason alone makes up this reflex's group.
  Proposition other = reflex("unclassified", "", "", "");
  other.Reason() = "x";

  // A node without a proposition is sorted into the last block but has no lines, so the expected
  // text shows no additional blank line for it.
  Reference noProposition;
  noProposition.setKind(kReferenceKindNode);
  // The movement reflex comes first here and last but one in the output, which shows that the
  // class order wins over the stage order. The scoped reflex is also listed as a relationship, and
  // its lines must still appear once.
  const Stage stage = stageOf(TraversalStageKind::ReflexBehavior,
                              {nodeRef(movement), kindRef("relationship", scoped), nodeRef(scoped),
                               nodeRef(unclassified), noProposition, nodeRef(other)});
  // Blank lines separate the blocks and stand before each reflex group. The condition gpu_hot
  // keeps its underscore because it is contract syntax, while the pool, the continuity and the
  // reason are printed as words.
  EXPECT_EQ(renderResponse(stage),
            kResponseIntro + lines({
                                 "  SCOPED CORRECTION",
                                 "  Correct the current execution boundary without replacing its realization.",
                                 "",
                                 "    gpu_hot",
                                 "    → bound local GPU execution at 80%",
                                 "",
                                 "  MOVEMENT",
                                 "  Prepare or shift execution to another authorized realization while preserving "
                                 "the authored service contract.",
                                 "",
                                 "    fabric_degraded sustained for 1m",
                                 "    → migrate the service GPU binding to authorized pool hot pool",
                                 "    → preserve execution through make before break",
                                 "    because embeddings move",
                                 "",
                                 "  OTHER AUTHORED RESPONSE",
                                 "  Preserve authored behavior whose canonical Reflex class is not one of the "
                                 "primary execution classes.",
                                 "",
                                 "    → restart",
                                 "",
                                 "    because x",
                             }));
}

TEST(SemanticReflexStage, IntroductionAloneWithoutNodeReferences) {
  std::string out;
  // The reference would fill the scoped block if its kind were node, so the false result comes
  // from the kind alone.
  const Stage relationshipsOnly =
      stageOf(TraversalStageKind::ReflexBehavior, {kindRef("relationship", reflex("scoped", "", "restart", ""))});
  EXPECT_FALSE(renderSemanticReflexStage(out, relationshipsOnly));
  EXPECT_EQ(out, kResponseIntro);
}

TEST(SemanticReflexStage, DecayBlockAndReflexWithoutLinesStillWritten) {
  // A decay reflex with nothing to say keeps its block; the block then holds no reflex group.
  const Stage stage = stageOf(TraversalStageKind::ReflexBehavior, {nodeRef(reflex("DECAY", "", "", ""))});
  EXPECT_EQ(renderResponse(stage),
            kResponseIntro + lines({"  DECAY",
                                    "  Retire temporary or replaced execution only after authored stability "
                                    "conditions are satisfied."}));
}

TEST(SemanticReflexNarrative, ConditionLine) {
  struct Case {
    std::string condition;
    std::vector<std::string> qualifiers;
    std::string duration;
    std::string want;
  };
  // One row for each way the line is put together: comparison removed, text trimmed, blank
  // qualifiers skipped, and a start from a qualifier or a duration alone. "a==true" stays whole
  // because the removed patterns have a space before true. In the last row the comparison goes
  // from the middle and a single space remains.
  const Case cases[] = {
      {"gpu_healthy == true", {}, "", "gpu_healthy"},
      {" a == true ", {}, "", "a"},
      {"a==true", {}, "", "a==true"},
      {"a", {"  ", "b == true"}, "5_m", "a and b sustained for 5 m"},
      {"", {"", "q"}, "", "q"},
      {"", {}, " 30s ", "sustained for 30s"},
      {"x > 1 == true AND y", {}, "", "x > 1 AND y"},
  };
  for (const Case& c : cases) {
    Proposition p;
    p.Condition() = c.condition;
    p.Qualifiers() = c.qualifiers;
    p.Duration() = c.duration;
    const std::vector<std::string> got = semanticReflexNarrativeLines(&p);
    // Must be fatal, because the next check reads got[0]. One line is right here: these
    // propositions have no action, parameters, preservation or reason.
    ASSERT_EQ(got.size(), 1u) << c.condition;
    EXPECT_EQ(got[0], c.want) << c.condition;
  }
  EXPECT_TRUE(semanticReflexNarrativeLines(nullptr).empty());
  EXPECT_EQ(semanticReflexConditionPhrase("   "), "");
}

TEST(SemanticReflexNarrative, ResponsePhraseTable) {
  struct Case {
    std::string action, target, scope;
    std::vector<PresentationFact> parameters;
    std::string want;
  };
  // Covers rows with and without their optional parameters, then the generic phrase. Rows with a
  // further condition appear in both states: a reduction of 100 freezes adaptation, while 50 falls
  // back to "throttle proposal admission within adaptation execution". The value "9_0" shows that
  // numbers pass through the same phrase form as names, and " 1 " that a count is trimmed before
  // it is compared.
  const Case cases[] = {
      {"throttle", "lower_priority_admission", "gpu", {}, "reduce lower-priority GPU admission"},
      {"throttle",
       "lower-priority-admission",
       "gpu",
       {param("workload", "embed_svc"), param("reduction_pct", "50")},
       "reduce lower-priority GPU admission for embed svc by 50%"},
      {"preempt", "lower_priority_claim", "gpu", {param("workload", "w")},
       "reclaim eligible lower-priority GPU execution from w"},
      {"throttle", "proposal_admission", "adaptation", {param("reduction_pct", "100")}, "freeze new adaptation"},
      {"throttle",
       "proposal_admission",
       "adaptation",
       {param("reduction_pct", "100"), param("preserve_current_execution", "TRUE")},
       "freeze new adaptation while preserving current execution"},
      {"throttle", "proposal_admission", "adaptation", {param("reduction_pct", "50")},
       "throttle proposal admission within adaptation execution"},
      {"throttle", "lineage", "adaptation", {param("restore_last_stable_binding", "true")},
       "stop adaptation and restore the last stable binding"},
      {"throttle", "lineage", "adaptation", {}, "throttle lineage within adaptation execution"},
      {"throttle", "local", "gpu", {}, "bound local GPU execution"},
      {"throttle", "local", "gpu", {fact("r.ActionParams.ceiling_pct", "9_0")}, "bound local GPU execution at 9 0%"},
      {"telemetry_mark", "anything", "", {param("marker", "hot_gpu")}, "record hot gpu as an execution condition"},
      {"telemetry-mark", "", "x", {}, "record the execution condition"},
      {"reroute", "gpu_binding", "workload", {}, "reroute workload execution"},
      {"reroute",
       "gpu_binding",
       "workload",
       {param("workload", "llm-engine"), param("target_profile", "h100_full")},
       "reroute llm engine to authorized GPU profile h100 full"},
      {"reroute", "gpu_binding", "service", {param("target_pool", "hot")},
       "reroute the service to an authorized GPU binding in hot"},
      {"migrate", "gpu_binding", "service", {}, "migrate the service GPU binding"},
      {"clone", "capacity", "service", {param("count", " 1 ")}, "prepare one additional service capacity"},
      {"clone", "capacity", "service", {param("count", "2")}, "prepare 2 additional service capacity"},
      {"clone", "capacity", "service", {}, "prepare additional service capacity"},
      {"reroute", "traffic", "service", {}, "shift service traffic"},
      {"reroute",
       "traffic",
       "service",
       {param("shift_traffic_percent", "25"), param("target_path_set", "rail_b")},
       "shift 25% of service traffic to authorized path rail b"},
      {"reroute", "last_stable_execution", "service", {param("target_profile", "a100")},
       "restore the last stable service execution through authorized profile a100"},
      {"decay", "recovery_capacity", "service", {}, "retire temporary recovery capacity"},
      {"decay", "recovery_capacity", "service", {param("restore_primary_path", "True")},
       "retire temporary recovery capacity and restore the primary execution path"},
      // Tokens keep their letter case, so a capitalised action matches no row.
      {"Clone", "capacity", "service", {}, "Clone capacity within service execution"},
      {"restart", "", "workload", {}, "restart within workload execution"},
      {"restart", "llm-engine", "", {}, "restart llm engine"},
      {"restart", "", "", {}, "restart"},
      {"", "capacity", "service", {}, ""},
  };
  for (const Case& c : cases) {
    // The type is left empty because the response depends on action, target and scope, not on the
    // class.
    const Proposition p = reflex("", c.scope, c.action, c.target, c.parameters);
    EXPECT_EQ(semanticReflexResponsePhrase(&p), c.want) << c.action << "/" << c.target << "/" << c.scope;
  }
  // Without a reflex facet the scope is empty.
  Proposition noFacet;
  // With scope "service" this pair would match the migrate row. The empty scope leads to the
  // generic phrase, and its "within" part is dropped.
  noFacet.Action() = "migrate";
  noFacet.Target() = "gpu_binding";
  EXPECT_EQ(semanticReflexResponsePhrase(&noFacet), "migrate gpu binding");
  EXPECT_EQ(semanticReflexResponsePhrase(nullptr), "");
}

TEST(SemanticReflexNarrative, ParameterValuesByCompactName) {
  // The second key holds both prefixes and is cut twice, down to inner_key. target_profile has no
  // prefix and is taken whole, then gives way to the later target-profile, since both shrink to
  // the same name. The blank value and the blank key leave no entry, and the list is joined with
  // commas without its blank item.
  const semanticReflexParameters values = semanticReflexParameterValues({
      fact("a.ActionParams.Ceiling_Pct", " 80 "),
      fact("b.actionparams.x.actionparam.inner_key", "v"),
      fact("target_profile", "first"),
      fact("c.ActionParams.target-profile", "second"),
      fact("d.ActionParams.blank", "  "),
      listFact("e.ActionParams.pools", {"hot", " ", "warm"}),
      fact("  ", "no key"),
  });
  // Comparing whole maps also proves that nothing else slipped in, such as an entry with an empty
  // name.
  const semanticReflexParameters want = {
      {"ceilingpct", "80"}, {"innerkey", "v"}, {"targetprofile", "second"}, {"pools", "hot, warm"}};
  EXPECT_EQ(values, want);
}

TEST(SemanticReflexNarrative, ParameterSentences) {
  struct Case {
    std::string action, target, scope;
    std::vector<PresentationFact> parameters;
    std::vector<std::string> want;
  };
  // The first row sets anti_affinity and expects no "isolate from" line, because a preemption has
  // its own closed set of sentences. Drain and checkpoint share a sentence when both are true and
  // get their own when one is. target_subnet speaks for the last stable execution and is silent
  // for traffic.
  const Case cases[] = {
      {"preempt",
       "lower_priority_claim",
       "gpu",
       {param("fallback_profile", "l40s_shared"), param("victim_priority_below", "30"),
        param("drain_before_preempt", "true"), param("checkpoint_before_preempt", "TRUE"),
        param("prefer_rebind", "true"), param("anti_affinity", "rack")},
       {"prefer recovery or rebind through l40s shared", "reclaim only execution below priority 30",
        "drain and checkpoint before reclaim", "prefer rebind over loss of execution"}},
      {"preempt", "lower_priority_claim", "gpu", {param("drain_before_preempt", "true")}, {"drain before reclaim"}},
      {"preempt",
       "lower_priority_claim",
       "gpu",
       {param("drain_before_preempt", "no"), param("checkpoint_before_preempt", "true")},
       {"checkpoint before reclaim"}},
      {"reroute",
       "last_stable_execution",
       "service",
       {param("target_subnet", "standby_net"), param("anti_affinity", "noisy_neighbors")},
       {"return within the authorized service network standby net", "isolate from noisy neighbors"}},
      {"reroute", "traffic", "service", {param("target_subnet", "standby")}, {}},
      {"clone", "capacity", "service", {param("antiaffinity", "rack")}, {"isolate from rack"}},
  };
  for (const Case& c : cases) {
    const Proposition p = reflex("", c.scope, c.action, c.target, c.parameters);
    // Compares the vectors whole, so the order of the sentences is fixed along with their words;
    // it follows the code, not the order of the facts.
    EXPECT_EQ(semanticReflexParameterNarrativeLines(&p), c.want) << c.action << "/" << c.target;
  }
  EXPECT_TRUE(semanticReflexParameterNarrativeLines(nullptr).empty());
}

TEST(SemanticReflexNarrative, PreservationPhrase) {
  struct Case {
    std::vector<std::string> preservation;
    std::string continuity;
    std::string want;
  };
  // In the first row the third entry repeats the first once trimmed and is removed, so three
  // inputs give two items. The "-" row has an entry that is not blank but has no words in phrase
  // form, and the result is empty as if nothing had been listed.
  const Case cases[] = {
      // Repeats go before the phrase form, so two spellings of one entry both print.
      {{"current_execution", "CurrentExecution", " current_execution "},
       "make_before_break",
       "preserve current execution + current execution through make before break"},
      {{"lineage", "", "service-contract"}, "", "preserve lineage + service contract"},
      {{" ", ""}, "mbb", "preserve execution through mbb"},
      {{}, "", ""},
      {{"-"}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(semanticReflexPreservationPhrase(c.preservation, c.continuity), c.want) << c.want;
  }
}

TEST(SemanticReflexNarrative, LinesInOrderWithEscapedContractText) {
  // Fills each part of the narrative, so the expected list shows the full order: condition,
  // response, parameter sentence, preservation, reason.
  Proposition p = reflex("scoped", "workload", "restart", "", {param("anti_affinity", "rack")});
  // A comparison with false carries meaning and must stay; the removal applies to "== true" alone.
  p.Condition() = "gpu_healthy == false";
  p.Continuity() = "disruptive";
  p.Preservation() = {"lineage"};
  p.Reason() = "recover_in place";
  EXPECT_EQ(semanticReflexNarrativeLines(&p),
            (std::vector<std::string>{"gpu_healthy == false", "→ restart within workload execution",
                                      "isolate from rack", "→ preserve lineage through disruptive",
                                      "because recover in place"}));

  // A line end inside contract text cannot open a line of its own in the section.
  Proposition hostile = reflex("scoped", "", "restart", "");
  // The text after the line end looks like a block title, which would read as a new class if the
  // line end were written as it is.
  hostile.Reason() = "x\nMOVEMENT\x1b[31m";
  const Stage stage = stageOf(TraversalStageKind::ReflexBehavior, {nodeRef(hostile)});
  const std::string out = renderResponse(stage);
  // The searched text includes the indent and the final line end, so it matches only if the whole
  // reason stays on one line with both control characters spelled out.
  EXPECT_NE(out.find("    because x\\x0aMOVEMENT\\x1b[31m\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace vorn::presentation
