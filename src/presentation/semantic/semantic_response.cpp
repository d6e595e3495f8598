/*
 * Writes the narrative of a stage's reflexes, grouped by response class. renderSemanticReflexStage
 * writes an introduction, sorts the node references into four blocks and hands the blocks to
 * writeReflexClassBlock, which asks semanticReflexNarrativeLines for the lines of one reflex at a
 * time. Those lines come from the condition, response, parameter and preservation helpers, in that
 * order, with the reason last. The response and parameter helpers both read the proposition
 * through ReflexTokens, which brings names and values into one spelling before they are compared.
 * No state outlives a call; the blocks point into the stage while it is being rendered.
 */
#include "presentation/semantic/semantic_response.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/model/facts.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_realization.h"
#include "presentation/semantic/semantic_sections.h"

namespace vorn::presentation {

namespace {

// The action, target and scope of a reflex as phrase tokens, with its parameters; the tables
// below compare the tokens exactly, letter case included.
struct ReflexTokens {
  std::string Action;
  std::string Target;
  // Empty when the proposition has no reflex facet, so table rows that name a scope cannot match
  // it.
  std::string Scope;
  // Keyed by compact name, so lookups must use that form: "reductionpct" finds a parameter written
  // as reduction_pct.
  semanticReflexParameters Parameters;

  explicit ReflexTokens(const Proposition& proposition)
      : Action(semanticPhraseToken(proposition.Action())),
        Target(semanticPhraseToken(proposition.Target())),
        Scope(proposition.Reflex() ? semanticPhraseToken(proposition.Reflex()->Scope) : std::string()),
        Parameters(semanticReflexParameterValues(proposition.Parameters)) {}

