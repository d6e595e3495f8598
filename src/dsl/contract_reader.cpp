#include "dsl/contract_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/format.h"
#include "base/json.h"
#include "base/text.h"
#include "base/text_hash.h"
#include "base/yaml_reader.h"
#include "base/yaml_scalar.h"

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
  for (const auto& [token, canonical] : rows_) {
    lengths_ |= token.size() < 64 ? uint64_t{1} << token.size() : uint64_t{1} << 63;
    if (!token.empty()) {
      const auto first = static_cast<unsigned char>(token[0]);
      firstBytes_[first >> 6] |= uint64_t{1} << (first & 63);
    }
  }
}

std::optional<std::string_view> TokenDictionary::find(std::string_view token) const {
  const uint64_t length = token.size() < 64 ? uint64_t{1} << token.size() : uint64_t{1} << 63;
  if ((lengths_ & length) == 0) return std::nullopt;
  if (!token.empty()) {
    const auto first = static_cast<unsigned char>(token[0]);
    if ((firstBytes_[first >> 6] & (uint64_t{1} << (first & 63))) == 0) return std::nullopt;
  }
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

namespace {

// Whether trimming and lower-casing would leave `token` as it is: printable ASCII without
// capitals, with no white space at either end. Names read back from records already are.
bool isAlreadyCanonicalToken(std::string_view token) {
  if (token.empty()) return true;
  const auto edge = [](unsigned char c) { return c <= ' ' || c == 0x7f; };
  if (edge(static_cast<unsigned char>(token.front())) || edge(static_cast<unsigned char>(token.back()))) {
    return false;
  }
  return base::isAsciiLowerCaseText(token);
}

}  // namespace

std::string CanonicalizeToken(std::string_view token, const TokenDictionary* dictionary) {
  std::string out = isAlreadyCanonicalToken(token) ? std::string(token) : base::toLower(base::trimSpace(token));
  if (out.empty() || dictionary == nullptr) return out;
  if (auto canonical = dictionary->find(out)) out.assign(*canonical);
  return out;
}

std::string canonicalObservableName(std::string_view name) {
  return CanonicalizeToken(name, &telemetryNameAliases());
}

std::string_view canonicalObservableNameView(std::string_view name, std::string& scratch) {
  // Names are read back from records many times over, and nearly all are canonical already.
  const TokenDictionary& aliases = telemetryNameAliases();
  if (isAlreadyCanonicalToken(name)) {
    if (auto canonical = aliases.find(name)) return *canonical;
    return name;
  }
  scratch = CanonicalizeToken(name, &aliases);
  return scratch;
}

void canonicalizeObservableName(std::string& name) {
  std::string scratch;
  const std::string_view canonical = canonicalObservableNameView(name, scratch);
  if (canonical.data() == name.data() && canonical.size() == name.size()) return;
  name.assign(canonical);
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

// Where a mapping or list sits, as far as key canonicalisation cares: telemetry metrics carry
// a "domain" of their own, while elsewhere "domain" names a destination. The telemetry part of
// the tree is the top-level "telemetry" mapping and all below it, except lists held directly by
// that mapping's key (their items sit under "telemetry[i]", outside it).
enum class KeyContext { Top, TelemetryRoot, Telemetry, Other };

KeyContext entryContext(KeyContext parent, std::string_view key) {
  switch (parent) {
    case KeyContext::Top:
      return key == "telemetry" ? KeyContext::TelemetryRoot : KeyContext::Other;
    case KeyContext::TelemetryRoot:
    case KeyContext::Telemetry:
      return KeyContext::Telemetry;
    case KeyContext::Other:
      break;
  }
  return KeyContext::Other;
}

KeyContext itemContext(KeyContext parent) {
  return parent == KeyContext::Telemetry ? KeyContext::Telemetry : KeyContext::Other;
}

bool isTelemetryContext(KeyContext context) {
  return context == KeyContext::TelemetryRoot || context == KeyContext::Telemetry;
}

// Whether lower-casing can change the text: ASCII upper case, or anything beyond ASCII.
bool mayChangeWhenLowered(std::string_view s) { return !base::isAsciiLowerCaseText(s); }

// The canonical form of a mapping key: a view of the key itself when it already is canonical
// (the common case, which then costs no allocation), of the alias table, or of `scratch`.
std::string_view canonicalKey(std::string_view key, KeyContext context, std::string& scratch) {
  std::string_view lowered = base::trimSpace(key);
  if (mayChangeWhenLowered(lowered)) {
    scratch = base::toLower(lowered);
    // Text beyond ASCII goes once more through trimming and lower-casing, as the token
    // canonicaliser does to every key it is given.
    if (mayChangeWhenLowered(scratch)) scratch = base::toLower(base::trimSpace(scratch));
    lowered = scratch;
  }
  if (lowered.empty()) return lowered;
  if (lowered == "domain" && isTelemetryContext(context)) return lowered;
  if (auto canonical = keyAliases().find(lowered)) return *canonical;
  return lowered;
}

// The canonical forms of the keys of one document. A contract repeats a few hundred distinct
// keys across tens of thousands of mappings, so each distinct key is trimmed, lower-cased and
// looked up in the alias table once; the rest are one hash lookup.
class CanonicalKeys {
 public:
  // `canonicalKey(key, context)`; the view stays valid as long as this table.
  std::string_view of(std::string_view key, KeyContext context) {
    auto found = known_.find(key);
    if (found == known_.end()) {
      std::string scratch;
      Known k;
      // Outside telemetry, the form does not depend on where the key sits; "domain" is the
      // one key that reads differently inside it.
      k.text.assign(canonicalKey(key, KeyContext::Other, scratch));
      k.telemetryText.assign(canonicalKey(key, KeyContext::Telemetry, scratch));
      k.same = k.text == k.telemetryText;
      found = known_.emplace(std::string(key), std::move(k)).first;
    }
    const Known& k = found->second;
    return k.same || !isTelemetryContext(context) ? std::string_view(k.text) : std::string_view(k.telemetryText);
  }

  // `of(key, context) == key`. A key already trimmed and lower-cased that names no alias is its
  // own canonical form anywhere, which is told without keeping it: the keys of a long mapping
  // (drift signals by name) are mostly met once.
  bool isCanonical(std::string_view key, KeyContext context) {
    if (!key.empty() && base::isAsciiLowerCaseText(key) && base::trimSpace(key).size() == key.size() &&
        !keyAliases().find(key)) {
      return true;
    }
    return of(key, context) == key;
  }

 private:
  struct Known {
    std::string text;           // anywhere outside telemetry
    std::string telemetryText;  // inside telemetry
    bool same = true;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return base::hashText(text); }
  };
  std::unordered_map<std::string, Known, Hash, std::equal_to<>> known_;
};

// The keys last seen in each place of the tree, a place being a nesting level and a position
// in the parent mapping (the items of a list share one place), with their canonical forms. A
// contract repeats its shapes, so a key is nearly always the one its predecessor in the same
// place had, and comparing the two is cheaper than looking the key up.
class PlaceKeys {
 public:
  struct Seen {
    std::string key;
    KeyContext context = KeyContext::Top;  // never asked for: the top mapping is not looked up here
    std::string_view canonical;            // views the table of canonical keys
    bool canonicalIsKey = false;           // `canonical == key`, kept so a hit costs one comparison
  };
  // Only the first keys of a mapping are remembered, so a huge mapping costs no copy of its keys.
  static constexpr size_t kKeys = 32;

  static size_t placeOf(size_t depth, size_t position) {
    return depth * kPositions + std::min(position, kPositions - 1);
  }
  // Valid until the next call: a child's place may grow the table.
  std::vector<Seen>& at(size_t place) {
    if (place >= places_.size()) places_.resize(place + kPositions);
    return places_[place];
  }

 private:
  static constexpr size_t kPositions = 16;
  std::vector<std::vector<Seen>> places_;
};

// What normalising one document carries down the tree.
struct Normalizing {
  Meta* meta = nullptr;
  CanonicalKeys keys;
  PlaceKeys places;
};

void normalizeValue(Value& value, KeyContext context, Normalizing& n, size_t depth, size_t place);

// Whether `value` holds keys to canonicalise below it: only mappings and lists are walked.
bool hasNested(const Value& value) { return value.isMap() || value.isList(); }

// Keeps the first of each run of entries that share one key; the rest are dropped.
void dropLaterDuplicates(std::vector<Mapping::Entry>& entries) {
  // A small mapping, nearly every one renamed, is searched pair by pair with its marks on the
  // stack; a large one through a set.
  constexpr size_t kSmall = 16;
  char small[kSmall];
  std::vector<char> large;
  char* keep = small;
  if (entries.size() <= kSmall) {
    std::fill(small, small + entries.size(), 1);
    for (size_t i = 1; i < entries.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (keep[j] && entries[j].first == entries[i].first) {
          keep[i] = 0;
          break;
        }
      }
    }
  } else {
    large.assign(entries.size(), 1);
    keep = large.data();
    std::unordered_set<std::string_view> seen;
    seen.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) keep[i] = seen.insert(entries[i].first).second;
  }
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!keep[i]) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

