#include "manifest/reflex_section.h"

#include <algorithm>
#include <iterator>

namespace vorn::manifest {

TextMap::TextMap(const std::map<std::string, std::string>& map) {
  entries_.reserve(map.size());
  for (const auto& [key, value] : map) entries_.emplace_back(key, value);
}

TextMap::TextMap(std::initializer_list<value_type> entries) {
  std::map<std::string, std::string> map;
  for (const value_type& entry : entries) map.emplace(entry.first, entry.second);
  *this = TextMap(map);
}

TextMap TextMap::fromSorted(std::vector<value_type> entries) {
  TextMap out;
  out.entries_ = std::move(entries);
  return out;
}

namespace {

// Puts the entries in byte order of their keys, stably, and keeps one entry per key: the first
// of a key, or the last with `keepLast`, as inserting them in turn into a std::map (or assigning
// them) would.
void sortDistinct(std::vector<TextMap::value_type>& entries, bool keepLast) {
  using Entry = TextMap::value_type;
  const auto byKey = [](const Entry& a, const Entry& b) { return a.first < b.first; };
  // Entries are mostly given in key order, each key once: then there is nothing to do.
  const bool strictlySorted =
      std::adjacent_find(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return !(a.first < b.first); }) == entries.end();
  if (strictlySorted) return;
  constexpr size_t kInserted = 16;
  if (entries.size() <= kInserted) {
    // A rule holds a few: those are sorted in place, with no buffer.
    for (size_t i = 1; i < entries.size(); ++i) {
      for (size_t j = i; j > 0 && byKey(entries[j], entries[j - 1]); --j) std::swap(entries[j], entries[j - 1]);
    }
  } else {
    // Given in a few runs each in key order (authored entries, then generated ones): the runs
    // are merged pairwise, stably, which costs a pass per halving of their number.
    std::vector<size_t> bounds{0};
    for (size_t i = 1; i < entries.size(); ++i) {
      if (byKey(entries[i], entries[i - 1])) bounds.push_back(i);
    }
    bounds.push_back(entries.size());
    std::vector<size_t> merged;
    while (bounds.size() > 2) {
      merged.assign(1, 0);
      size_t r = 0;
      for (; r + 2 < bounds.size(); r += 2) {
        const auto at = [&entries](size_t i) { return entries.begin() + static_cast<std::ptrdiff_t>(i); };
        std::inplace_merge(at(bounds[r]), at(bounds[r + 1]), at(bounds[r + 2]), byKey);
        merged.push_back(bounds[r + 2]);
      }
      if (r + 1 < bounds.size()) merged.push_back(bounds.back());
      bounds.swap(merged);
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool repeated = keepLast ? i + 1 < entries.size() && entries[i + 1].first == entries[i].first
                                   : kept > 0 && entries[kept - 1].first == entries[i].first;
    if (repeated) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

}  // namespace

TextMap TextMap::fromInserted(std::vector<value_type> entries) {
  sortDistinct(entries, false);
  return fromSorted(std::move(entries));
}

TextMap TextMap::fromAssigned(std::vector<value_type> entries) {
  sortDistinct(entries, true);
  return fromSorted(std::move(entries));
}

void TextMap::assign(std::vector<value_type> entries) {
  if (entries.empty()) return;
  if (entries_.empty()) {
    *this = fromAssigned(std::move(entries));
    return;
  }
  std::vector<value_type> all = std::move(entries_);
  all.reserve(all.size() + entries.size());
  all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  *this = fromAssigned(std::move(all));
}

TextMap::const_iterator TextMap::find(std::string_view key) const {
  if (entries_.size() <= kLinearLimit) {
    // A rule's few keys are compared in turn, most told apart by their length alone.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == key) return it;
    }
    return entries_.end();
  }
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const value_type& e, std::string_view k) { return e.first < k; });
  return it != entries_.end() && it->first == key ? it : entries_.end();
}

void encodeRecord(base::RecordWriter& o, const TextMap& r) {
  for (const auto& [key, value] : r) o.field(key, value);
}

void encodeRecord(base::RecordWriter& o, const ReflexTimerOp& r) {
  o.field("every", r.Every);
  o.field("do", r.Do);
}

void encodeRecord(base::RecordWriter& o, const ReflexDemoSpec& r) {
  o.optField("on_command", r.OnCommand);
  o.optField("on_timer", r.OnTimer);
}

void encodeRecord(base::RecordWriter& o, const ReflexActionSpec& r) {
  o.field("action", r.Action);
  if (!r.Params.empty()) o.field("params", r.Params);
}

void encodeRecord(base::RecordWriter& o, const ReflexRuleSpec& r) {
  o.field("id", r.ID);
  o.field("when", r.When);
  o.optField("for", r.For);
  o.optField("and", r.And);
  o.field("then", r.Then);
  if (!r.Meta.empty()) o.field("meta", r.Meta);
}

void encodeRecord(base::RecordWriter& o, const ReflexSafetySpec& r) {
  o.optField("require_fresh_evidence", r.RequireFreshEvidence);
  o.optField("max_evaluation_lag", r.MaxEvaluationLag);
  o.optField("stop_on_oscillation", r.StopOnOscillation);
  o.optField("freeze_on_unresolved_drift", r.FreezeOnUnresolvedDrift);
}

void encodeRecord(base::RecordWriter& o, const ReflexSection& r) {
  o.optField("telemetry_hooks", r.TelemetryHooks);
  o.optField("reflex_conditions", r.ReflexConditions);
  o.optField("enable_reroute", r.EnableReroute);
  o.optField("enable_clone", r.EnableClone);
  o.optField("enable_decay", r.EnableDecay);
  o.optField("enable_migrate", r.EnableMigrate);
  o.optField("enable_gc", r.EnableGC);
  o.optField("enable_replay", r.EnableReplay);
  o.optField("thresholds", r.Thresholds);
  o.optField("interval_sec", r.IntervalSec);
  o.optField("demo", r.Demo);
  o.optField("rules", r.Rules);
  o.optField("labels", r.Labels);
  o.optField("safety", r.Safety);
}

}  // namespace vorn::manifest
