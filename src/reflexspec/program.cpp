#include "reflexspec/program.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/sha256.h"
#include "base/text.h"

namespace vorn::reflexspec {
namespace {

using base::Json;
using base::JsonObject;

// Remembers the first metadata value that could not be encoded. Without a sink the value
// still becomes a NaN leaf, which the JSON writer refuses, so a bad value can never be
// written silently.
struct MetaErrors {
  std::optional<base::Error> first;
};

Json metaJson(const MetaMap& meta, MetaErrors* errors) {
  base::JsonMembers members;
  members.reserve(meta.size());
  for (const auto& [key, value] : meta) {  // byte order of the keys
    base::Result<Json> encoded = base::valueToJson(value);
    if (encoded.ok()) {
      members.emplace_back(key, std::move(encoded).value());
      continue;
    }
    if (errors != nullptr && !errors->first) errors->first = std::move(encoded).error();
    members.emplace_back(key, Json(std::numeric_limits<double>::quiet_NaN()));
  }
  return Json(std::move(members));
}

JsonObject& withMeta(JsonObject& object, const MetaMap& meta, MetaErrors* errors) {
  if (!meta.empty()) object.field("meta", metaJson(meta, errors));
  return object;
}

Json encode(const CommandRule& r, MetaErrors* errors) {
  JsonObject o;
  o.optField("id", r.ID).field("command", r.Command).optField("do", r.Do);
  return withMeta(o, r.Meta, errors).done();
}

Json encode(const TimerRule& r, MetaErrors* errors) {
  JsonObject o;
  o.optField("id", r.ID).field("every_sec", r.EverySec).field("do", r.Do);
  return withMeta(o, r.Meta, errors).done();
}

Json encode(const Signal& s, MetaErrors* errors) {
  JsonObject o;
  o.field("name", s.Name)
      .optField("id", s.ID)
      .optField("kind", s.Kind)
      .optField("source", s.Source)
      .optField("scope", s.Scope)
      .optField("domain", s.Domain);
  return withMeta(o, s.Meta, errors).done();
}

Json encode(const Baseline& b, MetaErrors* errors) {
  JsonObject o;
  o.field("signal", b.Signal).optField("expect", b.Expect);
  return withMeta(o, b.Meta, errors).done();
}

Json encode(const Drift& d, MetaErrors* errors) {
  JsonObject o;
  o.field("name", d.Name)
      .field("when", d.When)
      .optField("for_sec", d.ForSec)
      .optField("severity", d.Severity)
      .optField("domain", d.Domain);
  return withMeta(o, d.Meta, errors).done();
}

Json encode(const CompiledWhen& w, MetaErrors* /*errors*/) {
  JsonObject o;
  o.field("kind", w.Kind)
      .optField("metric", w.Metric)
      .optField("op", w.Op)
      .optField("value", w.Value)
      .optField("window_sec", w.WindowSec)
      .optField("bool_value", w.BoolValue)
      .optField("expr_raw", w.ExprRaw);
  return o.done();
}

Json encode(const CompiledRule& r, MetaErrors* errors) {
  JsonObject o;
  o.field("id", r.ID).field("when", encode(r.When, errors)).field("do", r.Do);
  return withMeta(o, r.Meta, errors).done();
}

template <typename T>
JsonObject& optList(JsonObject& object, std::string_view name, const std::vector<T>& list,
                    MetaErrors* errors) {
  if (list.empty()) return object;
  base::JsonArray array;
  array.reserve(list.size());
  for (const T& element : list) array.push_back(encode(element, errors));
  return object.field(name, Json(std::move(array)));
}

Json encode(const DemoProgram& d, MetaErrors* errors) {
  JsonObject o;
  o.optField("on_command", d.OnCommand);
  optList(o, "on_command_rules", d.OnCommandRules, errors);
  optList(o, "on_timer", d.OnTimer, errors);
  return o.done();
}

// The program with `hash` in place of its own Hash, so the stable form needs no copy.
Json encodeProgram(const Program& p, std::string_view hash, MetaErrors* errors) {
  JsonObject o;
  o.field("version", p.Version).field("hash", Json(hash)).field("demo", encode(p.Demo, errors));
  optList(o, "signals", p.Signals, errors);
  optList(o, "baselines", p.Baselines, errors);
  optList(o, "drifts", p.Drifts, errors);
  optList(o, "rules", p.Rules, errors);
  return withMeta(o, p.Meta, errors).done();
}

}  // namespace

NormalizedVerb NormalizeVerb(std::string_view verb) {
  std::string normalized = base::replaceAll(base::toLower(base::trimSpace(verb)), " ", "_");
  if (normalized == "throttle") return {std::move(normalized), "reroute:profile=low"};
  if (normalized == "snap_restore" || normalized == "snapshot_restore" ||
      normalized == "snapshot_and_restore") {
    return {"snapshot_and_restore", "clone_then_switch_then_decay"};
  }
  return {std::move(normalized), ""};
}

base::Result<std::string> Program::StableBytes() const {
  MetaErrors errors;
  Json stable = encodeProgram(*this, "", &errors);
  if (errors.first) return *std::move(errors.first);
  return base::writeJson(stable);
}

base::Status Program::ComputeHash() {
  VORN_TRY(const std::string bytes, StableBytes());
  Hash = base::sha256Hex(bytes);
  return base::Ok();
}

base::Json recordToJson(const CommandRule& r) { return encode(r, nullptr); }
base::Json recordToJson(const TimerRule& r) { return encode(r, nullptr); }
base::Json recordToJson(const DemoProgram& d) { return encode(d, nullptr); }
base::Json recordToJson(const Signal& s) { return encode(s, nullptr); }
base::Json recordToJson(const Baseline& b) { return encode(b, nullptr); }
base::Json recordToJson(const Drift& d) { return encode(d, nullptr); }
base::Json recordToJson(const CompiledWhen& w) { return encode(w, nullptr); }
base::Json recordToJson(const CompiledRule& r) { return encode(r, nullptr); }
base::Json recordToJson(const Program& p) { return encodeProgram(p, p.Hash, nullptr); }

}  // namespace vorn::reflexspec
