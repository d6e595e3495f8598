/*
 * Checks, character for character, the text that the focused section writers append for references
 * and execution paths. The tests run from small to large: choosing a display name, indenting a
 * paragraph, writing the meaning lines of a reference, listing references under a title, and
 * laying out a whole path. Each builds its references in memory, hands a string to a writer and
 * compares the whole string, so a changed space, arrow or line order fails. Expected text is put
 * together with `lines` and `ind`, where the number given to `ind` is the column the text starts
 * at. The tests share no state.
 */
#include "presentation/focused/focused_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/focused/focused_text_test_support.h"
#include "presentation/model/facets.h"

namespace vorn::presentation {
namespace {

using focusedtest::ind;
using focusedtest::labelled;
using focusedtest::lines;
using focusedtest::subjectNode;

// The first facet field comes back as the line "response class: scoped". The subject is not part
// of the meaning lines, so it only labels the reference. Callers add the condition, action and
// other proposition fields afterwards.
Reference reflexReference(std::string subject) {
  Reference reference = subjectNode("reflex:a", std::move(subject));
  reference.editProposition()->Reflex() = ReflexFacet{"scoped", ""};
  return reference;
}

// The name is looked for in a fixed order: subject, observation name, resource name, control name,
// then label. A blank candidate counts as absent, and the winner is trimmed. When every candidate
// is blank the result is an empty string, which the section and path writers rely on to skip a
// reference.
TEST(FocusedReferenceText, TakesTheFirstNonBlankName) {
  struct Case {
    const char* name;
    Reference reference;
    std::string want;
  };
  // A subject of two spaces is passed over, so the observation name wins over both the resource
  // "res" and the label, and " gpu_util " comes back as "gpu_util".
  Reference observation = subjectNode("n", "  ");
  observation.setLabel("label");
  observation.editProposition()->Observation() = ObservationFacet{" gpu_util ", "", "", "", "", "", "", ""};
  observation.editProposition()->Resource() = ResourceFacet{"workload", "res", {}, std::nullopt, std::nullopt};
  Reference resource = subjectNode("n", "");
  resource.setLabel("label");
  // An observation facet that is present but has no name must not stop the search. It goes on to "
  // encoder ", which in turn beats the control name "ctl".
  resource.editProposition()->Observation() = ObservationFacet{};
  resource.editProposition()->Resource() = ResourceFacet{"workload", " encoder ", {}, std::nullopt, std::nullopt};
  resource.editProposition()->Control() = ControlFacet{"ctl", "", ""};
  Reference control = subjectNode("n", "");
  control.setLabel("label");
  // The name "freeze" is wanted here, not the value "true" that stands beside it in the facet.
  control.editProposition()->Control() = ControlFacet{" freeze ", "true", ""};
  Reference nothing = subjectNode("n", " ");
  nothing.setLabel("  fallback  ");
  Reference bare = labelled("node", "n", " bare ");
  Case cases[] = {
      {"subject first", subjectNode("n", "  availability "), "availability"},
      {"observation name", observation, "gpu_util"},
      {"resource name", resource, "encoder"},
      {"control name", control, "freeze"},
      {"label when no name", nothing, "fallback"},
      {"label without proposition", bare, "bare"},
      {"empty", labelled("node", "n", "   "), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(focusedReferenceText(c.reference), c.want) << c.name;
}

// A paragraph is two spaces, the trimmed text and a newline. Blank text appends nothing at all,
// not even an empty line.
TEST(FocusedParagraph, WritesTrimmedTextOrNothing) {
  std::string text;
  focusedParagraph(text, "  one sentence  ");
  // Appends to the same string as the call before, so the single comparison below covers both the
  // written and the skipped paragraph.
  focusedParagraph(text, " \t ");
  EXPECT_EQ(text, "  one sentence\n");
}

// Lines come out in a fixed order, whatever order the fields were set in, and a blank field drops
// its own line. Each expected line starts at column 8, under the display name that a section
// writes at column 6.
TEST(FocusedReferenceMeaning, WritesTheLinesOfEachFacet) {
  struct Case {
    const char* name;
    Reference reference;
    std::string want;
  };
  Reference full = reflexReference("restart");
  full.editProposition()->Condition() = " latency > 80ms ";
  // Qualifiers are joined to the condition with " AND " as they stand. The leading space of " util
  // < 0.2" therefore survives and gives two spaces after the last AND, while the condition and the
  // duration are trimmed.
  full.editProposition()->Qualifiers() = {"queue > 10", " util < 0.2"};
  full.editProposition()->Duration() = " 5m ";
  // Action and target keep their underscores, but the continuity value "make_before_break" is
  // written as "make before break".
  full.editProposition()->Action() = "snapshot_and_restore";
  full.editProposition()->Target() = "encoder_pool";
  full.editProposition()->Continuity() = "make_before_break";
  // Covers four parameter shapes. The first has no single value, so its list is joined as "30s ·
  // 1m", and its name is cut to "max evaluation lag". The blank name is skipped although it has a
  // value, "currentexecution" is trimmed and spelled as two words, and the last writes nothing
  // because it has neither a value nor a list.
  full.editProposition()->Parameters = {
      PresentationFact{"reflex.safety.max_evaluation_lag", "", {"30s", "1m"}},
      PresentationFact{"  ", "ignored", {}},
      PresentationFact{"mode", " currentexecution ", {}},
      PresentationFact{"empty_value", " ", {}},
  };
  Reference blankCondition = reflexReference("scale");
  // Without a condition the whole "when" line goes, and the qualifiers "a" and "b" and the
  // duration "5m" go with it, since they only extend a condition. The response lines are still
  // written.
  blankCondition.editProposition()->Condition() = "  ";
  blankCondition.editProposition()->Qualifiers() = {"a", "b"};
  blankCondition.editProposition()->Duration() = "5m";
  blankCondition.editProposition()->Action() = "scale_out";
  Reference noQualifiers = reflexReference("scale");
  noQualifiers.editProposition()->Condition() = "drift";
  Reference both = subjectNode("n", "latency");
  // The observation name "latency" is not repeated among the meaning lines, and the empty fields
  // leave no gaps. Underscores become spaces in the scope but stay in the control value
  // "under_bound".
  both.editProposition()->Observation() = ObservationFacet{"latency", "",  " prometheus ", "make_before_break",
                                                   "serving",  "", "p99 < 80ms",   ""};
  both.editProposition()->Control() = ControlFacet{"ctl", " under_bound ", ""};
  // The proposition's reflex fields mean nothing without a reflex facet.
  Reference noReflex = subjectNode("n", "x");
  noReflex.editProposition()->Action() = "restart";
  noReflex.editProposition()->Condition() = "c";
  Case cases[] = {
      {"full reflex", full,
       lines({ind(8, "when: latency > 80ms AND queue > 10 AND  util < 0.2 · sustained 5m"),
              ind(8, "response: snapshot_and_restore"), ind(8, "target: encoder_pool"), ind(8, "response class: scoped"),
              ind(8, "continuity: make before break"), ind(8, "max evaluation lag: 30s · 1m"),
              ind(8, "mode: current execution")})},
      {"blank condition writes no when", blankCondition,
       lines({ind(8, "response: scale_out"), ind(8, "response class: scoped")})},
      {"condition alone", noQualifiers, lines({ind(8, "when: drift"), ind(8, "response class: scoped")})},
      {"observation before control", both,
       lines({ind(8, "source: prometheus"), ind(8, "scope: make before break"), ind(8, "domain: serving"),
              ind(8, "healthy: p99 < 80ms"), ind(8, "value: under_bound")})},
      {"no reflex facet", noReflex, ""},
      {"no proposition", labelled("node", "n", "x"), ""},
  };
  for (const Case& c : cases) {
    std::string text;
    renderFocusedReferenceMeaning(text, c.reference);
    EXPECT_EQ(text, c.want) << c.name;
  }
}

// An empty list writes nothing, but a list whose references all lack a display text still writes
// the connector and the title. The title is used untrimmed, so " title " keeps its outer spaces
// after the indent of 4.
TEST(FocusedReferenceSection, WritesEachDisplayTextOnce) {
  struct Case {
    const char* name;
    std::vector<Reference> references;
    std::string want;
  };
  Reference first = subjectNode("a", "latency");
  first.editProposition()->Control() = ControlFacet{"", "first", ""};
  // " latency " equals the first subject once trimmed, so this reference is a duplicate. Its line
  // "value: second" must vanish with it, because the first reference of a name supplies both the
  // name and the meaning.
  Reference second = subjectNode("b", " latency ");
  second.editProposition()->Control() = ControlFacet{"", "second", ""};
  Case cases[] = {
      {"empty list", {}, ""},
      {"no display text", {labelled("node", "a", " ")}, lines({ind(8, "│"), ind(8, "▼"), ind(4, " title ")})},
      {"same display text", {first, second, subjectNode("c", "other")},
       lines({ind(8, "│"), ind(8, "▼"), ind(4, " title "), ind(6, "latency"), ind(8, "value: first"),
              ind(6, "other")})},
  };
  for (const Case& c : cases) {
    std::string text;
    renderFocusedReferenceSection(text, " title ", c.references);
    EXPECT_EQ(text, c.want) << c.name;
    // The relationship writer must give the same text as the reference writer for these inputs, so
    // both are held to one expected string.
    std::string relationship;
    renderFocusedRelationshipSection(relationship, " title ", c.references);
    EXPECT_EQ(relationship, c.want) << c.name;
  }
}

// A raw newline in a subject would let contract text begin a line of its own that reads like a
// heading. Control characters are written as visible escapes instead: newline becomes \x0a and
// escape becomes \x1b, all on one line.
TEST(FocusedReferenceSection, EscapesContractText) {
  std::string text;
  renderFocusedReferenceSection(text, "title", {subjectNode("a", "evil\nHEADING\x1b[31m")});
  EXPECT_EQ(text, lines({ind(8, "│"), ind(8, "▼"), ind(4, "title"), ind(6, "evil\\x0aHEADING\\x1b[31m")}));
}

// The entrance name decides for the whole path. Evidence and transitions are filled in to show
// that they are not written without it.
TEST(FocusedExecutionPath, WritesNothingWithoutAnEntranceName) {
  FocusedExecutionPath path;
  path.Entrance = labelled("node", "n", "  ");
  path.Evidence = {subjectNode("e", "evidence")};
  path.Transitions = {subjectNode("t", "transition")};
  std::string text;
  renderFocusedExecutionPath(text, path);
  EXPECT_EQ(text, "");
}

// With every list empty only the frame remains: a blank line, the trimmed entrance, the two
// connector lines and the closing line.
TEST(FocusedExecutionPath, EmptyListsGiveFiveLines) {
  FocusedExecutionPath path;
  path.Entrance = subjectNode("n", " availability ");
  std::string text;
  renderFocusedExecutionPath(text, path);
  EXPECT_EQ(text, lines({"", ind(2, "availability"), ind(8, "│"), ind(8, "▼"), ind(4, "continued Vorn execution")}));
}

TEST(FocusedExecutionPath, WritesTheSectionsInTheirFixedOrder) {
  FocusedExecutionPath path;
  path.Entrance = subjectNode("n", "entrance");
  // Holds a pointer into `path`, so filling a slot fills the path that is rendered later. `path`
  // must stay in place while the slots are used.
  struct Slot {
    std::vector<Reference>* list;
    const char* title;
  };
  const Slot slots[] = {
      {&path.Evidence, "execution evidence"},
      {&path.HealthyExpectations, "healthy expectation"},
      {&path.Drift, "meaningful departure"},
      {&path.Reflexes, "authored Reflex response"},
      {&path.Workloads, "affected workload execution"},
      {&path.Participation, "execution participation"},
      {&path.Claims, "resource claims"},
      {&path.Preferences, "preferred realization"},
      {&path.Acceptance, "accepted realization"},
      {&path.Bindings, "binding"},
      {&path.Constraints, "execution constraints"},
      {&path.Protections, "protection"},
      {&path.Sharing, "sharing"},
      {&path.Isolation, "isolation"},
      {&path.Dependencies, "execution dependency"},
      {&path.Authorization, "authorization"},
      {&path.Bounds, "bounded by"},
      {&path.Preservation, "preservation"},
      {&path.Verification, "verification"},
      {&path.Recovery, "recovery consequence"},
      {&path.Continuity, "continuity"},
      {&path.Transitions, "execution transition"},
  };
  std::string want = lines({"", ind(2, "entrance")});
  int index = 0;
  for (const Slot& slot : slots) {
    // Each list gets one item with its own name, "item 1", "item 2" and so on, so two swapped
    // sections show up even if their titles were right. With 22 slots of four lines, two opening
    // lines and three closing lines, the expected text has 93 lines.
    const std::string name = "item " + std::to_string(++index);
    slot.list->push_back(subjectNode(name, name));
    want += lines({ind(8, "│"), ind(8, "▼"), ind(4, slot.title), ind(6, name)});
  }
  want += lines({ind(8, "│"), ind(8, "▼"), ind(4, "continued Vorn execution")});
  std::string text;
  renderFocusedExecutionPath(text, path);
  EXPECT_EQ(text, want);
}

}  // namespace
}  // namespace vorn::presentation
