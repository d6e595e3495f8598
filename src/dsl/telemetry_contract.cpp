/*
 * Turns the "telemetry" section of a DSL mapping into a TelemetryContract and checks it. Each
 * extractor accepts a list or a mapping and hands its elements to a collector, which canonicalizes
 * names, refuses missing fields and refuses repeats. ExtractTelemetryContract then marks derived
 * observables, which needs the drifts already read, and runs Validate. Validate repeats the
 * structural checks, so a contract filled in by other means is held to them too, and then checks
 * that baselines and drift conditions name declared observables. The first failure ends the work
 * and comes back as an error that tells where the element sits.
 */
#include "dsl/telemetry_contract.h"

#include <cmath>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "dsl/contract_reader.h"
#include "base/name_set.h"
#include "dsl/telemetry_expression.h"
#include "dsl/value_ops.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

using base::errorf;
using base::Mapping;
using base::Value;

std::string trimmed(std::string_view s) { return std::string(base::trimSpace(s)); }

// Trims `s` where it is; text with nothing to trim, nearly all of it, is left untouched.
void trimInPlace(std::string& s) {
  const std::string_view t = base::trimSpace(s);
  // A trimmed view is a part of `s`, so equal sizes mean nothing was cut and the text need not be
  // compared.
  if (t.size() == s.size()) return;
  s.assign(t);
}

// A value seen as a text-keyed mapping: a text-keyed mapping is used in place, the other
// mapping kinds are converted into `storage`; anything else is no mapping.
const Mapping* viewMapping(const Value* v, std::optional<Mapping>& storage) {
  // The result may point into `storage`, so that optional has to live as long as the pointer is
  // used; callers declare both in the same scope. readTelemetryMeta also passes a null pointer
  // through here and counts on a null result.
  return viewStringAnyMap(v, storage);
}

bool isNullOrAbsent(const Value* v) { return v == nullptr || v->isNull(); }

// Metadata comes from "meta" when present, else from "metadata"; only a mapping is kept.
std::optional<Mapping> readTelemetryMeta(const Mapping& m) {
  // Presence decides, not content: a "meta" that is null or a string still hides "metadata", and
  // the result is then nullopt without an error.
  const Value* raw = m.find("meta");
  if (raw == nullptr) raw = m.find("metadata");
  std::optional<Mapping> storage;
  const Mapping* meta = viewMapping(raw, storage);
  if (meta == nullptr) return std::nullopt;
  // The view may point into the local `storage`, which ends with this call, so a clone is
  // returned.
  return cloneAnyMap(meta);
}

// Where an element sits: "[3]" in a list, "[\"name\"]" in a mapping. Written out only for an
// error, not for each element read.
class Suffix {
 public:
  static Suffix index(size_t i) { return Suffix(i, {}, false); }
  static Suffix key(std::string_view key) { return Suffix(0, key, true); }
  std::string text() const { return keyed_ ? base::format("[%q]", key_) : base::format("[%d]", index_); }

 private:
  Suffix(size_t index, std::string_view key, bool keyed) : index_(index), key_(key), keyed_(keyed) {}
  size_t index_;
  // A view, not a copy: the key a Suffix is made from must outlive it. The extractors pass the key
  // of the mapping entry they are visiting, which holds for the whole loop step.
  std::string_view key_;
  bool keyed_;
};

// Reads one observable written as an object. A missing name is no error here: in a list the
// collector refuses it, while in a mapping the caller puts the entry's key in its place. Errors
// carry no path, because the callers add it.
base::Result<TelemetryObservable> telemetryObservableFromMap(const Mapping& m,
                                                             std::string_view defaultClass) {
  // An absent id and a null one both end as 0, since parseTelemetryUint32 reads null as 0; an
  // authored 0 cannot be told from either.
  uint32_t id = 0;
  if (const Value* authored = m.find("id"); authored != nullptr) {
    auto parsed = parseTelemetryUint32(*authored);
    if (!parsed.ok()) return errorf("invalid telemetry id: %w", parsed.error());
    id = *parsed;
  }
  std::string kind = normalizeTelemetryKind(getStringAny(&m, {"kind"}));
  // Worked out before `kind` is moved into the result: the Class initializer runs after the Kind
  // one and would find the moved-from string.
  const bool derived = kind == TelemetryClassDerived;
  // Each field is made in its place, with no empty text made first and then replaced.
  return TelemetryObservable{
      .Name = getTrimmedStringAny(&m, {"name", "metric", "signal"}),
      .ID = id,
      .Kind = std::move(kind),
      .Source = getTrimmedStringAny(&m, {"source"}),
      .Scope = getTrimmedStringAny(&m, {"scope"}),
      .Domain = getTrimmedStringAny(&m, {"domain"}),
      .Class = std::string(derived ? TelemetryClassDerived : defaultClass),
      .Meta = readTelemetryMeta(m),
  };
}

