/*
 * Runs contract files through the pipeline and checks the SVG body drawn for four perspectives:
 * adaptation, lifecycle, relationships and semantic. Each test gets a result from
 * expectLifeResult, hands the address of its render input to a lifeSVGRenderer, sets the starting
 * y where positions matter, calls the perspective's render function and searches the markup
 * gathered in out. The result has to stay alive as long as its renderers, because the render input
 * points into the model stored beside it. The contract paths are relative, so the tests depend on
 * the working directory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "pipeline/pipeline_test_support.h"
#include "presentation/svg/adaptation_svg.h"
#include "presentation/svg/lifecycle_svg.h"
#include "presentation/svg/perspective_svg_test_support.h"
#include "presentation/svg/relationships_svg.h"
#include "presentation/svg/semantic_svg.h"

// The drawings of the primary perspectives made from contracts run through the whole pipeline.

namespace vorn::presentation {
namespace {

using svgtest::allDrawnTexts;
using svgtest::countOf;
using svgtest::DrawnText;
using svgtest::rectAt;

// Sorts the drawn texts by left edge and class, then compares each column as a whole list, so a
// missing row, an extra row or a changed order fails. The start y can stay at its default, since
// no vertical position is compared.
TEST(AdaptationSVG, ContractsDrawEachFactInItsBox) {
  using Lines = std::vector<std::string>;
  // The title has to equal a card's whole group label; the four lists follow the card's facets
  // from left to right.
  struct Story {
    std::string title;
    Lines evidence, healthy, departure, response;
  };
  // An empty row list demands that nothing is drawn in that column, while an empty stories list
  // leaves the cards unchecked.
  struct Case {
    std::string contract;
    std::string caption;  // the map's REFLEX SAFETY caption, its lines joined
    Lines safety;         // rows under REFLEX SAFETY
    Lines operational;    // rows under OPERATIONAL OVERRIDE
    std::vector<Story> stories;
  };
  // A caption names just the checks in force: the second contract has three safety settings, but
  // stop on oscillation is false, so its caption lists two. Every drawn line is an entry of its
  // own, so that contract's long freeze value fills three entries, the later two indented by two
  // spaces.
  const std::vector<Case> cases = {
      {"tests/fixtures/adaptation/switches-without-safety.vorn",
       "no safety check in force",
       {},
       {"adaptation enabled: true", "economics enabled: true"},
       {}},
      {"tests/fixtures/adaptation/long-freeze-value.vorn",
       "evidence freshness · unresolved drift",
       {"require fresh evidence: true", "stop on oscillation: false",
        "freeze unresolved drift: until the on-call engineer has",
        "  reviewed the drift report and signed off the", "  rollback plan"},
       {"adaptation enabled: true", "economics enabled: false", "freeze reflex: false",
        "freeze on unresolved drift: true"},
       {}},
      {"tests/fixtures/adaptation/drift-fired-rules.vorn",
       "no safety check in force",
       {},
       {},
       {{"shed-on-queue-backlog",
         {"queue_depth"},
         {},
         {"queue_backlog"},
         {"response: restart", "acts on: api", "response class: scoped"}},
        {"reroute-on-latency-regression",
         {"api_p99_ms"},
         {"api_p99_ms: < 40"},
         {"api_latency_regression"},
         {"response: reroute", "acts on: router", "response class: movement", "continuity: mbb",
          "path set: backup"}}}},
      {"examples/gpu-fabric.vorn",
       "evidence freshness · timeliness · oscillation · unresolved drift",
       {"require fresh evidence: true", "max evaluation lag: 15s", "stop on oscillation: true",
        "freeze unresolved drift: 30m"},
       {"adaptation enabled: true", "economics enabled: true", "profile rebinding enabled: true",
        "freeze reflex: false", "freeze profile rebind: false", "freeze preemption: false",
        "freeze overcommit: false", "freeze on unresolved drift: true"},
       {}},
  };
  for (const Case& tc : cases) {
    std::unique_ptr<pipeline::LifeResult> run = pipeline::testing::expectLifeResult(tc.contract, "adaptation");
    // A null result has to end the test here, since the next line takes an address through the
    // pointer. The contracts after it are then not run.
    ASSERT_NE(run, nullptr) << tc.contract;
    lifeSVGRenderer r(&run->Render);
    renderAdaptationSVG(r);
    const std::vector<DrawnText> texts = allDrawnTexts(r.out);
    Lines caption;
    Lines safety;
    Lines operational;
    for (const DrawnText& t : texts) {
      // A caption may be broken over several lines, so its pieces are gathered in the order they
      // are listed and joined with a space before the comparison.
      if (t.x == 567 && t.cls == "micro") caption.push_back(t.text);
      if (t.x == 264 && t.cls == "copy-hi") safety.push_back(t.text);
      if (t.x == 896 && t.cls == "copy-hi") operational.push_back(t.text);
    }
    EXPECT_EQ(base::join(caption, " "), tc.caption) << tc.contract;
    EXPECT_EQ(safety, tc.safety) << tc.contract;
    EXPECT_EQ(operational, tc.operational) << tc.contract;
    for (const Story& want : tc.stories) {
      // The facet a line is drawn in is told by its left edge: 184, 488, 768 and 1072, each 18 in.
      Story got{want.title, {}, {}, {}, {}};
      // Card membership is worked out from order alone: a matching group label opens the card and
      // the next different label closes it. Details therefore have to follow their label in texts,
      // and two cards with one title would be read as one.
      bool inCard = false;
      for (const DrawnText& t : texts) {
        if (t.cls == "axis-group-label") inCard = t.text == want.title;
        if (!inCard || t.cls != "axis-detail") continue;
        if (t.x == 202) got.evidence.push_back(t.text);
        if (t.x == 506) got.healthy.push_back(t.text);
        if (t.x == 786) got.departure.push_back(t.text);
        if (t.x == 1090) got.response.push_back(t.text);
      }
      // A title that was never drawn leaves all four lists empty, and this comparison then fails
      // because each expected story has evidence.
      EXPECT_EQ(got.evidence, want.evidence) << tc.contract << " " << want.title;
      EXPECT_EQ(got.healthy, want.healthy) << tc.contract << " " << want.title;
      EXPECT_EQ(got.departure, want.departure) << tc.contract << " " << want.title;
      EXPECT_EQ(got.response, want.response) << tc.contract << " " << want.title;
    }
  }
}

TEST(AdaptationSVG, ExamplesDrawMapAndEverySection) {
  for (const char* name : {"gpu-fabric", "edge-inference"}) {
    std::unique_ptr<pipeline::LifeResult> run =
        pipeline::testing::expectLifeResult(std::string("examples/") + name + ".vorn", "adaptation");
    ASSERT_NE(run, nullptr) << name;
    lifeSVGRenderer r(&run->Render);
    // The positions below follow from this start: the map's heading has its baseline at 378, which
    // is 354 + 24.
    r.y = 354;
    renderAdaptationSVG(r);
    const std::string& svg = r.out;
    // A heading ending in COMPOSITION belongs to the fallback drawn without a render input, as the
    // end of this test shows.
    EXPECT_EQ(svg.find("COMPOSITION</text>"), std::string::npos) << name;
    EXPECT_EQ(svg.find("<text x=\"88.0\" y=\"378.0\" class=\"section\">ADAPTATION AT A GLANCE</text>"), 0u) << name;
    EXPECT_EQ(countOf(svg, "ADAPTATION AT A GLANCE"), 1u) << name;
    for (const char* kicker : {"ADAPTATION · ORIENTATION", "ADAPTATION · GOVERNANCE", "ADAPTATION · CAUSAL RESPONSE",
                               "ADAPTATION · RETURN"}) {
      EXPECT_NE(svg.find(std::string(">") + kicker + "</text>"), std::string::npos) << name << " " << kicker;
    }
    // The example without authored bounds leaves both governance columns empty.
    EXPECT_EQ(svg.find("><tspan>require fresh evidence:</tspan><tspan fill=\"#9ff5e8\" font-weight=\"800\"> "
                       "true</tspan>") != std::string::npos,
              std::string(name) == "gpu-fabric")
        << name;
    EXPECT_GT(countOf(svg, ">BOUNDED RESPONSE</text>"), 0u) << name;
    // A second renderer has to begin at the same y, or the coordinates would differ and the byte
    // comparison would mean nothing.
    lifeSVGRenderer again(&run->Render);
    again.y = 354;
    renderAdaptationSVG(again);
    EXPECT_EQ(again.out, svg) << name << ": not deterministic";
  }
  // A null render input is accepted and yields the fallback heading in place of the map.
  lifeSVGRenderer failed(nullptr);
  renderAdaptationSVG(failed);
  EXPECT_NE(failed.out.find(">ADAPTATION COMPOSITION</text>"), std::string::npos);
  EXPECT_EQ(failed.out.find("ADAPTATION AT A GLANCE"), std::string::npos);
}

TEST(LifecycleSVG, ExamplesDrawMapThenEverySectionButTheAtAGlance) {
  for (const char* name : {"gpu-fabric", "edge-inference"}) {
    std::unique_ptr<pipeline::LifeResult> run =
        pipeline::testing::expectLifeResult(std::string("examples/") + name + ".vorn", "lifecycle");
    ASSERT_NE(run, nullptr) << name;
    lifeSVGRenderer r(&run->Render);
    r.y = 354;
    renderLifecycleSVG(r);
    const std::string& svg = r.out;
    EXPECT_EQ(svg.find("COMPOSITION</text>"), std::string::npos) << name;
    // The native map opens the body; the text's own at-a-glance section is passed over.
    EXPECT_EQ(svg.find("<text x=\"88.0\" y=\"378.0\" class=\"section\">LIFECYCLE AT A GLANCE</text>"), 0u) << name;
    EXPECT_EQ(countOf(svg, "LIFECYCLE AT A GLANCE"), 1u) << name;
    // Ten matches the number of headings listed next, so adding or dropping a section means
    // changing both.
    EXPECT_EQ(countOf(svg, "r=\"5.0\" class=\"dot\"/>"), 10u) << name << ": one bridge before each of ten sections";
    for (const char* heading : {"EXECUTION LIFE", "CREATION + IGNITION", "WORKLOAD LIFE WITHIN THE VORN",
                                "CONTINUATION IN PLACE", "CANDIDATE PREPARATION", "READINESS + CONTINUITY",
                                "CUTOVER + ACCEPTANCE", "FAILURE + UNCERTAINTY", "SUPERSESSION + DECAY",
                                "CONTINUED LIFE"}) {
      EXPECT_NE(svg.find("class=\"section\">" + std::string(heading) + "</text>"), std::string::npos) << heading;
    }
    // The workload cards name the contract's own workloads.
    EXPECT_EQ(countOf(svg, ">inference-engine</text>"), 0u) << name;
    const std::string first = std::string(name) == "gpu-fabric" ? "llm-engine" : "vision-server";
    // The class and anchor narrow the count to node titles, so the workload may be named elsewhere
    // in another style.
    EXPECT_EQ(countOf(svg, "class=\"node-title\" text-anchor=\"middle\">" + first + "</text>"), 1u) << name;
    EXPECT_EQ(countOf(svg, ">SUPERSEDED EXECUTION</text>"), 1u) << name;
    // Transition lines of the text become ladder boxes, arrows cleaned away.
    EXPECT_NE(svg.find(">relay bootstrap may establish the first current Vorn execution</text>"), std::string::npos);
    EXPECT_NE(svg.find(">uninitialized → current</text>"), std::string::npos);
    // The pattern runs across a line break, so a text at x 800 has to come directly after a good
    // node's box.
    EXPECT_NE(svg.find("class=\"node node-good\"/>\n<text x=\"800.0\" y=\"") , std::string::npos);
    lifeSVGRenderer again(&run->Render);
    again.y = 354;
    renderLifecycleSVG(again);
    EXPECT_EQ(again.out, svg) << name << ": not deterministic";
    // Drawing moves y down the page; from 354 it has to pass 1268, so a renderer that failed to
    // advance it is caught.
    EXPECT_GT(r.y, 354 + 914);
  }
}

TEST(RelationshipsSVG, ExamplesDrawMapLivingVornAndSections) {
  for (const char* name : {"gpu-fabric", "edge-inference"}) {
    std::unique_ptr<pipeline::LifeResult> run =
        pipeline::testing::expectLifeResult(std::string("examples/") + name + ".vorn", "relationships");
    ASSERT_NE(run, nullptr) << name;
    lifeSVGRenderer r(&run->Render);
    r.y = 354;
    renderRelationshipsSVG(r);
    const std::string& svg = r.out;
    EXPECT_EQ(svg.find("COMPOSITION</text>"), std::string::npos) << name;
    EXPECT_EQ(svg.find("<text x=\"88.0\" y=\"378.0\" class=\"section\">RELATIONSHIPS AT A GLANCE</text>"), 0u);
    // The second value comes to 659 and is absolute, so it fits only a body started at y 354.
    EXPECT_NE(svg.find(rectAt(620, 456 + 203, 360, 94, 22, "frame-hi")), std::string::npos) << name;
    EXPECT_NE(svg.find(">RELATIONSHIPS · VORN</text>"), std::string::npos) << name;
    EXPECT_NE(svg.find(">RELATIONSHIPS · WORKLOAD</text>"), std::string::npos) << name;
    EXPECT_NE(svg.find(">SAME AUTHORED EXECUTION</text>"), std::string::npos) << name;
    for (const char* heading : {"CONNECTED EXECUTION", "WORKLOAD EXECUTION RELATIONSHIPS",
                                "EXECUTION AWARENESS RELATIONSHIPS", "AUTONOMOUS RESPONSE RELATIONSHIPS"}) {
      EXPECT_NE(svg.find("class=\"axis-section-title\">" + std::string(heading) + "</text>"), std::string::npos)
          << name << " " << heading;
    }
    EXPECT_NE(svg.find(">RELATIONSHIPS · REFLEX BEHAVIOR</text>"), std::string::npos) << name;
    EXPECT_GT(countOf(svg, "relationship-pill"), 0u) << name;
    lifeSVGRenderer again(&run->Render);
    again.y = 354;
    renderRelationshipsSVG(again);
    EXPECT_EQ(again.out, svg) << name << ": not deterministic";
  }
}

TEST(SemanticSVG, DrawsExamplesFromTheirAcceptedText) {
  for (const char* name : {"examples/gpu-fabric.vorn", "examples/edge-inference.vorn"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<pipeline::LifeResult> run = pipeline::testing::expectLifeResult(name, "semantic");
    ASSERT_NE(run, nullptr);
    lifeSVGRenderer r(&run->Render);
    // This body starts at 72 instead of 354, and AUTHORED WILL is expected at 217, which is 72 +
    // 145.
    r.y = 72;
    renderSemanticSVG(r);
    lifeSVGRenderer again(&run->Render);
    again.y = 72;
    renderSemanticSVG(again);
    EXPECT_EQ(r.out, again.out);
    // The end position is compared too, since equal markup alone would not show a difference in
    // how far y moved.
    EXPECT_EQ(r.y, again.y);
    // The native map stands in for the text's own at-a-glance list, which is never drawn as a section.
    EXPECT_EQ(countOf(r.out, ">SEMANTIC AT A GLANCE</text>"), 1u);
    EXPECT_EQ(countOf(r.out, "class=\"axis-section-title\">SEMANTIC AT A GLANCE<"), 0u);
    EXPECT_NE(r.out.find("<text x=\"572.0\" y=\"217.0\" class=\"node-title\" text-anchor=\"middle\">AUTHORED "
                         "WILL</text>"),
              std::string::npos);
    for (std::string_view kicker :
         {"SEMANTIC · AUTHORITY", "SEMANTIC · PRESERVATION ENVELOPE", "SEMANTIC · CONTINUITY",
          "SEMANTIC · IDENTITY", "SEMANTIC · EXECUTION UNDERSTANDING", "SEMANTIC · LIVING REFLEX BEHAVIOR",
          "SEMANTIC · REFLEX GATE", "SEMANTIC · WORKLOAD EXECUTION", "SEMANTIC · RESOURCE REALIZATION",
          "SEMANTIC · EXECUTION BOUNDARY", "SEMANTIC · ENVELOPE", "SEMANTIC · OPERATIONS"}) {
      EXPECT_EQ(countOf(r.out, ">" + std::string(kicker) + "</text>"), 1u) << kicker;
    }
    // These phrases are searched without surrounding tags and may occur more than once, unlike the
    // kickers above, which have to appear exactly once.
    for (std::string_view closing :
         {"AUTHORED MEANING REMAINS THE CONTINUITY ANCHOR", "IDENTITY STAYS ATTACHED THROUGH REALIZATION CHANGE",
          "EXECUTION MEANING → REFLEX EVALUATION", "SAFE TO ACT?",
          "REALIZATION MAY CHANGE · AUTHORED EXECUTION REMAINS AUTHORITY",
          "NETWORK + POLICY BOUND EXECUTION · THEY DO NOT BECOME EXECUTION AUTHORITY",
          "BOUNDS ACTION · DOES NOT REWRITE MEANING"}) {
      EXPECT_NE(r.out.find(closing), std::string::npos) << closing;
    }
    // The outcome grid shows the authored bounds, escaped like every contract text.
    EXPECT_NE(r.out.find("class=\"node node-good\""), std::string::npos);
    // No text may start at the left edge, where an x left at zero would put it.
    EXPECT_EQ(r.out.find("<text x=\"0.0\""), std::string::npos);
  }
}

}  // namespace
}  // namespace vorn::presentation
