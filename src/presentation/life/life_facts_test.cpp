/*
 * Checks the display helpers and the functions that read facts out of references. The builders
 * below make references that carry just one facet or parameter list, so a result can be traced to
 * a single field. Inputs mix padding, letter case, blanks and missing propositions with good
 * values, because skipping and trimming are most of what is being promised. Expected lists are
 * compared whole, which fixes order and wording together.
 */
#include "presentation/life/life_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;

// Has no proposition, so it exercises the skip at the top of the reading loops and the label
// fallback.
Reference bareRef(const std::string& id, const std::string& label) {
  Reference r;
  r.setKind(kReferenceKindNode);
  r.setCanonicalID(id);
  r.setLabel(label);
  return r;
}

// Uses the id as the label too; tests that care about the label overwrite it afterwards.
Reference propRef(const std::string& id, Proposition p) {
  Reference r = bareRef(id, id);
  r.setProposition(std::move(p));
  return r;
}

// The facet has to be assigned before its fields can be set, since the proposition starts without
// one.
Reference observationRef(const std::string& id, const std::string& name, const std::string& domain = "") {
  Proposition p;
  p.Observation() = ObservationFacet{};
  p.Observation()->Name = name;
  p.Observation()->Domain = domain;
  return propRef(id, p);
}

// Derives the id from the name, although lifeWorkloadNames tells resources apart by name and not
// by id.
Reference resourceRef(const std::string& kind, const std::string& name) {
  Proposition p;
  p.Resource() = ResourceFacet{};
  p.Resource()->Kind = kind;
  p.Resource()->Name = name;
  return propRef("resource:" + name, p);
}

// Puts the facts on one reference in the given order, which matters because later facts replace
// earlier ones.
Reference paramsRef(std::vector<PresentationFact> facts) {
  Proposition p;
  p.Parameters = std::move(facts);
  return propRef("reflex-safety", p);
}

TEST(LifeTextHelpers, DisplayTokenValueAndPlural) {
  EXPECT_EQ(lifeDisplayToken("  gpu_memory_pressure \n"), "gpu memory pressure");
  EXPECT_EQ(lifeDisplayToken("Mixed_Case"), "Mixed Case");
  EXPECT_EQ(lifeDisplayToken("   "), "");

  struct Case {
    std::string in;
    std::string want;
  };
  // Only the two lower-case spellings are rewritten, padded or not. "Make_Before_Break" and
  // "other_value" show that underscores are otherwise left alone.
  for (const Case& c : {Case{"make_before_break", "make before break"},
                        Case{"  snapshot_and_restore ", "snapshot and restore"},
                        Case{"disruptive", "disruptive"}, Case{" mbb ", "mbb"},
                        Case{"Make_Before_Break", "Make_Before_Break"}, Case{"other_value", "other_value"},
                        Case{"", ""}}) {
    EXPECT_EQ(lifeDisplayValue(c.in), c.want) << c.in;
  }

  EXPECT_EQ(lifePluralSuffix(0), "s");
  EXPECT_EQ(lifePluralSuffix(1), "");
  EXPECT_EQ(lifePluralSuffix(2), "s");
  // Only exactly 1 is singular, so zero and negative counts take the suffix.
  EXPECT_EQ(lifePluralSuffix(-1), "s");
}

// Seven texts give three entries: the blank one is dropped and the repeats fold onto the first
// spelling. The last pair shows that folding also covers letters beyond ASCII.
TEST(LifeTextHelpers, UniqueTextsKeepFirstSpellingIgnoringCase) {
  LifeUniqueTexts texts;
  for (std::string_view text : {"  Inference ", "inference", "INFERENCE", " \t ", "embedding", "Ärger", "ärger"}) {
    texts.append(text);
  }
  EXPECT_EQ(texts.take(), (std::vector<std::string>{"Inference", "embedding", "Ärger"}));
}