// Collects the observables of one list ("metrics" or "signals"); duplicates are looked for
// within this list only.
class ObservableCollector {
 public:
  ObservableCollector(std::string_view path, std::string_view defaultClass)
      : path_(path), defaultClass_(defaultClass) {}

  // Observables of either authored shape enter the list here, so the rules are the same for both.
  // The fields are put in normal form before they are checked, which is why two spellings with one
  // canonical name count as duplicates.
  base::Status add(TelemetryObservable obs, const Suffix& suffix) {
    canonicalizeObservableName(obs.Name);
    obs.Kind = normalizeTelemetryKind(obs.Kind);
    trimInPlace(obs.Source);
    trimInPlace(obs.Scope);
    trimInPlace(obs.Domain);
    if (obs.Name.empty()) return errorf("dsl %s%s: missing name", path_, suffix.text());
    if (!seen_.insert(obs.Name)) {
      return errorf("dsl %s%s: duplicate observable %q", path_, suffix.text(), obs.Name);
    }
    if (obs.Class.empty()) obs.Class = std::string(defaultClass_);
    // Comes after the default is filled in, so a derived kind overrides the class of the list as
    // well as one set by the caller.
    if (obs.Kind == TelemetryClassDerived) obs.Class = std::string(TelemetryClassDerived);
    out_.push_back(std::move(obs));
    return base::Ok();
  }

  // Room for `n` observables, so the list is never moved while it fills.
  void reserve(size_t n) { out_.reserve(n); }
  // Moves the list out, so it is called once, after the last add.
  std::vector<TelemetryObservable> take() { return std::move(out_); }

 private:
  // Both views are kept without a copy, so the text given to the constructor must outlive the
  // collector.
  std::string_view path_;
  std::string_view defaultClass_;
  base::NameSet seen_;
  std::vector<TelemetryObservable> out_;
};

// Accepts a list of names or objects, or a mapping from name to object, id or null; absent or null
// gives an empty list. For example {"cpu": 7, "mem": null, "x": {"name": "load"}} yields cpu with
// ID 7, mem with ID 0 and load, before names are canonicalized. Mapping entries are taken through
// sorted(), which fixes the order of the result and which error is met first.
base::Result<std::vector<TelemetryObservable>> extractTelemetryObservables(const Value* value,
                                                                           std::string_view defaultClass,
                                                                           std::string_view path) {
  if (isNullOrAbsent(value)) return std::vector<TelemetryObservable>{};
  ObservableCollector collector(path, defaultClass);
  if (const base::List* list = value->listIf()) {
    collector.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      const Value& item = (*list)[i];
      const Suffix suffix = Suffix::index(i);
      if (const std::string* name = item.stringIf()) {
        TelemetryObservable obs;
        obs.Name = *name;
        obs.Class = std::string(defaultClass);
        VORN_CHECK(collector.add(std::move(obs), suffix));
        continue;
      }
      std::optional<Mapping> storage;
      const Mapping* m = viewMapping(&item, storage);
      // A null list item ends here as an error, although a null value in the mapping form is
      // accepted, because there the key still supplies a name.
      if (m == nullptr) return errorf("dsl %s[%d]: must be a name or object", path, i);
      auto parsed = telemetryObservableFromMap(*m, defaultClass);
      if (!parsed.ok()) return errorf("dsl %s%s: %w", path, suffix.text(), parsed.error());
      VORN_CHECK(collector.add(std::move(parsed).value(), suffix));
    }
    return collector.take();
  }
  std::optional<Mapping> storage;
  const Mapping* m = viewMapping(value, storage);
  if (m == nullptr) return errorf("dsl %s: must be a list or mapping/object", path);
  collector.reserve(m->size());
  for (const Mapping::Entry* entry : m->sorted()) {
    const std::string& key = entry->first;
    const Value& v = entry->second;
    TelemetryObservable obs;
    obs.Name = key;
    obs.Class = std::string(defaultClass);
    std::optional<Mapping> inner;
    if (const Mapping* vm = viewMapping(&v, inner)) {
      auto parsed = telemetryObservableFromMap(*vm, defaultClass);
      if (!parsed.ok()) return errorf("dsl %s[%q]: %w", path, key, parsed.error());
      // Replaces the whole observable, including the name set from the key above, so the key has
      // to be put back when the object gives no name.
      obs = std::move(parsed).value();
      if (obs.Name.empty()) obs.Name = key;
    } else if (!v.isNull()) {
      // A plain value beside a name is read as its id, also when it is text: "cpu": "12" gives ID
      // 12, while "cpu": "gauge" fails as an invalid id and is not taken for a kind.
      auto id = parseTelemetryUint32(v);
      if (!id.ok()) return errorf("dsl %s[%q]: invalid telemetry id: %w", path, key, id.error());
      obs.ID = *id;
    }
    VORN_CHECK(collector.add(std::move(obs), Suffix::key(key)));
  }
  return collector.take();
}

