/*
 * Projects a telemetry contract onto two targets: a manifest record and the signals, baselines and
 * drifts of a reflex program. The manifest path takes each declaration on its own, in contract
 * order, and skips incomplete ones without failing. The program path first joins metrics and
 * signals that share a canonical name, which can fail on a conflict, then builds its lists locally
 * and assigns them last. Both clean names, kinds and conditions with the same helpers, so a name
 * reads alike in either target. Merge errors travel upward, gaining the name of the field or
 * observable on the way.
 */
#include "dsl/telemetry_projection.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "dsl/contract_reader.h"
#include "dsl/telemetry_expression.h"
#include "dsl/value_ops.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {

using base::Mapping;
using base::Result;
using base::Value;

namespace {

std::string trimmed(std::string_view s) { return std::string(base::trimSpace(s)); }

// The pointer leads into `meta` itself and is valid only while that object lives and keeps its
// value. Null stands for unset metadata, which is distinct here from a mapping that is present but
// empty.
const Mapping* metaOf(const std::optional<Mapping>& meta) {
  return meta.has_value() ? &*meta : nullptr;
}

}  // namespace

reflexspec::MetaMap programMetaFromMapping(const Mapping* mapping, size_t room) {
  reflexspec::MetaMap out;
  if (mapping == nullptr) {
    out.reserve(room);
    return out;
  }
  // Counts the copied entries and the promised extra ones together: 4 entries with a `room` of 2
  // reserve space for 6.
  out.reserve(mapping->size() + room);
  out.emplaceCopies(*mapping);
  return out;
}

TelemetryObservable cloneTelemetryObservable(const TelemetryObservable& observable) {
  TelemetryObservable out;
  out.Name = canonicalObservableName(observable.Name);
  out.ID = observable.ID;
  out.Kind = normalizeTelemetryKind(observable.Kind);
  out.Source = trimmed(observable.Source);
  out.Scope = trimmed(observable.Scope);
  out.Domain = trimmed(observable.Domain);
  // Class is copied without trimming or changing case, and mergeTelemetryObservable compares it as
  // it stands with TelemetryClassDerived.
  out.Class = observable.Class;
  out.Meta = cloneAnyMap(metaOf(observable.Meta));
  return out;
}

// Nothing is merged here: a metric and a signal of the same name both appear in the record.
// Skipped entries can make a list shorter than the contract's, so positions in the two must not be
// matched up.
manifest::TelemetrySpec ToManifestTelemetryCached(const TelemetryContract& contract, TelemetryExpressionCache* cache) {
  manifest::TelemetrySpec record;
  record.Metrics.reserve(contract.Metrics.size());
  for (const TelemetryObservable& metric : contract.Metrics) {
    std::string name = canonicalObservableName(metric.Name);
    if (name.empty()) continue;
    record.Metrics.push_back({std::move(name), metric.ID, normalizeTelemetryKind(metric.Kind)});
  }
  record.Signals.reserve(contract.Signals.size());
  for (const TelemetryObservable& signal : contract.Signals) {
    std::string name = canonicalObservableName(signal.Name);
    if (name.empty()) continue;
    record.Signals.push_back({std::move(name), signal.ID, normalizeTelemetryKind(signal.Kind),
                            trimmed(signal.Source), trimmed(signal.Scope), trimmed(signal.Domain)});
  }
  record.Baselines.reserve(contract.Baselines.size());
  for (const TelemetryBaselineContract& baseline : contract.Baselines) {
    std::string signal = canonicalObservableName(baseline.Signal);
    std::string expect = trimmed(baseline.Expect);
    // Tested after cleaning, so an expectation of spaces alone counts as missing and drops the
    // baseline.
    if (signal.empty() || expect.empty()) continue;
    record.Baselines.push_back({std::move(signal), std::move(expect)});
  }
  record.Drift.reserve(contract.Drifts.size());
  for (const TelemetryDriftContract& drift : contract.Drifts) {
    std::string name = canonicalObservableName(drift.Name);
    // A condition of white space alone becomes empty here, and the next check then drops the
    // drift. A null cache just means the text is worked out afresh.
    std::string when = canonicalTelemetryExpression(drift.When, cache);
    if (name.empty() || when.empty()) continue;
    record.Drift.push_back({std::move(name), std::move(when)});
  }
  return record;
}

manifest::TelemetrySpec ToManifestTelemetry(const TelemetryContract& contract) {
  return ToManifestTelemetryCached(contract, nullptr);
}

// Kinds are normalised before the comparison, so " Gauge " and "gauge" agree. Other fields are
// only trimmed and stay case-sensitive: "Node" against "node" is a mismatch. An empty left with "
// node " on the right gives "node", and two empty sides give an empty text, not an error.
Result<std::string> mergeTelemetryScalar(std::string_view field, std::string_view left,
                                         std::string_view right) {
  std::string l = trimmed(left);
  std::string r = trimmed(right);
  if (field == "kind") {
    l = normalizeTelemetryKind(l);
    r = normalizeTelemetryKind(r);
  }
  if (l.empty()) return r;
  if (r.empty() || l == r) return l;
  return base::errorf("%s mismatch: %q != %q", field, l, r);
}

