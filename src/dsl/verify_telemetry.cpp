/*
 * Checks that a manifest's telemetry section and a reflex program carry the telemetry that a
 * contract projects into them. VerifyManifestProgramTelemetry makes the two expected projections
 * and hands them to VerifyProjectedTelemetry, which compares the manifest, then the program, and
 * returns at the first difference. Each comparison first tries plain equality of fields and
 * renders canonical views only if that fails. The views ignore entry order, name aliases, the case
 * of kinds and outer blanks; they decide the verdict and also supply the failure text.
 */
#include "dsl/verify_telemetry.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "dsl/contract_reader.h"
#include "dsl/telemetry_expression.h"
#include "dsl/telemetry_projection.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {

using base::Error;
using base::Status;

namespace {

// One view line: the tag, then fields separated by "|".
class ViewLine {
 public:
  // Fields carry no labels, so their meaning rests on the order of the calls that follow: "B|"
  // with name and then trimmed gives B|gpu_utilization|< 80.
  explicit ViewLine(std::string_view tag) { line_.append(tag); }
  // Aliases fold to one name, so GPU_Util and gpu_utilization give the same field.
  ViewLine& name(std::string_view observable) { return text(canonicalObservableName(observable)); }
  ViewLine& kind(std::string_view kind) { return text(normalizeTelemetryKind(kind)); }
  // Spelling differences in a condition vanish here: "gpu_util  ≥  90" becomes "gpu_utilization >=
  // 90".
  ViewLine& condition(std::string_view expression) { return text(CanonicalizeTelemetryExpression(expression)); }
  ViewLine& trimmed(std::string_view value) { return text(base::trimSpace(value)); }
  ViewLine& number(int64_t value) {
    separate();
    base::appendInt(line_, value);
    return *this;
  }
  // Moves the text out, so this has to be the last call on a line.
  std::string done() { return std::move(line_); }

 private:
  ViewLine& text(std::string_view value) {
    separate();
    line_.append(value);
    return *this;
  }
  // The tag ends in "|" already, so the first field follows it directly.
  void separate() {
    // An empty field still gets its separator, which keeps later fields in position: a drift
    // without severity reads 300||gpu and cannot be confused with one without domain.
    if (!first_) line_.push_back('|');
    first_ = false;
  }
  std::string line_;
  bool first_ = true;
};

// Takes the lines by value so that callers can move them in and the sort can work in place. No
// lines give "[]".
std::string joinView(std::vector<std::string> lines) {
  // Sorting removes the order of entries but keeps duplicates, so an entry listed twice still
  // differs from one listed once.
  std::sort(lines.begin(), lines.end());
  // Two brackets plus one separator for each line, one more than is written: two lines of 5
  // characters reserve 14 and produce 13.
  size_t size = 2;
  for (const std::string& line : lines) size += line.size() + 1;
  std::string out;
  out.reserve(size);
  out.push_back('[');
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back(';');
    out.append(lines[i]);
  }
  out.push_back(']');
  return out;
}

Status compareViews(const std::string& expected, const std::string& actual) {
  if (expected == actual) return base::Ok();
  return base::errorf("expected %s; actual %s", expected, actual);
}

// The fields a program's telemetry view reads, compared in order: equal fields give equal
// views, so the views (canonical conditions, sorted lines) are built only when these differ.
bool sameProgramTelemetryFields(const reflexspec::Program& a, const reflexspec::Program& b) {
  // These are exact comparisons, so false is not a verdict, only a reason to build the views;
  // reversed signals fail here and pass there. A field added to the program view must be added
  // here as well, or programs differing only in it would be accepted before a view is built.
  auto sameSignal = [](const reflexspec::Signal& x, const reflexspec::Signal& y) {
    return x.Name == y.Name && x.ID == y.ID && x.Kind == y.Kind && x.Source == y.Source && x.Scope == y.Scope &&
           x.Domain == y.Domain;
  };
  auto sameBaseline = [](const reflexspec::Baseline& x, const reflexspec::Baseline& y) {
    return x.Signal == y.Signal && x.Expect == y.Expect;
  };
  auto sameDrift = [](const reflexspec::Drift& x, const reflexspec::Drift& y) {
    return x.Name == y.Name && x.When == y.When && x.ForSec == y.ForSec && x.Severity == y.Severity &&
           x.Domain == y.Domain;
  };
  // The form of std::equal with both ends returns false for lists of different length and does not
  // read past the shorter one.
  return std::equal(a.Signals.begin(), a.Signals.end(), b.Signals.begin(), b.Signals.end(), sameSignal) &&
         std::equal(a.Baselines.begin(), a.Baselines.end(), b.Baselines.begin(), b.Baselines.end(), sameBaseline) &&
         std::equal(a.Drifts.begin(), a.Drifts.end(), b.Drifts.begin(), b.Drifts.end(), sameDrift);
}

}  // namespace