// Collects baselines, which are identified by signal and expectation together: one signal may have
// several baselines as long as their expectations differ.
class BaselineCollector {
 public:
  base::Status add(TelemetryBaselineContract b, const Suffix& suffix) {
    canonicalizeObservableName(b.Signal);
    b.Expect = trimmed(b.Expect);
    if (b.Signal.empty()) return errorf("dsl telemetry.baselines%s: missing signal", suffix.text());
    if (b.Expect.empty()) return errorf("dsl telemetry.baselines%s: missing expect", suffix.text());
    std::string key;
    key.reserve(b.Signal.size() + 1 + b.Expect.size());
    // The zero byte keeps the two parts apart. Without it, signal "ab" with expectation "c" and
    // signal "a" with expectation "bc" would both make the key "abc" and pass for duplicates.
    key.append(b.Signal).push_back('\0');
    key.append(b.Expect);
    if (!seen_.insert(std::move(key))) {
      return errorf("dsl telemetry.baselines%s: duplicate baseline for %q", suffix.text(), b.Signal);
    }
    out_.push_back(std::move(b));
    return base::Ok();
  }
  std::vector<TelemetryBaselineContract> take() { return std::move(out_); }

 private:
  base::NameSet seen_;
  std::vector<TelemetryBaselineContract> out_;
};

base::Result<std::vector<TelemetryBaselineContract>> extractTelemetryBaselines(const Value* baseline,
                                                                               const Value* baselines) {
  // The two spellings are not merged: "baselines" wins unless it is absent or null, and only then
  // is "baseline" read. Errors name telemetry.baselines in either case.
  const Value* value = isNullOrAbsent(baselines) ? baseline : baselines;
  if (isNullOrAbsent(value)) return std::vector<TelemetryBaselineContract>{};
  BaselineCollector collector;
  if (const base::List* list = value->listIf()) {
    for (size_t i = 0; i < list->size(); ++i) {
      std::optional<Mapping> storage;
      const Mapping* m = viewMapping(&(*list)[i], storage);
      if (m == nullptr) return errorf("dsl telemetry.baselines[%d]: must be object", i);
      TelemetryBaselineContract b;
      b.Signal = getStringAny(m, {"signal"});
      b.Expect = getStringAny(m, {"expect"});
      b.Meta = readTelemetryMeta(*m);
      VORN_CHECK(collector.add(std::move(b), Suffix::index(i)));
    }
    return collector.take();
  }
  std::optional<Mapping> storage;
  const Mapping* m = viewMapping(value, storage);
  if (m == nullptr) return errorf("dsl telemetry.baselines: invalid structure");
  for (const Mapping::Entry* entry : m->sorted()) {
    const std::string& key = entry->first;
    const Value& v = entry->second;
    TelemetryBaselineContract b;
    // The short form: {"cpu": "< 80"} is the signal cpu with the expectation "< 80". In the long
    // form the key may be a mere label, so "low" and "high" can both give cpu as their signal with
    // different expectations. A null value is neither form and is refused.
    if (const std::string* expect = v.stringIf()) {
      b.Signal = key;
      b.Expect = *expect;
    } else {
      std::optional<Mapping> inner;
      const Mapping* vm = viewMapping(&v, inner);
      if (vm == nullptr) return errorf("dsl telemetry.baselines[%q]: invalid value", key);
      b.Expect = getStringAny(vm, {"expect"});
      // Only an absent or empty signal falls back to the key: one of blanks was authored, and
      // fails as a missing signal.
      b.Signal = getStringAny(vm, {"signal"});
      if (b.Signal.empty()) b.Signal = key;
      b.Meta = readTelemetryMeta(*vm);
    }
    VORN_CHECK(collector.add(std::move(b), Suffix::key(key)));
  }
  return collector.take();
}