TEST(LifeReferenceLabel, PrefersSubjectThenObservationNameThenLabel) {
  EXPECT_EQ(lifeReferenceLabel(bareRef("x", "  Bare label ")), "Bare label");

  // Subject and observation name are both set, so the result shows which of them has precedence.
  Proposition subject;
  subject.Subject = "  the subject ";
  subject.Observation() = ObservationFacet{};
  subject.Observation()->Name = "name";
  EXPECT_EQ(lifeReferenceLabel(propRef("x", subject)), "the subject");

  Reference observed = observationRef("x", " gpu_util ");
  // A subject made of spaces must not win; the search goes on to the observation name.
  observed.editProposition()->Subject = "  ";
  EXPECT_EQ(lifeReferenceLabel(observed), "gpu_util");

  Reference blankName = observationRef("x", "  ");
  blankName.setLabel(" fallback ");
  EXPECT_EQ(lifeReferenceLabel(blankName), "fallback");

  // A proposition without subject or observation behaves like none at all, and the trimmed label
  // answers.
  Reference noFacet = propRef("x", Proposition{});
  noFacet.setLabel(" plain ");
  EXPECT_EQ(lifeReferenceLabel(noFacet), "plain");

  EXPECT_EQ(lifeReferenceLabel(bareRef("x", "")), "");
}

TEST(LifeVornContinuity, ReadsIntentObjectivesLifecycleInOrder) {
  LifeComposition empty;
  EXPECT_EQ(lifeVornContinuity(empty), "");

  // Fills the three continuity sources of one proposition with different values. The will is blank
  // at first, so the objective's value is the one expected.
  Proposition will;
  will.AuthoredWill() = AuthoredWillFacet{};
  will.AuthoredWill()->Continuity = "  ";
  will.Objective() = ObjectiveFacet{};
  will.Objective()->ContinuityMode = " make_before_break ";
  will.Continuity() = "disruptive";
  Stage intent;
  intent.Kind = TraversalStageKind::AuthoredIntent;
  // The leading reference has no proposition and must be passed over without ending the search.
  intent.References = {bareRef("no-proposition", "x"), propRef("vorn:a", will)};

  Proposition own;
  own.Continuity() = " snapshot_and_restore ";
  Stage objectives;
  objectives.Kind = TraversalStageKind::Objectives;
  objectives.References = {propRef("objective:a", own)};

  LifeComposition c;
  c.AuthoredIntent = &intent;
  c.Objectives = &objectives;
  // The objective facet answers before the proposition's own continuity; not display-mapped.
  EXPECT_EQ(lifeVornContinuity(c), "make_before_break");

  // Once the authored will has a value it comes before the objective. The stage is changed in
  // place, and the composition sees it through its pointer.
  will.AuthoredWill()->Continuity = " mbb ";
  intent.References = {propRef("vorn:a", will)};
  EXPECT_EQ(lifeVornContinuity(c), "mbb");

  // A later slot answers when the earlier ones say nothing.
  intent.References = {propRef("vorn:a", Proposition{})};
  EXPECT_EQ(lifeVornContinuity(c), "snapshot_and_restore");

  // Null slots are skipped, which leaves the lifecycle as the only source that can answer.
  c.AuthoredIntent = nullptr;
  c.Objectives = nullptr;
  Stage lifecycle;
  lifecycle.Kind = TraversalStageKind::VornLifecycle;
  Proposition state;
  state.Continuity() = "disruptive";
  lifecycle.References = {propRef("state:a", state)};
  c.VornLifecycle = &lifecycle;
  // Slots outside the three are never read.
  Stage drift;
  drift.References = {propRef("drift:a", own)};
  c.Drift = &drift;
  EXPECT_EQ(lifeVornContinuity(c), "disruptive");
}

TEST(LifeWorkloadNames, DistinctTrimmedWorkloadsInFirstSeenOrder) {
  // Two names survive from nine references. The rest fall away as a repeat in another case, a kind
  // with a capital letter, another kind, a blank name, or a missing proposition or facet.
  std::vector<Reference> refs = {
      resourceRef("workload", " Inference-Engine "),
      resourceRef("workload", "inference-engine"),
      resourceRef(" workload ", "embedder"),
      resourceRef("Workload", "capitalised-kind"),
      resourceRef("gpu_profile", "a100"),
      resourceRef("workload", "   "),
      bareRef("workload:x", "x"),
      propRef("workload:y", Proposition{}),
      resourceRef("workload", "EMBEDDER"),
  };
  EXPECT_EQ(lifeWorkloadNames(refs), (std::vector<std::string>{"Inference-Engine", "embedder"}));
  EXPECT_TRUE(lifeWorkloadNames({}).empty());
}