bool telemetryMetaValuesEqual(const Value& a, const Value& b) {
  return coerceAny(a) == coerceAny(b);
}

// Works on a copy of the left side, so neither input changes. Left {a: 1} with right {a: 1, b: 2}
// gives {a: 1, b: 2}; with {a: 2} on the right it fails on "a". For equal values the left one is
// kept.
Result<std::optional<Mapping>> mergeTelemetryMeta(const Mapping* left, const Mapping* right) {
  if (left == nullptr && right == nullptr) return std::optional<Mapping>();
  Mapping merged = left != nullptr ? *cloneAnyMap(left) : Mapping();
  if (right != nullptr) {
    // Byte order, so that of several conflicting keys the first in that order is reported.
    for (const Mapping::Entry* entry : right->sorted()) {
      const Value* existing = merged.find(entry->first);
      if (existing == nullptr) {
        // The value is cloned so that the merged mapping does not depend on the right side's data.
        merged.set(entry->first, cloneAny(entry->second));
        continue;
      }
      if (!telemetryMetaValuesEqual(*existing, entry->second)) {
        return base::errorf("key %q has conflicting values: left=%v right=%v", entry->first,
                            *existing, entry->second);
      }
    }
  }
  // Two empty mappings, or an empty one and a null, end as unset metadata, so the result is never
  // a present but empty mapping.
  if (merged.empty()) return std::optional<Mapping>();
  return std::optional<Mapping>(std::move(merged));
}

// Checks run in a fixed order (name, ID, kind, source, scope, domain, metadata) and the first
// conflict is the one returned. The result is built in a local copy, so a failure leaves both
// declarations as they were.
Result<TelemetryObservable> mergeTelemetryObservable(const TelemetryObservable& left,
                                                     const TelemetryObservable& right) {
  const std::string leftName = canonicalObservableName(left.Name);
  const std::string rightName = canonicalObservableName(right.Name);
  if (leftName.empty() || rightName.empty()) return base::Error("observable name is empty");
  if (leftName != rightName) return base::errorf("cannot merge %q with %q", leftName, rightName);

  TelemetryObservable merged = cloneTelemetryObservable(left);
  // Derived wins from either side. Otherwise the left class stands unless it is empty, so a metric
  // on the left joined with a signal on the right remains a metric.
  if (left.Class == TelemetryClassDerived || right.Class == TelemetryClassDerived) {
    merged.Class = std::string(TelemetryClassDerived);
  } else if (left.Class.empty()) {
    merged.Class = right.Class;
  }

  // An ID of 0 means unset and conflicts with nothing: 0 and 7 give 7, while 3 and 7 fail.
  if (left.ID != 0 && right.ID != 0 && left.ID != right.ID) {
    return base::errorf("metric ID mismatch: %d != %d", left.ID, right.ID);
  }
  if (left.ID == 0) merged.ID = right.ID;

  VORN_TRY(merged.Kind, mergeTelemetryScalar("kind", left.Kind, right.Kind));
  VORN_TRY(merged.Source, mergeTelemetryScalar("source", left.Source, right.Source));
  VORN_TRY(merged.Scope, mergeTelemetryScalar("scope", left.Scope, right.Scope));
  VORN_TRY(merged.Domain, mergeTelemetryScalar("domain", left.Domain, right.Domain));

  // Reads the original metadata of both sides, and the union then replaces the copy made by the
  // clone above.
  auto meta = mergeTelemetryMeta(metaOf(left.Meta), metaOf(right.Meta));
  if (!meta.ok()) return base::errorf("metadata conflict: %w", meta.error());
  merged.Meta = std::move(meta).value();
  return merged;
}