// Collects drifts, which are identified by canonical name alone, so a second drift of the same
// name is refused even when its condition differs.
class DriftCollector {
 public:
  base::Status add(TelemetryDriftContract d, const Suffix& suffix) {
    canonicalizeObservableName(d.Name);
    d.When = trimmed(d.When);
    d.Severity = trimmed(d.Severity);
    d.Domain = trimmed(d.Domain);
    if (d.Name.empty()) return errorf("dsl telemetry.drift%s: missing name", suffix.text());
    if (d.When.empty()) return errorf("dsl telemetry.drift%s: missing when", suffix.text());
    if (!seen_.insert(d.Name)) return errorf("dsl telemetry.drift%s: duplicate %q", suffix.text(), d.Name);
    out_.push_back(std::move(d));
    return base::Ok();
  }
  std::vector<TelemetryDriftContract> take() { return std::move(out_); }

 private:
  base::NameSet seen_;
  std::vector<TelemetryDriftContract> out_;
};

// The drift window: "for" decides whenever it is present, even when null.
base::Result<int64_t> readDriftWindow(const Mapping& m) {
  // With {"for": null, "window": 60} the window is 0, because the null "for" is found first and
  // reads as 0 seconds. With neither key it is 0 as well.
  const Value* raw = m.find("for");
  if (raw == nullptr) raw = m.find("window");
  if (raw == nullptr) return int64_t{0};
  return parseTelemetryDurationSeconds(*raw);
}

// Accepts a list of objects, or a mapping from drift name to a condition or an object. The short
// form {"hot": "cpu > 90"} sets only Name and When and leaves the other fields at their defaults.
base::Result<std::vector<TelemetryDriftContract>> extractTelemetryDrifts(const Value* value) {
  if (isNullOrAbsent(value)) return std::vector<TelemetryDriftContract>{};
  DriftCollector collector;
  if (const base::List* list = value->listIf()) {
    for (size_t i = 0; i < list->size(); ++i) {
      std::optional<Mapping> storage;
      const Mapping* m = viewMapping(&(*list)[i], storage);
      if (m == nullptr) return errorf("dsl telemetry.drift[%d]: must be object", i);
      // Read ahead of the other fields, so an invalid duration is reported even when the name or
      // condition is missing too.
      auto window = readDriftWindow(*m);
      if (!window.ok()) return errorf("dsl telemetry.drift[%d]: invalid duration: %w", i, window.error());
      TelemetryDriftContract d;
      d.ForSec = *window;
      d.Name = getStringAny(m, {"name"});
      d.When = getStringAny(m, {"when"});
      d.Severity = getStringAny(m, {"severity"});
      d.Domain = getStringAny(m, {"domain"});
      d.Meta = readTelemetryMeta(*m);
      VORN_CHECK(collector.add(std::move(d), Suffix::index(i)));
    }
    return collector.take();
  }
  std::optional<Mapping> storage;
  const Mapping* m = viewMapping(value, storage);
  if (m == nullptr) return errorf("dsl telemetry.drift: invalid structure");
  for (const Mapping::Entry* entry : m->sorted()) {
    const std::string& key = entry->first;
    const Value& v = entry->second;
    TelemetryDriftContract d;
    if (const std::string* when = v.stringIf()) {
      d.Name = key;
      d.When = *when;
    } else {
      std::optional<Mapping> inner;
      const Mapping* vm = viewMapping(&v, inner);
      if (vm == nullptr) return errorf("dsl telemetry.drift[%q]: invalid value", key);
      auto window = readDriftWindow(*vm);
      if (!window.ok()) return errorf("dsl telemetry.drift[%q]: invalid duration: %w", key, window.error());
      d.ForSec = *window;
      d.When = getStringAny(vm, {"when"});
      d.Severity = getStringAny(vm, {"severity"});
      d.Domain = getStringAny(vm, {"domain"});
      // As for baselines, a name of blanks is authored and fails; only an empty one is the key.
      d.Name = getStringAny(vm, {"name"});
      // Makes the key the name only where the object gives none, so an entry's key and its drift's
      // name may differ; repeats are judged by the name.
      if (d.Name.empty()) d.Name = key;
      d.Meta = readTelemetryMeta(*vm);
    }
    VORN_CHECK(collector.add(std::move(d), Suffix::key(key)));
  }
  return collector.take();
}

