#ifndef VORN_REFLEXSPEC_PROGRAM_H_
#define VORN_REFLEXSPEC_PROGRAM_H_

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
#include "base/result.h"
#include "base/value.h"

namespace vorn::reflexspec {

/// Metadata of a program or one of its records: text keys to decoded values, each key once and
/// in byte order, so the encoded form is the same whatever order they were filled in. A record
/// holds a few and a large program holds many records, so they sit in one sorted array rather
/// than in a node apiece; the interface is std::map's, where the code here uses it.
class MetaMap {
 public:
  using value_type = std::pair<std::string, base::Value>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  MetaMap() = default;
  /// The entries in any order; of two with the same key the first is kept, as std::map keeps it.
  MetaMap(std::initializer_list<value_type> entries);

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
  /// The value under `key`; throws std::out_of_range without one, as std::map does.
  const base::Value& at(std::string_view key) const;
  base::Value& at(std::string_view key);
  /// The value under `key`, a null one added first when there is none.
  base::Value& operator[](std::string_view key);
  /// Adds the entry unless the key is there already.
  std::pair<iterator, bool> emplace(std::string key, base::Value value);
  /// Adds the entry, or replaces the value of the key.
  std::pair<iterator, bool> insert_or_assign(std::string key, base::Value value);
  /// Adds each entry whose key is not there yet, in any order; of two new entries with the same
  /// key the first is kept. One sort for them all, however many there are.
  void emplaceAll(std::vector<value_type> entries);
  /// Adds a copy of each entry of `m` whose key is not there yet.
  void emplaceCopies(const base::Mapping& m);
  /// Makes room for `n` entries in all, for a map filled from a few known sources.
  void reserve(size_t n) { entries_.reserve(n); }
  size_t erase(std::string_view key);
  /// Gives back the room left by growing, for a map that is kept.
  void shrink_to_fit() { entries_.shrink_to_fit(); }

  bool operator==(const MetaMap&) const = default;

 private:
  // Up to this many entries, a key is found by comparing each, and new entries are added one by one.
  static constexpr size_t kScanned = 8;
  iterator lowerBound(std::string_view key);
  std::vector<value_type> entries_;
};

/// A verb after normalisation, and the expansion of the verbs that carry semantics (empty
/// for every other verb).
struct NormalizedVerb {
  std::string Verb{};
  std::string Expansion{};
};

/// Trims, lower-cases and joins words with "_"; maps the throttle and snapshot-restore
/// families onto their canonical verb with its expansion.
NormalizedVerb NormalizeVerb(std::string_view verb);

/// Checks one condition of the OR-of-AND grammar (no parentheses, no NOT). Messages carry no
/// prefix; callers wrap them.
base::Status ValidateConditionExpression(std::string_view expression);

/// A demonstration command rule.
struct CommandRule {
  std::string ID{};       ///< "id", optional, unique among command rules when present
  std::string Command{};  ///< "command": lower case, spaces as underscores
  std::string Do{};       ///< "do": normalised verb
  MetaMap Meta{};         ///< "meta"
};

/// A demonstration timer.
struct TimerRule {
  std::string ID{};      ///< "id", optional
  int64_t EverySec = 0;  ///< "every_sec": whole seconds, at least 1 once validated
  std::string Do{};      ///< "do": normalised verb
  MetaMap Meta{};        ///< "meta"
};

/// Demonstration commands and timers.
struct DemoProgram {
  std::vector<std::string> OnCommand{};       ///< "on_command": normalised verbs
  std::vector<CommandRule> OnCommandRules{};  ///< "on_command_rules"
  std::vector<TimerRule> OnTimer{};           ///< "on_timer"
};

/// One observable the program may reference.
struct Signal {
  std::string Name{};    ///< "name": canonical observable name, unique in the program
  uint32_t ID = 0;       ///< "id"
  std::string Kind{};    ///< "kind"
  std::string Source{};  ///< "source"
  std::string Scope{};   ///< "scope"
  std::string Domain{};  ///< "domain"
  MetaMap Meta{};        ///< "meta"
};

/// A healthy baseline of one observable.
struct Baseline {
  std::string Signal{};  ///< "signal": canonical observable name
  std::string Expect{};  ///< "expect": the healthy expectation as authored
  MetaMap Meta{};        ///< "meta"
};

/// A named drift condition.
struct Drift {
  std::string Name{};      ///< "name": canonical drift name, unique in the program
  std::string When{};      ///< "when": canonical condition expression
  int64_t ForSec = 0;      ///< "for_sec": whole seconds, never negative
  std::string Severity{};  ///< "severity"
  std::string Domain{};    ///< "domain"
  MetaMap Meta{};          ///< "meta"
};

/// The compiled condition of a rule: "boolean", "threshold" or "expression".
struct CompiledWhen {
  std::string Kind{};               ///< "kind"
  std::string Metric{};             ///< "metric"
  std::string Op{};                 ///< "op"
  std::string Value{};              ///< "value"
  int64_t WindowSec = 0;            ///< "window_sec": 0 means no window
  std::optional<bool> BoolValue{};  ///< "bool_value": written whenever set
  std::string ExprRaw{};            ///< "expr_raw": canonical condition text

