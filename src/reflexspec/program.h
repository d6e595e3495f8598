#ifndef VORN_REFLEXSPEC_PROGRAM_H_
#define VORN_REFLEXSPEC_PROGRAM_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"
#include "base/result.h"
#include "base/value.h"

namespace vorn::reflexspec {

/// Metadata of a program or one of its records: text keys to decoded values. A std::map so
/// the encoded form is in byte order of the keys whatever order they were filled in.
using MetaMap = std::map<std::string, base::Value, std::less<>>;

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
