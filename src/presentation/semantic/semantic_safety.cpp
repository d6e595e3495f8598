/*
 * Turns the reflex safety facts of one stage into prose followed by a short table. The renderer
 * first walks all the references and offers each proposition's control and parameters to a
 * settings collector, which matches them by key leaf. Only then does it compose the text, because
 * one sentence joins two settings that may come from different facts. Fixed paragraphs frame the
 * optional ones, and the finished block goes to renderNarrativeBlock in a single call.
 */
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/facts.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_narrative.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_text.h"

namespace vorn::presentation {

namespace {

// The four bounds under which reflexes may act, gathered from every fact of the stage. A flag
// once raised stays raised, so a later "false" cannot lift a bound an earlier fact set.
struct ReflexSafetySettings {
  bool RequireFreshEvidence = false;
  std::string MaxEvaluationLag;
  bool StopOnOscillation = false;
  std::string FreezeOnUnresolvedDrift;

  // Each bound answers to two leaves. A dotted key such as
  // "manifest.reflex.safety.max_evaluation_lag" ends in the short one, while
  // "reflex_safety_max_evaluation_lag" has no dot and yields the long one. Keys that match neither
  // are ignored.
  void offer(std::string_view key, std::string_view value) {
    const std::string_view clean = base::trimSpace(value);
    const std::string leaf = presentationFactLeaf(key);
    if (leaf == "requirefreshevidence" || leaf == "reflexsafetyrequirefreshevidence") {
      if (base::equalFold(clean, "true")) RequireFreshEvidence = true;
    } else if (leaf == "maxevaluationlag" || leaf == "reflexsafetymaxevaluationlag") {
      // The last value that is not blank wins: "1s", "2s" and then " " leave "2s".
      if (!clean.empty()) MaxEvaluationLag = clean;
    } else if (leaf == "stoponoscillation" || leaf == "reflexsafetystoponoscillation") {
      if (base::equalFold(clean, "true")) StopOnOscillation = true;
    } else if (leaf == "freezeonunresolveddrift" || leaf == "reflexsafetyfreezeonunresolveddrift") {
      if (!clean.empty()) FreezeOnUnresolvedDrift = clean;
    }
  }
};

// A fact's single value: its value, or the one entry of its values list.
std::string_view reflexSafetyFactValue(const PresentationFact& fact) {
  const std::string_view value = base::trimSpace(fact.Value);
  // Two or more entries are ambiguous, so the result stays blank and offer leaves the text bounds
  // and flags as they were.
  if (value.empty() && fact.Values.size() == 1) return base::trimSpace(fact.Values.front());
  return value;
}

}  // namespace

bool renderSemanticReflexSafetyStage(std::string& out, const Stage& stage) {
  if (stage.References.empty()) return false;
  ReflexSafetySettings settings;
  for (const Reference& reference : stage.References) {
    // A reference without a proposition adds no setting, but it still counts as content, so the
    // fixed paragraphs are written.
    if (!reference.Proposition()) continue;
    const Proposition& proposition = *reference.Proposition();
    // The control goes in before the parameters, so a text bound given by both ends with the
    // parameter's value.
    if (proposition.Control()) settings.offer(proposition.Control()->Name, proposition.Control()->Value);
    for (const PresentationFact& fact : proposition.Parameters) settings.offer(fact.Key, reflexSafetyFactValue(fact));
  }

  NarrativeBlock block;
  block.Paragraphs.push_back("Reflex behavior is autonomous, but it is never unbounded.");
  block.Paragraphs.push_back(
      "The execution evidence used to recognize drift also determines whether adaptation is safe to begin or "
      "continue.");
  if (settings.RequireFreshEvidence) {
    block.Paragraphs.push_back("Fresh execution evidence is required before new adaptation proceeds.");
  }
  // Separators become spaces here, so "5_s" reads "5 s" in both the sentence and the table row.
  const std::string lag = semanticPhraseToken(settings.MaxEvaluationLag);
  const std::string freeze = semanticPhraseToken(settings.FreezeOnUnresolvedDrift);
  if (!settings.MaxEvaluationLag.empty()) {
    block.Paragraphs.push_back("Reflex evaluation must remain within " + lag + ".");
  }
  // Both conditions share one sentence, and with neither set the sentence is left out.
  std::vector<std::string> conditions;
  if (settings.StopOnOscillation) conditions.push_back("adaptation begins oscillating");
  if (!settings.FreezeOnUnresolvedDrift.empty()) conditions.push_back("drift remains unresolved for " + freeze);
  if (!conditions.empty()) {
    block.Paragraphs.push_back("If " + semanticNaturalList(conditions) +
                               ", the Vorn can stop or freeze further adaptation while preserving current "
                               "execution.");
  }
  block.Paragraphs.push_back(
      "Unreliable or stale execution evidence must not be amplified into repeated movement or workload "
      "disruption.");
  block.Paragraphs.push_back("Safety constrains autonomous execution. It does not replace the authored reflex program.");
  block.Paragraphs.push_back(
      "Those safety bounds protect the workload execution surfaces on which the Vorn's authored outcomes actually "
      "live.");

  // The rows follow the order of the optional paragraphs and depend on the same tests, so a
  // setting shows in both places or in neither. With nothing set the group is empty and adds no
  // output.
  FactGroup facts;
  if (settings.RequireFreshEvidence) facts.Facts.push_back({"Require fresh evidence", "true"});
  if (!settings.MaxEvaluationLag.empty()) facts.Facts.push_back({"Max evaluation lag", lag});
  if (settings.StopOnOscillation) facts.Facts.push_back({"Stop on oscillation", "true"});
  if (!settings.FreezeOnUnresolvedDrift.empty()) facts.Facts.push_back({"Freeze unresolved drift", freeze});
  facts.Columns = 1;
  block.FactGroups.push_back(std::move(facts));
  return renderNarrativeBlock(out, block);
}

}  // namespace vorn::presentation