// Canonicalises every key of `mapping` in place (values stay where they are; only a mapping
// whose keys change is rebuilt). At the top level, keys outside the contract's vocabulary go
// to the meta facts instead. Of two keys with one canonical form, the first in the document
// is kept.
void normalizeMapping(Mapping& mapping, KeyContext context, Normalizing& n, size_t depth, size_t place) {
  const bool top = context == KeyContext::Top;
  bool allCanonical = !top;
  // Below the top, the first keys' canonical forms are found through the place's memory.
  size_t remembered = 0;
  if (!top) {
    // The entries stay where they are while the values below them are walked.
    const Mapping::Entry* entries = mapping.entries().data();
    const size_t size = mapping.size();
    std::vector<PlaceKeys::Seen>& seenList = n.places.at(place);
    remembered = std::min(size, PlaceKeys::kKeys);
    if (seenList.size() < remembered) seenList.resize(remembered);
    PlaceKeys::Seen* seen = seenList.data();
    for (size_t i = 0; i < remembered; ++i) {
      const std::string& key = entries[i].first;
      PlaceKeys::Seen& s = seen[i];
      if (s.context != context || !base::sameText(s.key, key)) {
        s.key.assign(key);
        s.context = context;
        s.canonical = n.keys.of(key, context);
        s.canonicalIsKey = s.canonical == key;
      }
      allCanonical = allCanonical && s.canonicalIsKey;
    }
    for (size_t i = remembered; allCanonical && i < size; ++i) {
      allCanonical = n.keys.isCanonical(entries[i].first, context);
    }
    if (allCanonical) {
      // Below the top, the context of an entry does not depend on its key.
      const KeyContext inner = entryContext(context, std::string_view());
      for (size_t i = 0; i < size; ++i) {
        Value& value = mapping.valueAt(i);
        if (hasNested(value)) normalizeValue(value, inner, n, depth + 1, PlaceKeys::placeOf(depth + 1, i + 1));
      }
      return;
    }
  }

  std::vector<Mapping::Entry> entries = mapping.takeEntries();
  const std::vector<PlaceKeys::Seen>* seen = remembered > 0 ? &n.places.at(place) : nullptr;
  size_t kept = 0;
  bool renamed = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    Mapping::Entry& entry = entries[i];
    const std::string_view key = i < remembered ? (*seen)[i].canonical : n.keys.of(entry.first, context);
    if (top && !isTopLevelKey(key)) {
      // Of two unknown keys with one canonical form, the first in the document is kept.
      if (n.meta != nullptr) n.meta->emplace("dsl." + std::string(key), ToString(entry.second));
      continue;
    }
    if (key != entry.first) {
      // `key` views the table of canonical keys here, never the entry's own key.
      entry.first.assign(key);
      renamed = true;
    }
    if (kept != i) entries[kept] = std::move(entry);
    ++kept;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
  // Distinct keys stay distinct unless one was rewritten onto another.
  if (renamed) dropLaterDuplicates(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!hasNested(entries[i].second)) continue;
    normalizeValue(entries[i].second, entryContext(context, entries[i].first), n, depth + 1,
                   PlaceKeys::placeOf(depth + 1, i + 1));
  }
  mapping = Mapping::fromDistinct(std::move(entries));
}