TEST(LifeClaimSummaries, OneLinePerClaimWithParts) {
  // Takes the five fields that the summary reads, in the order workload, preferred profile,
  // priority, reclaimable, continuity.
  auto claim = [](std::string workload, std::string preferred, std::string priority, std::string reclaimable,
                  std::string continuity) {
    GPUClaimFacet c;
    c.Workload = std::move(workload);
    c.PreferredProfile = std::move(preferred);
    c.Priority = std::move(priority);
    c.Reclaimable = std::move(reclaimable);
    c.Continuity = std::move(continuity);
    c.Count = "2";  // fields outside the summary say nothing
    return c;
  };
  RealizationFacet r;
  // Seven claims give four lines. The one with only a workload, the one without a workload, and
  // the one whose sole entry is "sometimes" say nothing; "yes" adds no part either, but that claim
  // still has its priority and continuity.
  r.Claims = {
      claim(" inference ", " a100-80g ", " 10 ", " TRUE ", " make_before_break "),
      claim("embedder", "", "", "false", ""),
      claim("only-workload", "", "", "", ""),
      claim("  ", "a100", "1", "true", "disruptive"),
      claim("maybe", "", "", "sometimes", ""),
      claim("maybe", "", "5", "yes", " snapshot_and_restore "),
      claim("inference", "h100", "", "", "disruptive"),
  };
  // The two inference lines stay separate, since claims are listed in order and never merged by
  // workload.
  EXPECT_EQ(lifeClaimSummaries(r), (std::vector<std::string>{
                                        "inference — prefers a100-80g · priority 10 · reclaimable · continuity "
                                        "make before break",
                                        "embedder — protected from reclaim",
                                        "maybe — priority 5 · continuity snapshot and restore",
                                        "inference — prefers h100 · continuity disruptive",
                                    }));
}

TEST(LifeObservationCount, CountsByCanonicalIDElseName) {
  Reference noProposition = bareRef("signal:x", "x");
  EXPECT_EQ(lifeObservationCount({}), 0);
  // The three counted keys are signal:a, signal:b and the name util. signal:c has a blank name,
  // and the last two references have no observation.
  EXPECT_EQ(lifeObservationCount({
                observationRef("signal:a", "latency"),
                observationRef("signal:b", "latency"),  // another element, same name: counts
                observationRef("signal:a", "other"),    // same element again: does not
                observationRef("", " util "),
                observationRef("", "util"),  // same name, no identifier: once
                observationRef("signal:c", "  "),
                noProposition,
                propRef("signal:d", Proposition{}),
            }),
            3);
  // Identifiers and names share one set.
  EXPECT_EQ(lifeObservationCount({observationRef("gpu", "x"), observationRef("", "gpu")}), 1);
}

TEST(LifeDriftSummary, NamesAndFamiliesUniqueIgnoringCase) {
  // The first two references agree in name once case is ignored, and in domain once the underscore
  // is a space as well. The third has only a domain and the fourth only a name, so each field is
  // collected independently of the other.
  LifeDriftSummary got = lifeDriftSummary({
      observationRef("drift:a", " GPU_Pressure ", " gpu_capacity "),
      observationRef("drift:b", "gpu_pressure", "gpu capacity"),
      observationRef("drift:c", "  ", "Network_Health"),
      observationRef("drift:d", "latency_burn", "  "),
      observationRef("drift:e", "Latency_Burn", "GPU_CAPACITY"),
      bareRef("drift:f", "ignored"),
      resourceRef("workload", "ignored"),
  });
  // Names keep their underscores while families are turned into display words; both keep the
  // capitals of the first spelling.
  EXPECT_EQ(got.Names, (std::vector<std::string>{"GPU_Pressure", "latency_burn"}));
  EXPECT_EQ(got.Families, (std::vector<std::string>{"gpu capacity", "Network Health"}));
  LifeDriftSummary none = lifeDriftSummary({});
  EXPECT_TRUE(none.Names.empty());
  EXPECT_TRUE(none.Families.empty());
}