bool isKnownTelemetryClass(std::string_view c) {
  return c == TelemetryClassMetric || c == TelemetryClassSignal || c == TelemetryClassDerived;
}

// Checks one list of observables, leaving their canonical names in `seen`.
base::Status validateTelemetryObservableList(const std::vector<TelemetryObservable>& list, std::string_view path,
                                             base::NameSet& seen) {
  seen.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    // Canonicalized again into a copy, because a contract that did not come through the collectors
    // may hold names in another form. The list itself is left as it is.
    std::string name = canonicalObservableName(list[i].Name);
    if (name.empty()) return errorf("dsl %s[%d]: missing name", path, i);
    if (!seen.insert(name)) {
      return errorf("dsl %s[%d]: duplicate canonical observable %q", path, i, name);
    }
    if (!isKnownTelemetryClass(list[i].Class)) {
      return errorf("dsl %s[%d] name=%q: invalid class %q", path, i, name, list[i].Class);
    }
  }
  return base::Ok();
}

// Blank names are left out rather than reported, because the name queries below can be asked of a
// contract that was not validated.
void insertCanonical(TelemetryNameSet& set, std::string_view name) {
  std::string canonical = canonicalObservableName(name);
  if (!canonical.empty()) set.insert(std::move(canonical));
}

}  // namespace

// Accepts plain digits only, with no sign, blank or separator; leading zeros are fine, so "007" is
// 7.
base::Result<uint32_t> parseDecimalUint32(std::string_view text) {
  if (text.empty()) return base::Error("invalid syntax");
  uint64_t value = 0;
  bool overflow = false;
  for (char c : text) {
    if (c < '0' || c > '9') return base::Error("invalid syntax");
    // After an overflow the digits are no longer added up, but the scan goes on, so "99999999999x"
    // is reported as invalid syntax and not as out of range. The sum cannot wrap: it is at most
    // 4294967295 before a step and so at most 42949672959 after it, which fits 64 bits.
    if (!overflow) {
      value = value * 10 + static_cast<uint64_t>(c - '0');
      if (value > 4294967295ULL) overflow = true;
    }
  }
  if (overflow) return base::Error("value out of range");
  return static_cast<uint32_t>(value);
}

// Reads an id from the value kinds an author may use for one: null is 0, numbers must be whole and
// within uint32, and text must be decimal digits once trimmed. Nothing is rounded or clamped.
base::Result<uint32_t> parseTelemetryUint32(const Value& value) {
  constexpr uint64_t kMax = 4294967295ULL;
  switch (value.kind()) {
    case Value::Kind::Null:
      return uint32_t{0};
    case Value::Kind::Int: {
      int64_t i = value.asInt();
      // Must come before the cast below, which would turn -1 into 18446744073709551615 and report
      // it as too large instead of negative.
      if (i < 0) return errorf("value %d must not be negative", i);
      if (static_cast<uint64_t>(i) > kMax) return errorf("value %d exceeds uint32 range", i);
      return static_cast<uint32_t>(i);
    }
    case Value::Kind::Uint: {
      uint64_t u = value.asUint();
      if (u > kMax) return errorf("value %d exceeds uint32 range", u);
      return static_cast<uint32_t>(u);
    }
    case Value::Kind::Float: {
      double f = value.asFloat();
      // Tested first because the later tests do not sort these values out: NaN is not below 0, and
      // an infinity equals its own truncation.
      if (!std::isfinite(f)) return errorf("value %v is not a finite integer", f);
      if (f < 0) return errorf("value %v must not be negative", f);
      if (std::trunc(f) != f) return errorf("value %v must be a whole integer", f);
      // The limit is exact as a double, so 4294967295.0 passes and 4294967296.0 does not. The test
      // has to precede the cast, since converting a double beyond the target's range is undefined.
      if (f > static_cast<double>(kMax)) return errorf("value %v exceeds uint32 range", f);
      return static_cast<uint32_t>(f);
    }
    case Value::Kind::String: {
      std::string_view text = base::trimSpace(value.asString());
      if (text.empty()) return base::Error("value is empty");
      auto parsed = parseDecimalUint32(text);
      if (!parsed.ok()) return errorf("value %q is not a valid uint32: %w", text, parsed.error());
      return *parsed;
    }
    default:
      return errorf("unsupported value type %T", value);
  }
}