std::string canonicalManifestTelemetryView(const manifest::TelemetrySpec& record) {
  std::vector<std::string> lines;
  lines.reserve(record.Metrics.size() + record.Signals.size() + record.Baselines.size() + record.Drift.size());
  // All four lists go into one vector, so the tag is what keeps a metric apart from a signal with
  // the same name and number.
  for (const manifest::TelemetryMetric& m : record.Metrics) {
    lines.push_back(ViewLine("M|").name(m.Name).number(m.ID).kind(m.Kind).done());
  }
  for (const manifest::TelemetrySignal& s : record.Signals) {
    lines.push_back(ViewLine("S|")
                        .name(s.Name)
                        .number(s.ID)
                        .kind(s.Kind)
                        .trimmed(s.Source)
                        .trimmed(s.Scope)
                        .trimmed(s.Domain)
                        .done());
  }
  for (const manifest::TelemetryBaseline& b : record.Baselines) {
    lines.push_back(ViewLine("B|").name(b.Signal).trimmed(b.Expect).done());
  }
  // A manifest drift is reduced to name and condition. The window, severity and domain of a
  // contract's drift are compared through the program view instead.
  for (const manifest::TelemetryDrift& d : record.Drift) {
    lines.push_back(ViewLine("D|").name(d.Name).condition(d.When).done());
  }
  return joinView(std::move(lines));
}

// The program keeps projected metrics among its signals, so there is no metric line and both kinds
// of entry share the tag "O|".
std::string canonicalProgramTelemetryView(const reflexspec::Program& program) {
  std::vector<std::string> lines;
  lines.reserve(program.Signals.size() + program.Baselines.size() + program.Drifts.size());
  for (const reflexspec::Signal& s : program.Signals) {
    lines.push_back(ViewLine("O|")
                        .name(s.Name)
                        .number(s.ID)
                        .kind(s.Kind)
                        .trimmed(s.Source)
                        .trimmed(s.Scope)
                        .trimmed(s.Domain)
                        .done());
  }
  for (const reflexspec::Baseline& b : program.Baselines) {
    lines.push_back(ViewLine("B|").name(b.Signal).trimmed(b.Expect).done());
  }
  for (const reflexspec::Drift& d : program.Drifts) {
    lines.push_back(ViewLine("D|")
                        .name(d.Name)
                        .condition(d.When)
                        .number(d.ForSec)
                        .trimmed(d.Severity)
                        .trimmed(d.Domain)
                        .done());
  }
  return joinView(std::move(lines));
}

Status compareManifestTelemetry(const manifest::TelemetrySpec& expected, const manifest::TelemetrySpec& actual) {
  // A section's view reads every field of it, so equal sections need no views.
  if (expected == actual) return base::Ok();
  // Unequal sections may still pass here, for example when only a kind's letter case or the order
  // of entries differs.
  return compareViews(canonicalManifestTelemetryView(expected), canonicalManifestTelemetryView(actual));
}

Status compareProgramTelemetry(const reflexspec::Program& expected, const reflexspec::Program& actual) {
  if (sameProgramTelemetryFields(expected, actual)) return base::Ok();
  return compareViews(canonicalProgramTelemetryView(expected), canonicalProgramTelemetryView(actual));
}

Status VerifyManifestProgramTelemetry(const reflexspec::Program* program, const TelemetryContract& contract,
                                      const manifest::TelemetrySpec& manifestTelemetry,
                                      TelemetryExpressionCache* cache) {
  // Checked before the projections are made, so a missing program is reported ahead of errors in
  // the contract.
  if (program == nullptr) return Error("dsl telemetry E2 verification: reflex program is nil");
  const manifest::TelemetrySpec expectedManifest = ToManifestTelemetryCached(contract, cache);
  // Starts empty so that it holds nothing but the contract's telemetry after the projection.
  reflexspec::Program expectedProgram;
  // The projection can fail, for example when a metric and a signal share a name but not an
  // identifier. That returns before either comparison, because there is no expected program to
  // compare with.
  if (Status st = ApplyToReflexProgram(contract, &expectedProgram, cache); !st.ok()) {
    return std::move(st).error().wrap("dsl telemetry E2 verification: project expected program telemetry");
  }
  return VerifyProjectedTelemetry(program, expectedManifest, expectedProgram, manifestTelemetry);
}

Status VerifyProjectedTelemetry(const reflexspec::Program* program, const manifest::TelemetrySpec& expectedManifest,
                                const reflexspec::Program& expectedProgram,
                                const manifest::TelemetrySpec& manifestTelemetry) {
  // Repeated here because this function can also be called directly, and the program is
  // dereferenced below.
  if (program == nullptr) return Error("dsl telemetry E2 verification: reflex program is nil");
  // When both sides differ, only the manifest is reported. The wrap text tells the caller which
  // side drifted.
  if (Status st = compareManifestTelemetry(expectedManifest, manifestTelemetry); !st.ok()) {
    return std::move(st).error().wrap("dsl telemetry E2 verification: manifest drift");
  }
  if (Status st = compareProgramTelemetry(expectedProgram, *program); !st.ok()) {
    return std::move(st).error().wrap("dsl telemetry E2 verification: reflex program drift");
  }
  return base::Ok();
}

}  // namespace vorn::dsl
