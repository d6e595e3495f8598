#include "dsl/reflex_compile.h"

#include <utility>
#include <vector>

#include "base/duration.h"
#include "base/format.h"
#include "base/text.h"
#include "dsl/telemetry_contract.h"
#include "dsl/telemetry_expression.h"
#include "dsl/telemetry_projection.h"
#include "dsl/value_ops.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {

using base::Mapping;
using base::Result;
using base::Value;
using reflexspec::MetaMap;
using reflexspec::Program;

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

// The verbs whose semantics are recorded: throttle, and the snapshot-restore family (those
// with an expansion); `applies` is false for every other verb and for a blank one.
struct VerbSemantic {
  bool applies = false;
  std::string authored;
  std::string verb;
  bool expanded = false;
  bool throttle = false;
};

VerbSemantic verbSemantic(std::string_view authored, std::string_view verb,
                          std::string_view expansion) {
  VerbSemantic s;
  s.authored = base::lowerTrim(authored);
  s.verb = base::lowerTrim(verb);
  s.expanded = !base::lowerTrim(expansion).empty();
  s.throttle = s.authored == "throttle";
  s.applies = (!s.authored.empty() || !s.verb.empty()) && (s.throttle || s.expanded);
  return s;
}

// Whether `verbSemantic` could apply: the verb has an expansion, or is authored as throttle.
bool mayHaveVerbSemantic(std::string_view authored, std::string_view expansion) {
  if (!base::trimSpace(expansion).empty()) return true;
  return base::lowersTo(base::trimSpace(authored), "throttle");
}

// Writes the semantic keys the same way into a rule's metadata and a program entry.
template <typename Setter>
void writeVerbSemantic(const VerbSemantic& s, Setter set) {
  if (s.expanded) {
    set("semantic_verb", s.authored);
    set("effective_execution_verb", s.verb);
  }
  if (s.throttle) {
    set("semantic_verb", "throttle");
    set("effective_execution_verb", "reroute");
    set("execution_profile", "low");
  }
}

// The authored metadata of a rule element: the first of meta and metadata that is present,
// deep-copied when it is a mapping, with room for `room` more entries.
MetaMap authoredRuleMeta(const Mapping& element, size_t room = 0) {
  for (std::string_view key : {std::string_view("meta"), std::string_view("metadata")}) {
    const Value* value = element.find(key);
    if (value == nullptr) continue;
    std::optional<Mapping> storage;
    return programMetaFromMapping(viewStringAnyMap(value, storage), room);
  }
  return programMetaFromMapping(nullptr, room);
}

std::string commandWord(std::string_view command) {
  return base::toLower(base::replaceAll(base::trimSpace(command), " ", "_"));
}

base::Status compileDemo(const Mapping& demo, Program& program) {
  if (const base::List* commands = listAt(&demo, "on_command")) {
    for (const Value& element : *commands) {
      const std::string text = base::trimmedDefaultText(element);
      if (text.empty()) continue;
      reflexspec::NormalizedVerb verb = reflexspec::NormalizeVerb(text);
      mergeProgramVerbSemantic(program.Meta, text, verb.Verb, verb.Expansion);
      program.Demo.OnCommand.push_back(std::move(verb.Verb));
    }
  }

  if (const base::List* rules = listAt(&demo, "on_command_rules")) {
    for (size_t i = 0; i < rules->size(); ++i) {
      std::optional<Mapping> storage;
      const Mapping* element = viewStringAnyMap(&(*rules)[i], storage);
      if (element == nullptr) continue;
      const std::string command = getTrimmedStringAny(element, {"command"});
      if (command.empty()) {
        return base::errorf("dsl reflex.demo.on_command_rules[%d]: missing command", i);
      }
      std::string authored = getTrimmedStringAny(element, {"do"});
      if (authored.empty()) authored = command;
      reflexspec::NormalizedVerb verb = reflexspec::NormalizeVerb(authored);
      reflexspec::CommandRule rule;
      rule.ID = getTrimmedStringAny(element, {"id"});
      rule.Command = commandWord(command);
      rule.Do = verb.Verb;
      rule.Meta = authoredRuleMeta(*element);
      weldRuleVerbSemantic(rule.Meta, authored, verb.Verb, verb.Expansion);
      program.Demo.OnCommandRules.push_back(std::move(rule));
      mergeProgramVerbSemantic(program.Meta, authored, verb.Verb, verb.Expansion);
    }
  }

  if (const base::List* timers = listAt(&demo, "on_timer")) {
    for (size_t i = 0; i < timers->size(); ++i) {
      std::optional<Mapping> storage;
      const Mapping* element = viewStringAnyMap(&(*timers)[i], storage);
      if (element == nullptr) continue;
      const std::string every = getTrimmedStringAny(element, {"every"});
      if (every.empty()) return base::errorf("dsl reflex.demo.on_timer[%d]: missing every", i);
      Result<int64_t> nanos = base::parseDurationNanos(every);
      if (!nanos.ok()) {
        return base::errorf("dsl reflex.demo.on_timer[%d]: invalid every=%q: %v", i, every,
                            nanos.error().message());
      }
      if (*nanos <= 0) return base::errorf("dsl reflex.demo.on_timer[%d]: every must be > 0", i);
      const std::string authored = getTrimmedStringAny(element, {"do"});
      if (authored.empty()) return base::errorf("dsl reflex.demo.on_timer[%d]: missing do", i);
      reflexspec::NormalizedVerb verb = reflexspec::NormalizeVerb(authored);
      reflexspec::TimerRule timer;
      timer.ID = getTrimmedStringAny(element, {"id"});
      // Truncated toward zero: a period under one second becomes 0, which validation rejects.
      timer.EverySec = *nanos / kNanosPerSecond;
      timer.Do = verb.Verb;
      timer.Meta = authoredRuleMeta(*element);
      weldRuleVerbSemantic(timer.Meta, authored, verb.Verb, verb.Expansion);
      program.Demo.OnTimer.push_back(std::move(timer));
      mergeProgramVerbSemantic(program.Meta, authored, verb.Verb, verb.Expansion);
    }
  }
  return base::Ok();
}