// A number is a count of whole seconds as it stands, while text goes to parseWindowSeconds, so the
// number 90 and the text "90" take different paths. Null is 0 seconds.
base::Result<int64_t> parseTelemetryDurationSeconds(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      return int64_t{0};
    case Value::Kind::Int: {
      int64_t i = value.asInt();
      if (i < 0) return errorf("duration seconds %d must not be negative", i);
      return i;
    }
    case Value::Kind::Uint: {
      uint64_t u = value.asUint();
      // The bound is the largest int64_t; a greater value would not survive the cast below.
      if (u > 9223372036854775807ULL) return errorf("duration seconds %d exceed supported range", u);
      return static_cast<int64_t>(u);
    }
    case Value::Kind::Float: {
      double f = value.asFloat();
      if (!std::isfinite(f)) return errorf("duration %v is not finite", f);
      if (f < 0) return errorf("duration %v must not be negative", f);
      // A fraction is refused, not rounded: 1.5 is an error.
      if (std::trunc(f) != f) return errorf("duration %v must represent whole seconds", f);
      // 2^63 itself does not fit a signed 64-bit integer.
      if (f >= 9223372036854775808.0) return errorf("duration %v exceeds supported range", f);
      // The checks above leave whole values from 0 to 9223372036854774784, the largest double
      // below 2^63, so the conversion is defined.
      return static_cast<int64_t>(f);
    }
    case Value::Kind::String: {
      std::string_view text = base::trimSpace(value.asString());
      if (text.empty()) return base::Error("duration is empty");
      auto seconds = parseWindowSeconds(text);
      if (!seconds.ok()) return errorf("invalid duration %q: %w", text, seconds.error());
      return *seconds;
    }
    default:
      return errorf("unsupported duration type %T", value);
  }
}

base::Result<TelemetryContract> ExtractTelemetryContract(const Mapping& canon,
                                                         const std::map<std::string, std::string>& /*meta*/,
                                                         TelemetryExpressionCache* cache) {
  TelemetryContract contract;
  const Value* section = canon.find("telemetry");
  // A contract without telemetry is empty and valid, so `telemetry: null` and a missing section
  // both succeed without going through Validate.
  if (isNullOrAbsent(section)) return contract;
  std::optional<Mapping> storage;
  const Mapping* telemetry = viewMapping(section, storage);
  if (telemetry == nullptr) return base::Error("dsl telemetry: must be a mapping/object");

  VORN_TRY(contract.Metrics,
           extractTelemetryObservables(telemetry->find("metrics"), TelemetryClassMetric, "telemetry.metrics"));
  VORN_TRY(contract.Signals,
           extractTelemetryObservables(telemetry->find("signals"), TelemetryClassSignal, "telemetry.signals"));
  VORN_TRY(contract.Baselines,
           extractTelemetryBaselines(telemetry->find("baseline"), telemetry->find("baselines")));
  VORN_TRY(contract.Drifts, extractTelemetryDrifts(telemetry->find("drift")));
  // Needs the drifts as well as the observables, so it follows all four reads. It precedes
  // Validate so that what is checked is what is returned.
  contract.applyDerivedClassification();
  VORN_CHECK(contract.Validate(cache));
  return contract;
}