  // Takes phrase form, with spaces where the contract has underscores or hyphens: "gpu binding",
  // not "gpu_binding".
  bool is(std::string_view action, std::string_view target, std::string_view scope) const {
    return Action == action && Target == target && Scope == scope;
  }
  // The parameter's value; empty when the reflex does not carry it.
  std::string_view value(std::string_view name) const {
    // The lookup needs no temporary string because the map's comparator accepts string views. The
    // returned view points into Parameters and is valid while this object lives unchanged.
    const auto found = Parameters.find(name);
    return found == Parameters.end() ? std::string_view() : std::string_view(found->second);
  }
  // An empty value can stand for absence because semanticReflexParameterValues leaves blank values
  // out of the map.
  bool present(std::string_view name) const { return !value(name).empty(); }
  // Accepts the word true in any letter case and nothing else; "yes" or "1" do not switch a
  // parameter on here.
  bool isTrue(std::string_view name) const { return base::equalFold(value(name), "true"); }
  // The parameter's value as it is printed inside a phrase.
  std::string phrase(std::string_view name) const { return semanticPhraseToken(value(name)); }
  // before + the parameter's phrase, or nothing when the parameter is absent.
  std::string suffix(std::string_view before, std::string_view name) const {
    // The joining words belong to the parameter and disappear with it, so callers put the leading
    // space into before, as in " for ".
    if (!present(name)) return {};
    return std::string(before) + phrase(name);
  }
};

// The phrase of the first known combination of action, target and scope; none when the reflex
// is not one of them (or a row's further condition fails).
std::optional<std::string> reflexTableResponse(const ReflexTokens& r) {
  // No two rows share a combination, so at most one can apply and their order does not affect the
  // result. Optional parameters only lengthen a phrase: workload "embed_svc" and reduction_pct
  // "50" give "reduce lower-priority GPU admission for embed svc by 50%".
  if (r.is("throttle", "lower priority admission", "gpu")) {
    std::string phrase = "reduce lower-priority GPU admission" + r.suffix(" for ", "workload");
    if (r.present("reductionpct")) phrase.append(" by ").append(r.phrase("reductionpct")).append("%");
    return phrase;
  }
  if (r.is("preempt", "lower priority claim", "gpu")) {
    return "reclaim eligible lower-priority GPU execution" + r.suffix(" from ", "workload");
  }
  // The freeze wording holds for a full reduction alone. With reduction_pct "50" this row fails,
  // no later row fits, and the caller builds "throttle proposal admission within adaptation
  // execution" instead.
  if (r.is("throttle", "proposal admission", "adaptation") && base::equalFold(r.value("reductionpct"), "100")) {
    return r.isTrue("preservecurrentexecution") ? "freeze new adaptation while preserving current execution"
                                                : "freeze new adaptation";
  }
  // Without the restore parameter set to true the row fails, and the generic phrase "throttle
  // lineage within adaptation execution" is used.
  if (r.is("throttle", "lineage", "adaptation") && r.isTrue("restorelaststablebinding")) {
    return std::string("stop adaptation and restore the last stable binding");
  }
  if (r.is("throttle", "local", "gpu")) {
    if (r.present("ceilingpct")) return "bound local GPU execution at " + r.phrase("ceilingpct") + "%";
    return std::string("bound local GPU execution");
  }
  // Matches on the action alone, so a telemetry mark gets this wording whatever its target and
  // scope are.
  if (r.Action == "telemetry mark") {
    if (r.present("marker")) return "record " + r.phrase("marker") + " as an execution condition";
    return std::string("record the execution condition");
  }
  if (r.is("reroute", "gpu binding", "workload")) {
    std::string phrase = r.present("workload") ? "reroute " + r.phrase("workload") : "reroute workload execution";
    return phrase + r.suffix(" to authorized GPU profile ", "targetprofile");
  }
  if (r.is("reroute", "gpu binding", "service")) {
    return "reroute the service to an authorized GPU binding" + r.suffix(" in ", "targetpool");
  }
  if (r.is("migrate", "gpu binding", "service")) {
    return "migrate the service GPU binding" + r.suffix(" to authorized pool ", "targetpool");
  }
  if (r.is("clone", "capacity", "service")) {
    // Values are already trimmed, so " 1 " also takes the singular wording.
    if (r.value("count") == "1") return std::string("prepare one additional service capacity");
    if (r.present("count")) return "prepare " + r.phrase("count") + " additional service capacity";
    return std::string("prepare additional service capacity");
  }
  if (r.is("reroute", "traffic", "service")) {
    std::string phrase = r.present("shifttrafficpercent")
                             ? "shift " + r.phrase("shifttrafficpercent") + "% of service traffic"
                             : std::string("shift service traffic");
    return phrase + r.suffix(" to authorized path ", "targetpathset");
  }
  if (r.is("reroute", "last stable execution", "service")) {
    return "restore the last stable service execution" + r.suffix(" through authorized profile ", "targetprofile");
  }
  if (r.is("decay", "recovery capacity", "service")) {
    return r.isTrue("restoreprimarypath")
               ? "retire temporary recovery capacity and restore the primary execution path"
               : "retire temporary recovery capacity";
  }
  // Tells the caller to build a generic phrase; it is not an error.
  return std::nullopt;
}

// The reflexes of one response class, in stage order.
struct ReflexClassBlock {
  std::string_view Title;
  std::string_view Description;
  // Borrowed pointers into the References of the stage being rendered, which must stay in place
  // until the block is written.
  std::vector<const Reference*> References;
};

// Writes one class block; nothing for a class without reflexes. `written` tells whether an
// earlier block of the section stands above, which then needs an empty line between them.
void writeReflexClassBlock(std::string& out, const ReflexClassBlock& block, bool& written) {
  // Returns before touching written, so an empty class leaves no gap in front of the next block.
  if (block.References.empty()) return;
  if (written) out.push_back('\n');
  out.append("  ").append(block.Title).push_back('\n');
  out.append("  ").append(block.Description).push_back('\n');
  // A reflex without a proposition is passed on as null, which yields no lines. The blank line is
  // added after that check, so such a reflex leaves no trace inside the block.
  for (const Reference* reference : block.References) {
    const std::vector<std::string> lines =
        semanticReflexNarrativeLines(reference->Proposition() ? &*reference->Proposition() : nullptr);
    if (lines.empty()) continue;
    out.push_back('\n');
    for (const std::string& line : lines) {
      // The text is trimmed so that the four-space indent is the same for each line, and a line of
      // mere spaces is not written.
      const std::string_view clean = base::trimSpace(line);
      if (!clean.empty()) semanticAppendLine(out, "    ", clean);
    }
  }
  // Set even if none of the reflexes had lines, because the title and description now stand in the
  // output.
  written = true;
}

}  // namespace

// The longer pattern goes first because it takes the space before the comparison with it: "x > 1
// == true AND y" becomes "x > 1 AND y", where the shorter one would leave two spaces. The second
// replacement catches what has no space in front, such as "a== true" or a text that is just "==
// true". A form without the inner space, "a==true", stays as written.
std::string semanticReflexConditionPhrase(std::string_view text) {
  std::string phrase(base::trimSpace(text));
  phrase = base::replaceAll(phrase, " == true", "");
  phrase = base::replaceAll(phrase, "== true", "");
  return std::string(base::trimSpace(phrase));
}

// Blank values are skipped before the name is looked at, so a later blank fact does not erase an
// earlier value for the same parameter.
semanticReflexParameters semanticReflexParameterValues(const std::vector<PresentationFact>& facts) {
  semanticReflexParameters parameters;
  for (const PresentationFact& fact : facts) {
    std::string value(base::trimSpace(presentationFactValue(fact)));
    if (value.empty()) continue;
    std::string path = semanticNormalizedPath(fact.Key);
    // Parameters are named after their action-parameter prefix, wherever the key puts it.
    for (const std::string_view prefix : {std::string_view("actionparams."), std::string_view("actionparam.")}) {
      // Cuts after the last occurrence, first for the plural prefix and then for the singular in
      // what remains: b.actionparams.x.actionparam.inner_key becomes x.actionparam.inner_key, then
      // inner_key. A key with neither prefix keeps its whole path as the name.
      if (const size_t at = path.rfind(prefix); at != std::string::npos) path = path.substr(at + prefix.size());
    }
    std::string name = semanticCompactToken(path);
    if (name.empty()) continue;
    // Overwrites on purpose: two keys can end in the same compact name, such as target_profile and
    // target-profile, and the later fact counts.
    parameters.insert_or_assign(std::move(name), std::move(value));
  }
  return parameters;
}

// Tries the table first, then joins the tokens: action "restart", target "llm engine" and scope
// "workload" give "restart llm engine within workload execution". A target or scope without an
// action says nothing, since the phrase starts with its verb.
std::string semanticReflexResponsePhrase(const Proposition* proposition) {
  if (proposition == nullptr) return {};
  const ReflexTokens tokens(*proposition);
  if (std::optional<std::string> phrase = reflexTableResponse(tokens)) return *std::move(phrase);
  if (tokens.Action.empty()) return {};
  std::string phrase = tokens.Action;
  if (!tokens.Target.empty()) phrase.append(" ").append(tokens.Target);
  if (!tokens.Scope.empty()) phrase.append(" within ").append(tokens.Scope).append(" execution");
  return phrase;
}

std::vector<std::string> semanticReflexParameterNarrativeLines(const Proposition* proposition) {
  std::vector<std::string> lines;
  // Each sentence below depends on a parameter, so the tokens need not be built without one.
  if (proposition == nullptr || proposition->Parameters.empty()) return lines;
  const ReflexTokens r(*proposition);
  // This combination has its own set of sentences and returns early, so an antiaffinity parameter
  // adds no line to a preemption.
  if (r.is("preempt", "lower priority claim", "gpu")) {
    if (r.present("fallbackprofile")) lines.push_back("prefer recovery or rebind through " + r.phrase("fallbackprofile"));
    if (r.present("victimprioritybelow")) {
      lines.push_back("reclaim only execution below priority " + r.phrase("victimprioritybelow"));
    }
    const bool drain = r.isTrue("drainbeforepreempt");
    const bool checkpoint = r.isTrue("checkpointbeforepreempt");
    // Both switches share one sentence, so the combined case has to be tested before the single
    // ones.
    if (drain && checkpoint) {
      lines.push_back("drain and checkpoint before reclaim");
    } else if (drain) {
      lines.push_back("drain before reclaim");
    } else if (checkpoint) {
      lines.push_back("checkpoint before reclaim");
    }
    if (r.isTrue("preferrebind")) lines.push_back("prefer rebind over loss of execution");
    return lines;
  }
  // The target subnet is spoken of for this reroute alone; other reflexes that carry one get no
  // sentence for it.
  if (r.is("reroute", "last stable execution", "service") && r.present("targetsubnet")) {
    lines.push_back("return within the authorized service network " + r.phrase("targetsubnet"));
  }
  if (r.present("antiaffinity")) lines.push_back("isolate from " + r.phrase("antiaffinity"));
  return lines;
}

std::string semanticReflexPreservationPhrase(const std::vector<std::string>& preservation,
                                             std::string_view continuity) {
  // Repeats go before the entries take their phrase form, so two spellings of one entry both stay.
  std::vector<std::string> entries;
  for (const std::string& entry : canonicalPresentationStrings(preservation)) {
    std::string phrase = semanticPhraseToken(entry);
    // Gives spellings without a separator, such as CurrentExecution, the same two words as
    // current_execution.
    if (semanticCompactToken(phrase) == "currentexecution") phrase = "current execution";
    // An entry like "-" has nothing left in phrase form and is dropped here, so the join cannot
    // produce an empty item.
    if (!phrase.empty()) entries.push_back(std::move(phrase));
  }
  const std::string through = semanticPhraseToken(continuity);
  if (!entries.empty()) {
    std::string phrase = "preserve " + base::join(entries, " + ");
    if (!through.empty()) phrase.append(" through ").append(through);
    return phrase;
  }
  if (!through.empty()) return "preserve execution through " + through;
  return {};
}

// Collects the lines in reading order and leaves out the parts that are empty, so a proposition
// with no usable text gives an empty list. The arrow marks the response and the preservation;
// parameter sentences stand between them without one.
std::vector<std::string> semanticReflexNarrativeLines(const Proposition* proposition) {
  std::vector<std::string> lines;
  if (proposition == nullptr) return lines;

  std::string condition = semanticReflexConditionPhrase(proposition->Condition());
  // Joins the condition and its qualifiers with "and", also when the condition itself is empty.
  // For condition "a", qualifiers "  " and "b == true" and duration "5_m" the line reads "a and b
  // sustained for 5 m". Condition text keeps its underscores; the duration is put in phrase form.
  for (const std::string& qualifier : proposition->Qualifiers()) {
    const std::string phrase = semanticReflexConditionPhrase(qualifier);
    if (phrase.empty()) continue;
    if (!condition.empty()) condition.append(" and ");
    condition.append(phrase);
  }
  if (!base::trimSpace(proposition->Duration()).empty()) {
    condition.append(condition.empty() ? "sustained for " : " sustained for ")
        .append(semanticPhraseToken(proposition->Duration()));
  }
  if (!condition.empty()) lines.push_back(std::move(condition));

  if (const std::string response = semanticReflexResponsePhrase(proposition); !response.empty()) {
    lines.push_back("→ " + response);
  }
  for (const std::string& sentence : semanticReflexParameterNarrativeLines(proposition)) {
    const std::string_view clean = base::trimSpace(sentence);
    if (!clean.empty()) lines.emplace_back(clean);
  }
  if (const std::string preserve =
          semanticReflexPreservationPhrase(proposition->Preservation(), proposition->Continuity());
      !preserve.empty()) {
    lines.push_back("→ " + preserve);
  }
  if (const std::string reason = semanticPhraseToken(proposition->Reason()); !reason.empty()) {
    lines.push_back("because " + reason);
  }
  return lines;
}

// Returns whether a class block was written. The introduction goes out before the references are
// looked at, so the output has text even when the result is false.
bool renderSemanticReflexStage(std::string& out, const Stage& stage) {
  out.append(
      "  Named drift and direct execution conditions drive the Vorn's authored reflex behavior.\n"
      "\n"
      "  When execution leaves its healthy envelope, Reflex determines whether\n"
      "  the Vorn corrects execution in place, changes its realization while\n"
      "  preserving continuity, or retires temporary capacity after stability.\n"
      "\n");

  ReflexClassBlock scoped{"SCOPED CORRECTION",
                          "Correct the current execution boundary without replacing its realization.",
                          {}};
  ReflexClassBlock movement{
      "MOVEMENT",
      "Prepare or shift execution to another authorized realization while preserving the authored service contract.",
      {}};
  ReflexClassBlock decay{"DECAY",
                         "Retire temporary or replaced execution only after authored stability conditions are "
                         "satisfied.",
                         {}};
  ReflexClassBlock other{"OTHER AUTHORED RESPONSE",
                         "Preserve authored behavior whose canonical Reflex class is not one of the primary "
                         "execution classes.",
                         {}};
  for (const Reference& reference : stage.References) {
    // Other kinds of reference, such as relationships, are not reflexes to narrate and would
    // repeat a proposition if they were let through.
    if (base::trimSpace(reference.Kind()) != kReferenceKindNode) continue;
    // A missing proposition or reflex facet yields an empty type, which falls to the last block
    // instead of being lost. Trimming and lowering let " Movement " reach the movement block.
    const std::string type = reference.Proposition() && reference.Proposition()->Reflex()
                                 ? base::lowerTrim(reference.Proposition()->Reflex()->Type)
                                 : std::string();
    if (type == "scoped") {
      scoped.References.push_back(&reference);
    } else if (type == "movement") {
      movement.References.push_back(&reference);
    } else if (type == "decay") {
      decay.References.push_back(&reference);
    } else {
      other.References.push_back(&reference);
    }
  }
  bool written = false;
  // The order of this list is the order of the output, whatever order the stage has; within a
  // block the stage order is kept.
  for (const ReflexClassBlock* block : {&scoped, &movement, &decay, &other}) writeReflexClassBlock(out, *block, written);
  return written;
}

}  // namespace vorn::presentation