Result<std::vector<TelemetryObservable>> ProgramObservables(const TelemetryContract& contract) {
  std::vector<TelemetryObservable> merged;
  merged.reserve(contract.Metrics.size() + contract.Signals.size());
  // Maps a canonical name to its index in `merged`. An index stays right when an entry is replaced
  // by its merged form.
  std::unordered_map<std::string, size_t> positions;
  positions.reserve(contract.Metrics.size() + contract.Signals.size());

  auto add = [&](std::string_view word, const TelemetryObservable& declared) -> base::Status {
    TelemetryObservable observable;
    observable.Name = canonicalObservableName(declared.Name);
    if (observable.Name.empty()) return base::Ok();
    observable.ID = declared.ID;
    observable.Kind = normalizeTelemetryKind(declared.Kind);
    observable.Source = trimmed(declared.Source);
    observable.Scope = trimmed(declared.Scope);
    observable.Domain = trimmed(declared.Domain);
    observable.Class = declared.Class;
    auto seen = positions.find(observable.Name);
    if (seen == positions.end()) {
      observable.Meta = cloneAnyMap(metaOf(declared.Meta));
      // This has to come before the push: the current size is the index the record is about to
      // get, and the name must be read before the record is moved away.
      positions.emplace(observable.Name, merged.size());
      merged.push_back(std::move(observable));
      return base::Ok();
    }
    observable.Meta = declared.Meta;
    // The accumulated record goes on the left, so a third declaration is checked against the union
    // of the first two, and class values seen earlier take precedence.
    auto joined = mergeTelemetryObservable(merged[seen->second], observable);
    if (!joined.ok()) {
      return base::errorf("dsl telemetry contract: %s %q conflicts with another observable declaration: %w",
                          word, observable.Name, joined.error());
    }
    merged[seen->second] = std::move(joined).value();
    return base::Ok();
  };

  // Metrics are added before signals, so on a shared name the metric's non-empty class is kept
  // unless one side is derived. The word passed along names the later declaration in a conflict
  // message.
  for (const TelemetryObservable& metric : contract.Metrics) VORN_CHECK(add("metric", metric));
  for (const TelemetryObservable& signal : contract.Signals) VORN_CHECK(add("signal", signal));

  // Names are distinct once merged, so ordering positions by name and moving each observable
  // once gives the same order as sorting the records themselves, without moving them around.
  std::vector<uint32_t> order(merged.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  // For merged names c, a, b the order becomes 1, 2, 0. The comparison reads names in `merged`, so
  // sorting has to finish before the records are moved out.
  std::sort(order.begin(), order.end(),
            [&merged](uint32_t a, uint32_t b) { return merged[a].Name < merged[b].Name; });
  std::vector<TelemetryObservable> sorted;
  sorted.reserve(merged.size());
  // Each index occurs once in `order`, so no record is read after it has been moved from.
  for (uint32_t i : order) sorted.push_back(std::move(merged[i]));
  return sorted;
}

base::Status ApplyToReflexProgram(const TelemetryContract& contract, reflexspec::Program* program,
                                  TelemetryExpressionCache* cache) {
  if (program == nullptr) return base::Error("dsl telemetry contract: reflex program is nil");
  // Everything is merged and built before the program is touched, so a failure leaves it as
  // it was.
  VORN_TRY(std::vector<TelemetryObservable> observables, ProgramObservables(contract));

  std::vector<reflexspec::Signal> signals;
  signals.reserve(observables.size());
  for (const TelemetryObservable& observable : observables) {
    reflexspec::Signal signal;
    signal.Name = observable.Name;
    signal.ID = observable.ID;
    signal.Kind = normalizeTelemetryKind(observable.Kind);
    signal.Source = trimmed(observable.Source);
    signal.Scope = trimmed(observable.Scope);
    signal.Domain = trimmed(observable.Domain);
    signal.Meta = programMetaFromMapping(metaOf(observable.Meta));
    signals.push_back(std::move(signal));
  }

  std::vector<reflexspec::Baseline> baselines;
  baselines.reserve(contract.Baselines.size());
  for (const TelemetryBaselineContract& authored : contract.Baselines) {
    reflexspec::Baseline baseline;
    baseline.Signal = canonicalObservableName(authored.Signal);
    baseline.Expect = trimmed(authored.Expect);
    // Skips incomplete entries before their metadata is copied, by the same rule as the manifest,
    // so both targets hold the same baselines.
    if (baseline.Signal.empty() || baseline.Expect.empty()) continue;
    baseline.Meta = programMetaFromMapping(metaOf(authored.Meta));
    baselines.push_back(std::move(baseline));
  }

  std::vector<reflexspec::Drift> drifts;
  drifts.reserve(contract.Drifts.size());
  for (const TelemetryDriftContract& authored : contract.Drifts) {
    reflexspec::Drift drift;
    drift.Name = canonicalObservableName(authored.Name);
    drift.When = canonicalTelemetryExpression(authored.When, cache);
    if (drift.Name.empty() || drift.When.empty()) continue;
    drift.ForSec = authored.ForSec;
    drift.Severity = trimmed(authored.Severity);
    drift.Domain = trimmed(authored.Domain);
    drift.Meta = programMetaFromMapping(metaOf(authored.Meta));
    drifts.push_back(std::move(drift));
  }

  // A section the contract does not declare keeps what the program already had. Signals are judged
  // by the merged list, but baselines and drifts by the contract's own lists: if it declares
  // baselines and all of them were skipped, the program's list becomes empty.
  if (!observables.empty()) program->Signals = std::move(signals);
  if (!contract.Baselines.empty()) program->Baselines = std::move(baselines);
  if (!contract.Drifts.empty()) program->Drifts = std::move(drifts);
  return base::Ok();
}

}  // namespace vorn::dsl