namespace {

// The canonical names of the observables a contract declares, one set per list: the metrics
// and the signals are each checked for repeats on their own.
struct DeclaredNames {
  // Drift names are kept with the observables because a drift's output can itself be named by a
  // baseline or by another drift's condition.
  base::NameSet metrics, signals, drifts;
  bool contains(std::string_view name) const {
    return metrics.contains(name) || signals.contains(name) || drifts.contains(name);
  }
};

// Blank and repeated names pass without an error: validateSemanticReferences, which uses this,
// reports only on references.
void insertCanonicalName(base::NameSet& set, std::string_view name) {
  std::string canonical = canonicalObservableName(name);
  if (!canonical.empty()) set.insert(std::move(canonical));
}

// Whether baselines and drift conditions name only declared observables, and no drift its own.
base::Status validateReferences(const TelemetryContract& contract, const DeclaredNames& declared,
                                TelemetryExpressionCache* cache) {
  const std::vector<TelemetryBaselineContract>& baselines = contract.Baselines;
  const std::vector<TelemetryDriftContract>& drifts = contract.Drifts;
  std::string scratch;
  for (size_t i = 0; i < baselines.size(); ++i) {
    const std::string_view signal = canonicalObservableNameView(baselines[i].Signal, scratch);
    // A blank signal is passed over here, as a missing signal is for Validate to report.
    if (!signal.empty() && !declared.contains(signal)) {
      return errorf(
          "dsl telemetry.baselines[%d] signal=%q: observable is not declared as a metric, signal, or drift output",
          i, signal);
    }
  }
  for (size_t i = 0; i < drifts.size(); ++i) {
    // `driftName` may be a view into this string, so it needs one of its own: the loop below
    // rewrites `scratch` for each referenced name and would change the drift's name under it.
    std::string driftScratch;
    const std::string_view driftName = canonicalObservableNameView(drifts[i].Name, driftScratch);
    // Room for the names the lookup returns, so it has to outlive the loop over them.
    std::vector<std::string> storage;
    for (const std::string& referenced : telemetryExpressionObservableNames(drifts[i].When, cache, storage)) {
      const std::string_view name = canonicalObservableNameView(referenced, scratch);
      if (name.empty()) continue;
      // Has to come before the lookup of declared names: a drift's own name is among the declared
      // drifts, so the lookup alone would accept it.
      if (name == driftName) {
        return errorf("dsl telemetry.drift[%d] name=%q: condition references itself", i, driftName);
      }
      if (!declared.contains(name)) {
        return errorf("dsl telemetry.drift[%d] name=%q: condition references undeclared observable %q", i,
                      driftName, name);
      }
    }
  }
  return base::Ok();
}

}  // namespace

// Checks the whole contract without changing it; names are canonicalized into copies. References
// come last, once the names of all three lists are gathered, so a baseline may name any drift and
// the first drift may name the second.
base::Status TelemetryContract::Validate(TelemetryExpressionCache* cache) const {
  // The names each list declares, checked for repeats list by list, then read again as the
  // observables a baseline or drift may name, so no second set of them is built.
  DeclaredNames declared;
  VORN_CHECK(validateTelemetryObservableList(Metrics, "telemetry.metrics", declared.metrics));
  VORN_CHECK(validateTelemetryObservableList(Signals, "telemetry.signals", declared.signals));

  base::NameSet seenBaselines;
  for (size_t i = 0; i < Baselines.size(); ++i) {
    std::string signal = canonicalObservableName(Baselines[i].Signal);
    std::string expect = trimmed(Baselines[i].Expect);
    if (signal.empty()) return errorf("dsl telemetry.baselines[%d]: missing signal", i);
    if (expect.empty()) return errorf("dsl telemetry.baselines[%d] signal=%q: missing expect", i, signal);
    std::string key;
    key.reserve(signal.size() + 1 + expect.size());
    key.append(signal).push_back('\0');
    key.append(expect);
    if (!seenBaselines.insert(std::move(key))) {
      return errorf("dsl telemetry.baselines[%d]: duplicate baseline for signal %q with expectation %q", i,
                    signal, expect);
    }
  }

  // An alias, not a copy: the names entered here to find repeats are the ones validateReferences
  // later accepts as drift outputs.
  base::NameSet& seenDrifts = declared.drifts;
  seenDrifts.reserve(Drifts.size());
  for (size_t i = 0; i < Drifts.size(); ++i) {
    const TelemetryDriftContract& d = Drifts[i];
    std::string name = canonicalObservableName(d.Name);
    if (name.empty()) return errorf("dsl telemetry.drift[%d]: missing name", i);
    if (!seenDrifts.insert(name)) return errorf("dsl telemetry.drift[%d]: duplicate drift %q", i, name);
    if (base::trimSpace(d.When).empty()) return errorf("dsl telemetry.drift[%d] name=%q: missing when", i, name);
    // Negative numbers are already refused while parsing, but this also covers windows written as
    // text, whose value comes from parseWindowSeconds, and a ForSec set directly.
    if (d.ForSec < 0) return errorf("dsl telemetry.drift[%d] name=%q: for_sec must be >= 0", i, name);
  }
  return validateReferences(*this, declared, cache);
}

