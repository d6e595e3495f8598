#include "dsl/contract_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/format.h"
#include "base/json.h"
#include "base/text.h"
#include "base/yaml_reader.h"

namespace vorn::dsl {

using base::Error;
using base::Mapping;
using base::Result;
using base::Value;

TokenDictionary::TokenDictionary(std::vector<std::pair<std::string_view, std::string_view>> rows)
    : rows_(std::move(rows)) {
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  rows_.erase(std::unique(rows_.begin(), rows_.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              rows_.end());
}

std::optional<std::string_view> TokenDictionary::find(std::string_view token) const {
  auto it = std::lower_bound(rows_.begin(), rows_.end(), token,
                             [](const auto& row, std::string_view t) { return row.first < t; });
  if (it == rows_.end() || it->first != token) return std::nullopt;
  return it->second;
}

const TokenDictionary& keyAliases() {
  static const TokenDictionary table({
      {"meta", "metadata"},
      {"cgroup", "cgroup_path"},
      {"cgrouppath", "cgroup_path"},
      {"cg", "cgroup_path"},
      {"cgroups", "cgroup_path"},
      {"devices", "device_ids"},
      {"gpu_devices", "device_ids"},
      {"iface", "interface"},
      {"qp", "qp_count"},
      {"qps", "qp_count"},
      {"queuepairs", "qp_count"},
      {"tcp_ports", "ports"},
      {"udp_ports", "ports"},
      {"ports", "ports"},
      {"website", "to_fqdns"},
      {"domain", "to_fqdns"},
      {"host", "to_fqdns"},
      {"cidr", "to_cidrs"},
      {"ip_range", "to_cidrs"},
      {"subnet", "to_cidrs"},
      {"block", "deny"},
      {"drop", "deny"},
      {"deny", "deny"},
      {"permit", "allow"},
      {"allow", "allow"},
  });
  return table;
}

const TokenDictionary& telemetryNameAliases() {
  static const TokenDictionary table({
      {"gpu_util", "gpu_utilization"},
      {"gpu", "gpu_utilization"},
      {"bw", "bandwidth"},
      {"throughput", "bandwidth"},
      {"loss", "packet_loss"},
      {"idle_time", "idle"},
  });
  return table;
}

const TokenDictionary& continuityAliases() {
  static const TokenDictionary table({
      {"make_before_break", "make_before_break"},
      {"mbb", "make_before_break"},
      {"disruptive", "disruptive"},
  });
  return table;
}

namespace {

// Kept sorted by bytes for binary search.
constexpr std::array<std::string_view, 32> kTopLevelKeys = {
    "bindings",  "continuity", "datacenter", "demo",       "drop_accounting",
    "drops",     "fabric",     "identity",   "intent",     "lifecycle",
    "lineage",   "metadata",   "network",    "objectives", "on_command",
    "on_condition_file", "on_timer", "operations", "placement", "policies",
    "policy",    "policy_set", "reflex",     "resources",  "roce",
    "role",      "rules",      "security",   "telemetry",  "vorn",
    "workloads", "zone",
};

constexpr std::array<std::string_view, 4> kBuiltinDerivedNames = {
    "drift_missing_membrane", "drop_bytes", "drop_packets", "peer_intent_mismatch"};

}  // namespace

bool isTopLevelKey(std::string_view key) {
  return std::binary_search(kTopLevelKeys.begin(), kTopLevelKeys.end(), key);
}

bool isBuiltinDerivedName(std::string_view name) {
  return std::binary_search(kBuiltinDerivedNames.begin(), kBuiltinDerivedNames.end(), name);
}

std::string CanonicalizeToken(std::string_view token, const TokenDictionary* dictionary) {
  std::string lowered = base::toLower(base::trimSpace(token));
  if (lowered.empty()) return lowered;
  if (dictionary != nullptr) {
    if (auto canonical = dictionary->find(lowered)) return std::string(*canonical);
  }
  return lowered;
}

std::string canonicalObservableName(std::string_view name) {
  return CanonicalizeToken(name, &telemetryNameAliases());
}

std::string ToString(const Value& v) {
  std::string out;
  switch (v.kind()) {
    case Value::Kind::String:
      return v.asString();
    case Value::Kind::Int:
      base::appendInt(out, v.asInt());
      return out;
    case Value::Kind::Bool:
      return v.asBool() ? "true" : "false";
    case Value::Kind::Float: {
      const double d = v.asFloat();
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
      base::appendFloatPlain(out, d);
      return out;
    }
    default:
      break;
  }
  // Everything else takes its compact JSON text; a value JSON cannot hold gives no text.
  auto json = base::valueToJson(v);
  if (!json.ok()) return out;
  auto text = base::writeJson(*json);
  if (!text.ok()) return out;
  return std::move(text).value();
}

namespace {

using Meta = std::map<std::string, std::string>;

bool isTelemetryNormalizationPath(std::string_view path) {
  path = base::trimSpace(path);
  return path == "telemetry" || base::startsWith(path, "telemetry.");
}

std::string canonicalizeKeyForPath(std::string_view key, std::string_view path) {
  std::string lowered = base::toLower(base::trimSpace(key));
  if (lowered.empty()) return lowered;
  // Telemetry metrics carry a "domain" of their own; elsewhere it names a destination.
  if (lowered == "domain" && isTelemetryNormalizationPath(path)) return lowered;
  return CanonicalizeToken(lowered, &keyAliases());
}

Mapping normalizeMapKeys(const Mapping& mapping, Meta* meta, std::string_view path);

base::List normalizeList(const base::List& list, Meta* meta, std::string_view path) {
  base::List out;
  out.reserve(list.size());
  std::string childPath;
  for (size_t i = 0; i < list.size(); ++i) {
    const Value& element = list[i];
    if (element.isMap() || element.isList()) {
      childPath.assign(path);
      childPath.push_back('[');
      base::appendUint(childPath, i);
      childPath.push_back(']');
    }
    if (const Mapping* m = element.mapIf()) {
      out.emplace_back(normalizeMapKeys(*m, meta, childPath));
    } else if (const base::List* l = element.listIf()) {
      out.emplace_back(normalizeList(*l, meta, childPath));
    } else {
      out.push_back(element);
    }
  }
  return out;
}

Mapping normalizeMapKeys(const Mapping& mapping, Meta* meta, std::string_view path) {
  Mapping out;
  out.reserve(mapping.size());
  const bool top = path.empty();
  for (const auto& [key, value] : mapping.entries()) {
    std::string k = canonicalizeKeyForPath(key, path);
    if (top && !isTopLevelKey(k)) {
      // Of two unknown keys with one canonical form, the first in the document is kept.
      if (meta != nullptr) meta->emplace("dsl." + k, ToString(value));
      continue;
    }
    // Of two keys with one canonical form, the first in the document is kept.
    if (out.contains(k)) continue;
    std::string childPath;
    if (top) {
      childPath = k;
    } else {
      childPath.reserve(path.size() + 1 + k.size());
      childPath.append(path).append(".").append(k);
    }
    if (const Mapping* m = value.mapIf()) {
      Value child(normalizeMapKeys(*m, meta, childPath));
      out.insertIfAbsent(std::move(k), std::move(child));
    } else if (const base::List* l = value.listIf()) {
      Value child(normalizeList(*l, meta, childPath));
      out.insertIfAbsent(std::move(k), std::move(child));
    } else {
      out.insertIfAbsent(std::move(k), value);
    }
  }
  return out;
}

// The same walk over a document the caller gives up: values move into the result instead of
// being copied, which spares a deep copy of the whole contract.
Mapping normalizeMapKeys(Mapping&& mapping, Meta* meta, std::string_view path);

base::List normalizeList(base::List&& list, Meta* meta, std::string_view path) {
  std::string childPath;
  for (size_t i = 0; i < list.size(); ++i) {
    Value& element = list[i];
    if (!element.isMap() && !element.isList()) continue;
    childPath.assign(path);
    childPath.push_back('[');
    base::appendUint(childPath, i);
    childPath.push_back(']');
    if (Mapping* m = element.mapIf()) {
      element = Value(normalizeMapKeys(std::move(*m), meta, childPath));
    } else {
      element = Value(normalizeList(std::move(element.asList()), meta, childPath));
    }
  }
  return std::move(list);
}

Mapping normalizeMapKeys(Mapping&& mapping, Meta* meta, std::string_view path) {
  std::vector<Mapping::Entry> entries = mapping.takeEntries();
  Mapping out;
  out.reserve(entries.size());
  const bool top = path.empty();
  std::string childPath;
  for (auto& [key, value] : entries) {
    std::string k = canonicalizeKeyForPath(key, path);
    if (top && !isTopLevelKey(k)) {
      // Of two unknown keys with one canonical form, the first in the document is kept.
      if (meta != nullptr) meta->emplace("dsl." + k, ToString(value));
      continue;
    }
    // Of two keys with one canonical form, the first in the document is kept.
    if (out.contains(k)) continue;
    if (Mapping* m = value.mapIf()) {
      childPath.clear();
      if (!top) childPath.append(path).append(".");
      childPath.append(k);
      Value child(normalizeMapKeys(std::move(*m), meta, childPath));
      out.insertIfAbsent(std::move(k), std::move(child));
    } else if (value.isList()) {
      childPath.clear();
      if (!top) childPath.append(path).append(".");
      childPath.append(k);
      Value child(normalizeList(std::move(value.asList()), meta, childPath));
      out.insertIfAbsent(std::move(k), std::move(child));
    } else {
      out.insertIfAbsent(std::move(k), std::move(value));
    }
  }
  return out;
}

const std::string* textAt(const Mapping& m, std::string_view key) {
  const Value* v = m.find(key);
  return v == nullptr ? nullptr : v->stringIf();
}

const Mapping* mappingAt(const Mapping& m, std::string_view key) {
  const Value* v = m.find(key);
  return v == nullptr ? nullptr : v->mapIf();
}

const base::List* listUnder(const Mapping& m, std::string_view key) {
  const Value* v = m.find(key);
  return v == nullptr ? nullptr : v->listIf();
}

void recordSecurityFacts(const Mapping& canon, Meta& meta) {
  const Mapping* security = mappingAt(canon, "security");
  if (security == nullptr) return;
  if (const Value* enforce = security->find("enforce"); enforce != nullptr && enforce->isBool() &&
                                                        enforce->asBool()) {
    meta["dsl.security.enforce"] = "true";
  }
  if (const base::List* drops = listUnder(*security, "drops")) {
    for (const Value& element : *drops) {
      const Mapping* drop = element.mapIf();
      if (drop == nullptr) continue;
      const std::string* name = textAt(*drop, "name");
      const std::string* match = textAt(*drop, "match");
      if (name == nullptr || match == nullptr) continue;
      std::string_view trimmedName = base::trimSpace(*name);
      std::string_view trimmedMatch = base::trimSpace(*match);
      if (trimmedName.empty() || trimmedMatch.empty()) continue;
      std::string key;
      key.reserve(trimmedName.size() + 26);
      key.append("dsl.security.drops.").append(trimmedName).append(".match");
      meta[std::move(key)] = std::string(trimmedMatch);
    }
  }
}

void canonicalizeMetricNames(Mapping& canon) {
  Value* telemetryValue = canon.find("telemetry");
  Mapping* telemetry = telemetryValue == nullptr ? nullptr : telemetryValue->mapIf();
  if (telemetry == nullptr) return;
  Value* metricsValue = telemetry->find("metrics");
  if (metricsValue == nullptr || !metricsValue->isList()) return;
  for (Value& element : metricsValue->asList()) {
    Mapping* metric = element.mapIf();
    if (metric == nullptr) continue;
    const std::string* name = textAt(*metric, "name");
    const std::string* kind = textAt(*metric, "kind");
    const bool kindBlank = kind == nullptr || base::trimSpace(*kind).empty();
    std::string canonical = canonicalObservableName(name == nullptr ? std::string_view() : *name);
    if (base::trimSpace(canonical).empty()) continue;
    const bool derived = isBuiltinDerivedName(canonical);
    metric->set("name", Value(std::move(canonical)));
    if (derived && kindBlank) metric->set("kind", Value("derived"));
  }
}

void recordContinuityFacts(const Mapping& canon, Meta& meta) {
  const Mapping* reflex = mappingAt(canon, "reflex");
  if (reflex == nullptr) return;
  if (const std::string* continuity = textAt(*reflex, "continuity")) {
    std::string token = CanonicalizeToken(*continuity, &continuityAliases());
    if (!token.empty()) {
      meta["dsl.reflex.continuity"] = std::move(token);
    } else {
      meta["dsl.reflex.continuity_raw"] = std::string(base::trimSpace(*continuity));
    }
  }
  const base::List* rules = listUnder(*reflex, "rules");
  if (rules == nullptr) return;
  for (size_t i = 0; i < rules->size(); ++i) {
    const Mapping* rule = (*rules)[i].mapIf();
    if (rule == nullptr) continue;
    const Mapping* metadata = mappingAt(*rule, "metadata");
    if (metadata == nullptr) continue;
    const std::string* continuity = textAt(*metadata, "continuity");
    if (continuity == nullptr) continue;
    std::string token = CanonicalizeToken(*continuity, &continuityAliases());
    if (token.empty()) continue;
    std::string key = "dsl.reflex.rules.";
    base::appendUint(key, i);
    key.append(".continuity");
    meta[std::move(key)] = std::move(token);
  }
}

}  // namespace

namespace {

// The facts that read the canonical document; later facts overwrite earlier ones under the
// same key.
void recordCanonFacts(NormalizeResult& result) {
  recordSecurityFacts(result.Canon, result.Meta);
  canonicalizeMetricNames(result.Canon);
  recordContinuityFacts(result.Canon, result.Meta);
}

}  // namespace

NormalizeResult Normalize(const Mapping& document) {
  NormalizeResult result;
  result.Canon = normalizeMapKeys(document, &result.Meta, "");
  recordCanonFacts(result);
  return result;
}

NormalizeResult Normalize(Mapping&& document) {
  NormalizeResult result;
  result.Canon = normalizeMapKeys(std::move(document), &result.Meta, "");
  recordCanonFacts(result);
  return result;
}

namespace {

// The operating system's reason in the lower-case wording users know from other tools.
std::string errnoText(int err) {
  const char* desc = strerrordesc_np(err);
  if (desc == nullptr) return base::format("errno %d", err);
  std::string out(desc);
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

Error pathError(std::string_view op, std::string_view path, int err) {
  std::string message;
  message.append(op).append(" ").append(path).append(": ").append(errnoText(err));
  return Error(std::move(message));
}

Result<std::string> readWholeFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) return pathError("open", path, EINVAL);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return pathError("open", path, errno);
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.reserve(static_cast<size_t>(st.st_size) + 1);
  }
  // Read to end of file whatever the size said: the file may grow or be a special file.
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return pathError("read", path, err);
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::string_view yamlTag(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "!!null";
    case Value::Kind::Bool: return "!!bool";
    case Value::Kind::Int:
    case Value::Kind::Uint: return "!!int";
    case Value::Kind::Float: return "!!float";
    case Value::Kind::String: return "!!str";
    case Value::Kind::Time: return "!!timestamp";
    case Value::Kind::List: return "!!seq";
    default: return "!!map";
  }
}

// The 1-based line on which the first document's content starts: the first line that is not
// blank, a comment, a directive, or a bare document marker.
size_t firstContentLine(std::string_view bytes) {
  if (base::startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  size_t line = 1;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(pos, end - pos);
    size_t first = text.find_first_not_of(" \t\r");
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    bool skip = text.empty() || text[0] == '#' || text[0] == '%';
    if (!skip && base::startsWith(text, "---") &&
        (text.size() == 3 || text[3] == ' ' || text[3] == '\t' || text[3] == '\r')) {
      std::string_view rest = text.substr(3);
      size_t restStart = rest.find_first_not_of(" \t\r");
      skip = restStart == std::string_view::npos || rest[restStart] == '#';
    }
    if (!skip) return line;
    pos = end + 1;
    ++line;
  }
  return line;
}

Error notAMapping(std::string_view bytes, std::string_view what) {
  return base::errorf("dsl: parse yaml: yaml: line %d: cannot decode %s into a mapping",
                      firstContentLine(bytes), what);
}

// The document as a text-keyed mapping. A top-level key written as another scalar reads as
// its text, as a text-keyed decode of the document would read it.
Result<Mapping> documentMapping(Value document, std::string_view bytes) {
  if (Mapping* m = document.mapIf()) return std::move(*m);
  if (document.isStringMap()) {
    Mapping out;
    for (const auto& [k, v] : document.asStringMap()) out.insertIfAbsent(k, Value(v));
    return out;
  }
  if (document.isAnyMap()) {
    Mapping out;
    for (const auto& [k, v] : document.asAnyMap()) {
      if (k.isList() || k.isMap() || k.isStringMap() || k.isAnyMap()) {
        return base::errorf("dsl: parse yaml: yaml: line %d: cannot decode %s into a text key",
                            firstContentLine(bytes), yamlTag(k));
      }
      std::string key = k.isNull() ? std::string() : k.isString() ? k.asString()
                                                                  : base::defaultText(k);
      // The same text twice is a duplicate key, which the decoder rejects for text keys too.
      if (!out.insertIfAbsent(key, v)) {
        return base::errorf("dsl: parse yaml: yaml: mapping key %q already defined", key);
      }
    }
    return out;
  }
  return notAMapping(bytes, yamlTag(document));
}

}  // namespace

Result<NormalizeResult> ParseBytes(std::string_view bytes) {
  base::YamlDecoder decoder(bytes);
  auto first = decoder.next();
  if (!first.ok()) return std::move(first).error().wrap("dsl: parse yaml");
  if (!first->has_value()) return Error("dsl: parse yaml: EOF");
  Value document = std::move(**first);
  if (document.isNull()) return Error("dsl: empty document");
  VORN_TRY(Mapping mapping, documentMapping(std::move(document), bytes));

  auto second = decoder.next();
  if (!second.ok()) return std::move(second).error().wrap("dsl: parse yaml (extra doc)");
  if (second->has_value()) return Error("dsl: multiple YAML documents are not allowed");
  return Normalize(std::move(mapping));
}

Result<NormalizeResult> Parse(const std::string& path) {
  auto bytes = readWholeFile(path);
  if (!bytes.ok()) return std::move(bytes).error().wrap("dsl: read file");
  return ParseBytes(*bytes);
}

}  // namespace vorn::dsl