// The fields a rule element is read for, found in one pass over its entries rather than a
// search of them per field; of two entries with one key the first counts, as a search finds it.
struct RuleElementFields {
  const Value* id = nullptr;
  const Value* when = nullptr;
  const Value* action = nullptr;  // "do"
  const Value* andText = nullptr;
  const Value* forText = nullptr;
  const Value* then = nullptr;
  const Value* meta = nullptr;
  const Value* metadata = nullptr;

  explicit RuleElementFields(const Mapping& element) {
    for (const auto& [key, value] : element.entries()) {
      const Value** field = key == "id"         ? &id
                            : key == "when"     ? &when
                            : key == "do"       ? &action
                            : key == "and"      ? &andText
                            : key == "for"      ? &forText
                            : key == "then"     ? &then
                            : key == "meta"     ? &meta
                            : key == "metadata" ? &metadata
                                                : nullptr;
      if (field != nullptr && *field == nullptr) *field = &value;
    }
  }

  // What getTrimmedStringAny reads for one key: the trimmed text of a value that is not null.
  static std::string text(const Value* value) {
    return value == nullptr || value->isNull() ? std::string() : base::trimmedDefaultText(*value);
  }
  // What authoredRuleMeta reads: the first of meta and metadata that is present.
  MetaMap authoredMeta(size_t room) const {
    const Value* value = meta != nullptr ? meta : metadata;
    if (value == nullptr) return programMetaFromMapping(nullptr, room);
    std::optional<Mapping> storage;
    return programMetaFromMapping(viewStringAnyMap(value, storage), room);
  }
};

base::Status compileRules(const base::List& rules, Program& program, TelemetryExpressionCache* cache) {
  program.Rules = {};
  program.Rules.reserve(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    // Views, not copies: a contract's rules are read in place.
    std::optional<Mapping> elementStorage;
    const Mapping* element = viewStringAnyMap(&rules[i], elementStorage);
    if (element == nullptr) continue;
    const RuleElementFields fields(*element);
    const std::string id = RuleElementFields::text(fields.id);
    if (id.empty()) return base::errorf("dsl reflex.rules[%d]: missing id", i);
    const std::string when = RuleElementFields::text(fields.when);
    if (when.empty()) return base::errorf("dsl reflex.rules[%d] id=%q: missing when", i, id);

    std::string authored = RuleElementFields::text(fields.action);
    std::optional<Mapping> thenStorage;
    std::optional<Mapping> paramsStorage;
    const Mapping* params = nullptr;
    if (const Mapping* then = viewStringAnyMap(fields.then, thenStorage)) {
      if (authored.empty()) authored = getTrimmedStringAny(then, {"action", "do"});
      params = viewStringAnyMap(then->find("params"), paramsStorage);
    }
    if (authored.empty()) {
      return base::errorf("dsl reflex.rules[%d] id=%q: missing do/then.action", i, id);
    }
    reflexspec::NormalizedVerb verb = reflexspec::NormalizeVerb(authored);

    const std::string andText = RuleElementFields::text(fields.andText);
    const std::string forText = RuleElementFields::text(fields.forText);
    auto condition = compileRuleCondition(when, andText, forText, cache);
    if (!condition.ok()) {
      return base::errorf("dsl reflex.rules[%d] id=%q: %w", i, id, condition.error());
    }

    reflexspec::CompiledRule rule;
    rule.ID = id;
    rule.When = std::move(condition).value();
    rule.Do = verb.Verb;
    const bool withParams = params != nullptr && !params->empty();
    // Room for the parameters and their union, so the metadata is built in one allocation.
    rule.Meta = fields.authoredMeta(withParams ? params->size() + 1 : 0);
    if (withParams) {
      // The manifest carries the union of then.params and metadata.action_params (then.params
      // winning); the program keeps the same union so the two never disagree on a valid rule.
      base::Mapping merged = *params;
      if (auto it = rule.Meta.find("action_params"); it != rule.Meta.end()) {
        std::optional<Mapping> authoredStorage;
        if (const Mapping* authoredParams = viewStringAnyMap(&it->second, authoredStorage)) {
          for (const auto& [key, value] : authoredParams->entries()) {
            std::string trimmed(base::trimSpace(key));
            if (trimmed.empty() || merged.contains(trimmed)) continue;
            merged.set(std::move(trimmed), cloneAny(value));
          }
        }
      }
      rule.Meta.insert_or_assign("action_params", Value(std::move(merged)));
      // Authored metadata keys win over parameters of the same name.
      rule.Meta.emplaceCopies(*params);
    }
    weldRuleVerbSemantic(rule.Meta, authored, verb.Verb, verb.Expansion);
    mergeProgramVerbSemantic(program.Meta, authored, verb.Verb, verb.Expansion);
    CanonicalizeCompiledRuleTelemetry(rule, cache);
    // The rule is kept to the end of the projection build: no room left from growing its meta.
    rule.Meta.shrink_to_fit();
    program.Rules.push_back(std::move(rule));
  }
  return base::Ok();
}

}  // namespace