  /// Checks the condition of rule `ruleID`; fills a missing boolean operator with "==".
  base::Status validate(std::string_view ruleID);
};

/// One compiled reflex rule.
struct CompiledRule {
  std::string ID{};     ///< "id": unique in the program
  CompiledWhen When{};  ///< "when"
  std::string Do{};     ///< "do": normalised action verb
  MetaMap Meta{};       ///< "meta"
};

/// The reflex program: telemetry it relies on, demonstrations, compiled rules and its hash.
struct Program {
  uint32_t Version = 1;               ///< "version"
  std::string Hash{};                 ///< "hash": SHA-256 of the stable form, empty until hashed
  DemoProgram Demo{};                 ///< "demo": always written
  std::vector<Signal> Signals{};      ///< "signals"
  std::vector<Baseline> Baselines{};  ///< "baselines"
  std::vector<Drift> Drifts{};        ///< "drifts"
  std::vector<CompiledRule> Rules{};  ///< "rules"
  MetaMap Meta{};                     ///< "meta"

  /// Trims names, verbs and texts in place and checks the program; the first failure wins.
  /// Running it again on a valid program changes nothing.
  base::Status Validate();

  /// The program's compact JSON with "hash" empty: the bytes the hash is taken over. Fails
  /// when a metadata value cannot be encoded (NaN, an infinity, a mapping with non-text
  /// keys, a year outside 0..9999).
  base::Result<std::string> StableBytes() const;

  /// Sets `Hash` to the SHA-256 of `StableBytes` in lower-case hex; leaves it as it was on
  /// failure, which is also libcrypto's failing to compute it.
  base::Status ComputeHash();
};

/// Writes a metadata value's events as the writer would read them from the value's JSON tree
/// (`base::valueToJson`), without building the tree; a value that cannot be encoded is a NaN leaf.
void writeMetaValue(base::RecordWriter& writer, const base::Value& value);

/// The records' encodings, fields in declaration order under their serialised names; each has
/// its tree as well (`recordToJson`). A metadata value that cannot be encoded becomes a NaN
/// leaf, so writing the tree fails.
using base::recordToJson;
void encodeRecord(base::RecordWriter& writer, const CommandRule& r);
void encodeRecord(base::RecordWriter& writer, const TimerRule& r);
void encodeRecord(base::RecordWriter& writer, const DemoProgram& d);
void encodeRecord(base::RecordWriter& writer, const Signal& s);
void encodeRecord(base::RecordWriter& writer, const Baseline& b);
void encodeRecord(base::RecordWriter& writer, const Drift& d);
void encodeRecord(base::RecordWriter& writer, const CompiledWhen& w);
void encodeRecord(base::RecordWriter& writer, const CompiledRule& r);
void encodeRecord(base::RecordWriter& writer, const Program& p);

}  // namespace vorn::reflexspec

#endif  // VORN_REFLEXSPEC_PROGRAM_H_