void normalizeValue(Value& value, KeyContext context, Normalizing& n, size_t depth, size_t place) {
  if (Mapping* m = value.mapIf()) {
    normalizeMapping(*m, context, n, depth, place);
  } else if (value.isList()) {
    const KeyContext items = itemContext(context);
    const size_t itemPlace = PlaceKeys::placeOf(depth + 1, 0);
    for (Value& element : value.asList()) {
      if (hasNested(element)) normalizeValue(element, items, n, depth + 1, itemPlace);
    }
  }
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
    // A metric without a name in text has no canonical name to take.
    Value* nameValue = metric->find("name");
    std::string* name = nameValue == nullptr ? nullptr : nameValue->stringIf();
    if (name == nullptr) continue;
    const std::string* kind = textAt(*metric, "kind");
    const bool kindBlank = kind == nullptr || base::trimSpace(*kind).empty();
    std::string scratch;
    const std::string_view canonical = canonicalObservableNameView(*name, scratch);
    if (base::trimSpace(canonical).empty()) continue;
    const bool derived = isBuiltinDerivedName(canonical);
    // A name already canonical, nearly every one, is left where it is.
    if (canonical != *name) name->assign(canonical);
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
  Mapping copy = document;
  return Normalize(std::move(copy));
}

NormalizeResult Normalize(Mapping&& document) {
  NormalizeResult result;
  result.Canon = std::move(document);
  Normalizing n;
  n.meta = &result.Meta;
  normalizeMapping(result.Canon, KeyContext::Top, n, 0, PlaceKeys::placeOf(0, 0));
  recordCanonFacts(result);
  return result;
}