TEST(LifeControlFacts, FixedLabelsInFixedOrder) {
  // Converts plain strings into the shared texts that a fact stores, so the cases below stay
  // readable.
  auto fact = [](std::string key, std::string value, std::vector<std::string> values = {}) {
    return PresentationFact{std::move(key), std::move(value), std::vector<base::SharedText>(values.begin(), values.end())};
  };
  // The facts come in a different order from the expected lines and are spread over two
  // references. The second one overwrites the lag, 30s with 45s, and supplies the fresh evidence
  // value.
  std::vector<Reference> refs = {
      bareRef("no-proposition", "x"),
      paramsRef({
          fact("reflex.safety.freeze_on_unresolved_drift", " true "),
          fact("safety.stop_on_oscillation", "", {"yes", "always"}),
          fact("safety.max_evaluation_lag", " 30s "),
          fact("  ", "ignored"),
          fact("safety.require_fresh_evidence", "   "),  // blank, no values: erases nothing
          fact("safety.RequireFreshEvidence", "mixed case matches nothing"),
          fact("safety.require_fresh_evidence.", "key ending in a dot keeps its whole key"),
      }),
      paramsRef({
          fact("require_fresh_evidence", "make_before_break"),
          fact("safety.max_evaluation_lag", " 45s "),  // a later fact replaces an earlier one
          fact("safety.freeze_unresolved_drift", "not a recognised key"),
      }),
  };
  // The order is that of the labels, not of the facts. Values get the display spelling, as the
  // first line shows, and a list of values is joined with dots.
  EXPECT_EQ(lifeControlFacts(refs), (std::vector<std::string>{
                                        "require fresh evidence: make before break",
                                        "max evaluation lag: 45s",
                                        "stop on oscillation: yes · always",
                                        "freeze unresolved drift: true",
                                    }));
  EXPECT_TRUE(lifeControlFacts({}).empty());

  // A value of white space alone still replaces an earlier one and then shows nothing.
  EXPECT_TRUE(lifeControlFacts({paramsRef({fact("a.stop_on_oscillation", "x"),
                                           fact("a.stop_on_oscillation", "", {" "})})})
                  .empty());
  // The key has no dot and no underscores, so it is compared as it stands and equals the label
  // directly.
  EXPECT_EQ(lifeControlFacts({paramsRef({fact("stop on oscillation", "spaced key")})}),
            std::vector<std::string>{"stop on oscillation: spaced key"});
}

TEST(LifeRenderOperationalPermission, WritesUpToThreeLines) {
  // Sets every field the function reads. Only FreezeProfileRebind is "true", so it alone is
  // missing from the unfrozen line, while the other three match "false" whatever their case or
  // padding.
  OperationsFacet all;
  all.AdaptationEnabled = " true ";
  all.EconomicsEnabled = "false";
  all.ProfileRebindingEnabled = "make_before_break";
  all.FreezeReflex = "False";
  all.FreezeProfileRebind = " true ";
  all.FreezePreemption = "FALSE";
  all.FreezeOvercommit = " false ";
  all.FreezeOnUnresolvedDrift = " true ";
  // Starts with existing text to show that the function appends and does not clear what the caller
  // has written.
  std::string text = "before\n";
  lifeRenderOperationalPermission(text, all);
  EXPECT_EQ(text,
            "before\n"
            "   enabled: adaptation true · economics false · profile rebinding make_before_break\n"
            "   currently unfrozen: Reflex · preemption · overcommit\n"
            "   freeze on unresolved drift: true\n");

  // "true" and "no" are both something other than "false", so no unfrozen line is written; a line
  // without entries is left out with its heading.
  OperationsFacet some;
  some.EconomicsEnabled = "true";
  some.FreezeReflex = "true";
  some.FreezePreemption = "no";
  text.clear();
  lifeRenderOperationalPermission(text, some);
  EXPECT_EQ(text, "   enabled: economics true\n");

  // White space alone counts as no value, so nothing is appended, not even a newline.
  OperationsFacet blank;
  blank.AdaptationEnabled = "  ";
  blank.FreezeOnUnresolvedDrift = " ";
  text.clear();
  lifeRenderOperationalPermission(text, blank);
  EXPECT_EQ(text, "");

  // One field is enough for its line, and the lines before and after it do not have to exist.
  OperationsFacet onlyUnfrozen;
  onlyUnfrozen.FreezeProfileRebind = "false";
  text.clear();
  lifeRenderOperationalPermission(text, onlyUnfrozen);
  EXPECT_EQ(text, "   currently unfrozen: profile rebind\n");
}

}  // namespace
}  // namespace vorn::presentation