// Runs only the reference checks, with none of Validate's tests for missing fields, repeats,
// classes or windows.
base::Status TelemetryContract::validateSemanticReferences(TelemetryExpressionCache* cache) const {
  DeclaredNames declared;
  // The pairs hold pointers, so the names land in `declared` itself.
  for (const auto& [list, set] : {std::pair{&Metrics, &declared.metrics}, std::pair{&Signals, &declared.signals}}) {
    for (const TelemetryObservable& obs : *list) insertCanonicalName(*set, obs.Name);
  }
  for (const TelemetryDriftContract& d : Drifts) insertCanonicalName(declared.drifts, d.Name);
  return validateReferences(*this, declared, cache);
}

// Goes by the stored Class, so the answer depends on applyDerivedClassification having run: before
// that, a metric that shares its name with a drift may still count as direct.
TelemetryNameSet TelemetryContract::DirectObservableNames() const {
  TelemetryNameSet names;
  for (const auto* list : {&Metrics, &Signals}) {
    for (const TelemetryObservable& obs : *list) {
      if (obs.Class != TelemetryClassDerived) insertCanonical(names, obs.Name);
    }
  }
  return names;
}

// Drift names are added whatever the lists say. A name can be both direct and derived, as when a
// metric and a signal share it and only one of them has the derived kind.
TelemetryNameSet TelemetryContract::DerivedObservableNames() const {
  TelemetryNameSet names;
  for (const auto* list : {&Metrics, &Signals}) {
    for (const TelemetryObservable& obs : *list) {
      if (obs.Class == TelemetryClassDerived) insertCanonical(names, obs.Name);
    }
  }
  for (const TelemetryDriftContract& d : Drifts) insertCanonical(names, d.Name);
  return names;
}

// The union of the direct and the derived names, with no regard to class.
TelemetryNameSet TelemetryContract::AllObservableNames() const {
  TelemetryNameSet names;
  for (const auto* list : {&Metrics, &Signals}) {
    for (const TelemetryObservable& obs : *list) insertCanonical(names, obs.Name);
  }
  for (const TelemetryDriftContract& d : Drifts) insertCanonical(names, d.Name);
  return names;
}

// Both sides are canonicalized, so the caller may use any spelling of the name. The first match is
// returned as a copy, which does not follow later changes to the contract.
std::optional<TelemetryDriftContract> TelemetryContract::Drift(std::string_view name) const {
  std::string wanted = canonicalObservableName(name);
  // Without this, a blank query would match a drift with a blank name in a contract that was not
  // validated.
  if (wanted.empty()) return std::nullopt;
  for (const TelemetryDriftContract& d : Drifts) {
    if (canonicalObservableName(d.Name) == wanted) return d;
  }
  return std::nullopt;
}

// An unknown drift gives an empty list, the same answer as a condition that names no observables;
// a caller who must tell them apart asks Drift first.
std::vector<std::string> TelemetryContract::DriftReferencedObservableNames(std::string_view name) const {
  std::optional<TelemetryDriftContract> drift = Drift(name);
  if (!drift) return {};
  return telemetryExpressionObservableNames(drift->When);
}

// Marks an observable as derived by its kind, by a built-in name or by sharing a drift's name:
// with a drift "hot", a metric "hot" becomes derived. The class is never set back, so a repeated
// run is harmless, but removing a drift and running again does not restore the earlier class.
void TelemetryContract::applyDerivedClassification() {
  base::NameSet derived;
  for (const TelemetryDriftContract& d : Drifts) {
    std::string name = canonicalObservableName(d.Name);
    if (!name.empty()) derived.insert(std::move(name));
  }
  for (auto* list : {&Metrics, &Signals}) {
    for (TelemetryObservable& obs : *list) {
      // `derived` holds canonical names, so the observable's name has to be canonical before it is
      // looked up. The new form is kept in the contract.
      canonicalizeObservableName(obs.Name);
      // Kind is trimmed and compared without regard to case because this also serves observables
      // whose kind did not pass through the collector's normalizing.
      if (base::equalFold(base::trimSpace(obs.Kind), TelemetryClassDerived) || isBuiltinDerivedName(obs.Name) ||
          derived.count(obs.Name) != 0) {
        obs.Class = std::string(TelemetryClassDerived);
      }
    }
  }
}

}  // namespace vorn::dsl