namespace {

Error pathError(std::string_view op, std::string_view path, int err) {
  std::string message;
  message.append(op).append(" ").append(path).append(": ").append(base::errnoText(err));
  return Error(std::move(message));
}

// The largest contract the reader takes. A real contract is a small fraction of this, and a
// run needs tens of times its contract's size in memory; without a bound a device that never
// ends (/dev/zero behind a .vorn name) would be read until memory ran out.
constexpr size_t kMaxContractBytes = size_t{64} << 20;

// Reads to the end of the file, refusing one longer than kMaxContractBytes. A regular file's size
// is known: it is read into a buffer of that size and one byte more, the byte that finds its end
// or tells that the file grew. A file of unknown size (a device, a pipe, /proc) is read into a
// buffer that doubles, up to the cap and one byte; filling that byte proves the file too large.
// Running out of memory on the way is a read the system could not serve, not an abort.
Result<std::string> readOpenFile(int fd, const std::string& path) {
  constexpr size_t kMostBytes = kMaxContractBytes + 1;
  std::string bytes;
  size_t size = 0;
  try {
    size_t room = 65536;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      if (static_cast<uint64_t>(st.st_size) > kMaxContractBytes) return pathError("read", path, EFBIG);
      room = static_cast<size_t>(st.st_size) + 1;
    }
    bytes.resize(room);
    for (;;) {
      if (size == bytes.size()) {
        if (size == kMostBytes) return pathError("read", path, EFBIG);
        // A new string holds exactly what it reserves, where growing in place could double
        // past the cap; a buffer that would reach the cap takes the one byte more at once.
        const size_t grownRoom = 2 * size >= kMaxContractBytes ? kMostBytes : std::max(2 * size, size_t{65536});
        std::string grown;
        grown.reserve(grownRoom);
        grown.append(bytes, 0, size);
        grown.resize(grownRoom);
        bytes.swap(grown);
      }
      const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return pathError("read", path, errno);
      }
      if (n == 0) break;
      size += static_cast<size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    return pathError("read", path, ENOMEM);
  }
  bytes.resize(size);
  return bytes;
}

Result<std::string> readWholeFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) return pathError("open", path, EINVAL);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return pathError("open", path, errno);
  Result<std::string> bytes = readOpenFile(fd, path);
  ::close(fd);
  return bytes;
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

// Whether the bytes, with their tabs as spaces, decode to no document. libyaml refuses a tab
// that starts a line even when only a comment or the line's end follows it, which is a blank
// line all the same; a tab anywhere else leaves a document, or an error, either way.
bool holdsNoDocument(std::string_view bytes) {
  std::string spaced(bytes);
  std::replace(spaced.begin(), spaced.end(), '\t', ' ');
  base::YamlDecoder decoder(spaced);
  auto first = decoder.next();
  return first.ok() && !first->has_value();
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
                            firstContentLine(bytes), base::yamlTagOfKind(k));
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
  return notAMapping(bytes, base::yamlTagOfKind(document));
}

}  // namespace

Result<NormalizeResult> ParseBytes(std::string_view bytes) {
  base::YamlDecoder decoder(bytes);
  auto first = decoder.next();
  if (!first.ok()) {
    if (holdsNoDocument(bytes)) return Error("dsl: parse yaml: EOF");
    return std::move(first).error().wrap("dsl: parse yaml");
  }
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