void weldRuleVerbSemantic(MetaMap& ruleMeta, std::string_view authored, std::string_view verb,
                          std::string_view expansion) {
  if (!mayHaveVerbSemantic(authored, expansion)) return;
  const VerbSemantic s = verbSemantic(authored, verb, expansion);
  if (!s.applies) return;
  ruleMeta.erase("verb_semantic");
  writeVerbSemantic(s, [&](std::string_view key, std::string_view value) {
    ruleMeta.insert_or_assign(std::string(key), Value(value));
  });
}

void mergeProgramVerbSemantic(MetaMap& programMeta, std::string_view authored, std::string_view verb,
                              std::string_view expansion) {
  if (!mayHaveVerbSemantic(authored, expansion)) return;
  const VerbSemantic s = verbSemantic(authored, verb, expansion);
  if (!s.applies) return;
  Value& semantics = programMeta["verb_semantics"];
  if (!semantics.isMap()) semantics = Value(Mapping());
  Mapping& byVerb = semantics.asMap();
  const std::string key = s.authored.empty() ? s.verb : s.authored;
  Value* entry = byVerb.find(key);
  if (entry == nullptr || !entry->isMap()) {
    byVerb.set(key, Value(Mapping()));
    entry = byVerb.find(key);
  }
  Mapping& fields = entry->asMap();
  writeVerbSemantic(s, [&](std::string_view field, std::string_view value) {
    fields.set(std::string(field), Value(value));
  });
}

Result<Program> finalizeReflexProgram(Program program) {
  base::Status valid = program.Validate();
  if (!valid.ok()) return base::errorf("dsl reflex compile: validate program: %w", valid.error());
  base::Status hashed = program.ComputeHash();
  if (!hashed.ok()) {
    return base::errorf("dsl reflex compile: compute program hash: %w", hashed.error());
  }
  return program;
}

Result<Program> BuildReflexProgram(const Mapping& canon,
                                   const std::map<std::string, std::string>& meta) {
  auto contract = ExtractTelemetryContract(canon, meta);
  if (!contract.ok()) {
    return base::errorf("dsl reflex compile: extract telemetry contract: %w", contract.error());
  }
  return BuildReflexProgram(canon, meta, *contract);
}

Result<Program> BuildReflexProgram(const Mapping& canon, const std::map<std::string, std::string>& meta,
                                   const TelemetryContract& contract, TelemetryExpressionCache* cache,
                                   Program* projected) {
  Program program;
  program.Version = 1;
  base::Status applied = ApplyToReflexProgram(contract, &program, cache);
  if (!applied.ok()) {
    return base::errorf("dsl reflex compile: apply telemetry contract: %w", applied.error());
  }
  if (projected != nullptr) *projected = program;

  base::StringMap reflexFacts;  // the meta map is ordered, so this stays in byte order
  for (const auto& [key, value] : meta) {
    if (base::startsWith(key, "dsl.reflex.")) reflexFacts.emplace_back(key, value);
  }
  if (!reflexFacts.empty()) program.Meta["dsl_reflex_meta"] = Value(std::move(reflexFacts));

  std::optional<Mapping> reflexStorage;
  if (const Mapping* reflex = viewStringAnyMap(canon.find("reflex"), reflexStorage)) {
    std::optional<Mapping> demoStorage;
    if (const Mapping* demo = viewStringAnyMap(reflex->find("demo"), demoStorage)) {
      VORN_CHECK(compileDemo(*demo, program));
    }
    if (const base::List* rules = listAt(reflex, "rules"); rules != nullptr && !rules->empty()) {
      VORN_CHECK(compileRules(*rules, program, cache));
    }
  }
  // The telemetry references are canonical as built: the contract's observables, baselines and
  // drifts are made so as they are applied, and each rule as it is compiled.
  return finalizeReflexProgram(std::move(program));
}

}  // namespace vorn::dsl
