#ifndef VORN_MANIFEST_REFLEX_SECTION_H_
#define VORN_MANIFEST_REFLEX_SECTION_H_

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"

namespace vorn::manifest {

/// A demonstration operation run on a timer.
struct ReflexTimerOp {
  std::string Every;
  std::string Do;

  bool operator==(const ReflexTimerOp&) const = default;
};

/// Demonstration commands and timers.
struct ReflexDemoSpec {
  std::vector<std::string> OnCommand;
  std::vector<ReflexTimerOp> OnTimer;

  bool operator==(const ReflexDemoSpec&) const = default;
};

/// Text keys to text values, each key once and in byte order. A reflex section holds two for
/// each of its rules, each of a few entries, and the manifest's metadata holds one entry per
/// declared observable, all kept to the end of the projection build, so they sit in one sorted
/// array rather than in a node apiece. Made from the std::map it stands for.
class TextMap {
 public:
  using value_type = std::pair<std::string, std::string>;
  using const_iterator = std::vector<value_type>::const_iterator;

  TextMap() = default;
  TextMap(const std::map<std::string, std::string>& map);  // NOLINT(google-explicit-constructor)
  /// Of two entries with the same key the first is kept, as std::map keeps it.
  TextMap(std::initializer_list<value_type> entries);
  /// Takes entries already in byte order of their keys, each key once.
  static TextMap fromSorted(std::vector<value_type> entries);
  /// Takes entries in the order they were inserted, in any key order: of two with the same
  /// key the earlier is kept, as std::map's insert keeps it.
  static TextMap fromInserted(std::vector<value_type> entries);
  /// Takes entries in the order they were assigned, in any key order: of two with the same
  /// key the later is kept, as assigning through std::map's operator[] keeps it.
  static TextMap fromAssigned(std::vector<value_type> entries);
  /// Assigns `entries` over this map's own, in order, as fromAssigned takes them.
  void assign(std::vector<value_type> entries);

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  const_iterator find(std::string_view key) const;
  size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }

  bool operator==(const TextMap&) const = default;

 private:
  static constexpr size_t kLinearLimit = 8;
  std::vector<value_type> entries_;
};

/// What a reflex rule does: its action verb and parameters.
struct ReflexActionSpec {
  std::string Action;
  TextMap Params;

  bool operator==(const ReflexActionSpec&) const = default;
};

/// One reflex rule as the manifest records it.
struct ReflexRuleSpec {
  std::string ID;
  std::string When;
  std::string For;
  std::string And;
  ReflexActionSpec Then;
  TextMap Meta;

  bool operator==(const ReflexRuleSpec&) const = default;
};

/// The guards around reflex evaluation.
struct ReflexSafetySpec {
  std::optional<bool> RequireFreshEvidence;
  std::string MaxEvaluationLag;
  std::optional<bool> StopOnOscillation;
  std::string FreezeOnUnresolvedDrift;

  bool operator==(const ReflexSafetySpec&) const = default;
};

/// The reflex section of the manifest.
struct ReflexSection {
  std::vector<std::string> TelemetryHooks;
  std::vector<std::string> ReflexConditions;
  bool EnableReroute = false;
  bool EnableClone = false;
  bool EnableDecay = false;
  bool EnableMigrate = false;
  bool EnableGC = false;
  bool EnableReplay = false;
  std::map<std::string, int64_t> Thresholds;
  int64_t IntervalSec = 0;
  std::optional<ReflexDemoSpec> Demo;
  std::vector<ReflexRuleSpec> Rules;
  std::map<std::string, std::string> Labels;
  std::optional<ReflexSafetySpec> Safety;

  bool operator==(const ReflexSection&) const = default;
};

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// Serialised form of a timer operation.
/// The entries as the members of an object, in byte order of the keys.
void encodeRecord(base::RecordWriter& writer, const TextMap& r);
void encodeRecord(base::RecordWriter& writer, const ReflexTimerOp& r);
/// Serialised form of the demonstration commands and timers.
void encodeRecord(base::RecordWriter& writer, const ReflexDemoSpec& r);
/// Serialised form of a rule's action.
void encodeRecord(base::RecordWriter& writer, const ReflexActionSpec& r);
/// Serialised form of a reflex rule.
void encodeRecord(base::RecordWriter& writer, const ReflexRuleSpec& r);
/// Serialised form of the reflex safety guards.
void encodeRecord(base::RecordWriter& writer, const ReflexSafetySpec& r);
/// Serialised form of the reflex section.
void encodeRecord(base::RecordWriter& writer, const ReflexSection& r);

}  // namespace vorn::manifest

#endif  // VORN_MANIFEST_REFLEX_SECTION_H_
