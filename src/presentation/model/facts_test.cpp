#include "presentation/model/facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace vorn::presentation {
namespace {

SemanticField field(std::string key, std::string value, std::vector<std::string> values = {}) {
  SemanticField f;
  f.Key = std::move(key);
  f.Value = std::move(value);
  f.Values = std::vector<base::SharedText>(values.begin(), values.end());
  return f;
}

PresentationFact fact(std::string key, std::string value, std::vector<std::string> values = {}) {
  return PresentationFact{std::move(key), std::move(value), std::vector<base::SharedText>(values.begin(), values.end())};
}

std::vector<std::string> keysOf(const std::vector<PresentationFact>& facts) {
  std::vector<std::string> keys;
  for (const auto& f : facts) keys.emplace_back(f.Key);
  return keys;
}

TEST(FactTokens, CompactPhraseLeafAndDisplayKey) {
  struct Case {
    std::string input;
    std::string compact;
    std::string phrase;
    std::string leaf;
    std::string displayKey;
  };
  const Case cases[] = {
      {"GPU_Util-Max", "gpuutilmax", "GPU Util Max", "GPU_Util-Max", "GPU Util Max"},
      {" gpu util max ", "gpuutilmax", "gpu util max", "gpu util max", "gpu util max"},
      {"gpu.util.max", "gpuutilmax", "gpu.util.max", "max", "max"},
      {"a\tb_c", "a\tbc", "a\tb c", "a\tb_c", "a\tb c"},
      {"ÄBC_d", "äbcd", "ÄBC d", "ÄBC_d", "ÄBC d"},
      {"_", "", "", "_", ""},
      {"a-b_c", "abc", "a b c", "a-b_c", "a b c"},
      {"a__b", "ab", "a  b", "a__b", "a  b"},
      {"manifest.workloads[0].name", "manifestworkloads[0]name", "manifest.workloads[0].name", "name", "name"},
      {"manifest.workloads[0]", "manifestworkloads[0]", "manifest.workloads[0]", "workloads[0]", "workloads[0]"},
      {"tags[0]", "tags[0]", "tags[0]", "tags[0]", "tags[0]"},
      {"a.b[1]x", "ab[1]x", "a.b[1]x", "x", "x"},
      {"ends.", "ends", "ends.", "ends.", "ends."},
      {"   ", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(semanticCompactToken(c.input), c.compact) << c.input;
    EXPECT_EQ(semanticPhraseToken(c.input), c.phrase) << c.input;
    EXPECT_EQ(semanticFieldLeaf(c.input), c.leaf) << c.input;
    EXPECT_EQ(semanticFieldDisplayKey(c.input), c.displayKey) << c.input;
  }
}

TEST(FactTokens, NormalizedPathAndFactLeaf) {
  struct Case {
    std::string key;
    std::string path;
    std::string leaf;
  };
  const Case cases[] = {
      {"manifest.gpu.claims[10].acceptable_profiles", "manifest.gpu.claims.10.acceptableprofiles", "acceptableprofiles"},
      {"reflex_program.rules[0].when.kind", "reflexprogram.rules.0.when.kind", "kind"},
      {"manifest.identity.labels.execution_scope", "manifest.identity.labels.executionscope", "executionscope"},
      {"manifest.workloads[0]", "manifest.workloads.0", "workloads[0]"},
      {"a..b", "a.b", "b"},
      {"  Manifest.Network.CIDR_Policy.Ingress-Allow  ", "manifest.network.cidrpolicy.ingressallow", "ingressallow"},
      {" \t ", "", ""},
      // Segments are trimmed in place; one left blank goes with the dot that opened it.
      {"a.\tb\t.c", "a.b.c", "c"},
      {"a.\t.b", "a.b", "b"},
      {".\ta", "a", "a"},
      {"a[ \t]", "a", "a[\t]"},
      // Every white-space byte is trimmed from a segment and from the leaf; the control bytes
      // beside them are not.
      {"a.\nb.\nc", "a.b.c", "c"},
      {"a.\vb.\vc", "a.b.c", "c"},
      {"a.\fb.\fc", "a.b.c", "c"},
      {"a.\rb.\rc", "a.b.c", "c"},
      {"a.\x08b.\x0ec", "a.\x08b.\x0ec", "\x0ec"},
      {"Ärger.Übel", "ärger.übel", "übel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(semanticNormalizedPath(c.key), c.path) << c.key;
    EXPECT_EQ(presentationFactLeaf(c.key), c.leaf) << c.key;
  }
}

TEST(FactDisplay, FieldLinesAndBoundLines) {
  EXPECT_EQ(semanticFieldLine(field("a.max_lag", " 5s ")), "max lag: 5s");
  EXPECT_EQ(semanticFieldLine(field("a.zones", "", {" x ", " ", "y"})), "zones: x, y");
  EXPECT_EQ(semanticFieldLine(field("a._", "v")), "");

  SemanticField blankValues = field("a.b", " ", {" "});
  EXPECT_EQ(semanticVisibleFields({blankValues, field(" ", "v"), field("a.c", " ")}).size(), 1u);
  EXPECT_EQ(semanticFieldLine(blankValues), "");

  BoundSemantics onlyBlank{"id", "adaptation", "t", {blankValues}};
  EXPECT_TRUE(semanticBoundLines(onlyBlank).empty());
  BoundSemantics noFields{"id", "  adaptation  ", "t", {}};
  EXPECT_EQ(semanticBoundLines(noFields), std::vector<std::string>{"adaptation"});
  BoundSemantics blankBound{"id", "  ", "t", {}};
  EXPECT_TRUE(semanticBoundLines(blankBound).empty());
  BoundSemantics withFields{"id", "adaptation", "t", {field("b.max_ratio", "2"), field("b.modes", "", {"a", "b"})}};
  EXPECT_EQ(semanticBoundLines(withFields), (std::vector<std::string>{"max ratio: 2", "modes: a, b"}));
}

TEST(FactDisplay, FactValueAdaptationNamesAndValues) {
  EXPECT_EQ(presentationFactValue(fact("k", " v ", {"x"})), "v");
  EXPECT_EQ(presentationFactValue(fact("k", " ", {"x", " ", "y"})), "x, y");
  EXPECT_EQ(presentationFactValue(fact("k", "", {})), "");

  struct Case {
    std::string input;
    std::string name;
  };
  const Case names[] = {
      {"vorn_lifecycle.reflexes.r.ActionParams.target_profile", "target profile"},
      {"ends_with.", "ends with."},
      {"_x", " x"},
      {"a.b-c", "b-c"},
      {"a.b[0]", "b[0]"},
      {"  ", ""},
  };
  for (const Case& c : names) EXPECT_EQ(adaptationParameterName(c.input), c.name) << c.input;

  const Case values[] = {
      {" make_before_break ", "make before break"},
      {"snapshot_and_restore", "snapshot and restore"},
      {"currentexecution", "current execution"},
      {"Make_Before_Break", "Make_Before_Break"},
      {" make_before_break_now ", "make_before_break_now"},
  };
  for (const Case& c : values) EXPECT_EQ(adaptationDisplayValue(c.input), c.name) << c.input;
}

TEST(FactDisplay, CanonicalStrings) {
  EXPECT_EQ(canonicalPresentationStrings({"a", " a", " ", "b ", "a"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(canonicalPresentationStrings({" ", ""}).empty());
  EXPECT_TRUE(canonicalPresentationStrings({}).empty());
}

TEST(FactSelection, SemanticFactsAndIdentity) {
  std::vector<PresentationFact> facts = presentationSemanticFacts(
      {field(" a.name ", " n "), field(" ", "x"), field("a.blank", " ", {" "}), field("a.list", "", {" x ", " "}),
       field("a.display_name", "d")});
  ASSERT_EQ(facts.size(), 3u);
  EXPECT_EQ(facts[0], fact("a.name", "n"));
  EXPECT_EQ(facts[1], fact("a.list", "", {"x"}));
  EXPECT_EQ(keysOf(presentationFactsWithoutIdentity(facts)), (std::vector<std::string>{"a.list", "a.display_name"}));
}

TEST(FactSelection, SemanticFactSharesTheTextsTrimmingLeaves) {
  // The fact holds the field's own bytes where trimming changes nothing, and new ones where it does.
  const SemanticField kept = field("a.key", "value", {"x", " y ", "", "z"});
  const std::optional<PresentationFact> got = presentationSemanticFact(kept);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, fact("a.key", "value", {"x", "y", "z"}));
  EXPECT_EQ(got->Key.data(), kept.Key.data());
  EXPECT_EQ(got->Value.data(), kept.Value.data());
  EXPECT_EQ(got->Values[0].data(), kept.Values[0].data());
  EXPECT_NE(got->Values[1].data(), kept.Values[1].data());
  EXPECT_EQ(got->Values[2].data(), kept.Values[3].data());
  EXPECT_FALSE(got->Values.sharesWith(kept.Values));

  // A list with nothing to trim or drop is the field's own.
  const SemanticField clean = field("a.list", "", {"x", "y"});
  const std::optional<PresentationFact> shared = presentationSemanticFact(clean);
  ASSERT_TRUE(shared.has_value());
  EXPECT_EQ(*shared, fact("a.list", "", {"x", "y"}));
  EXPECT_TRUE(shared->Values.sharesWith(clean.Values));

  const SemanticField trimmed = field(" a.key", "value ");
  const std::optional<PresentationFact> made = presentationSemanticFact(trimmed);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(*made, fact("a.key", "value"));
  EXPECT_NE(made->Key.data(), trimmed.Key.data());
  EXPECT_NE(made->Value.data(), trimmed.Value.data());
}

TEST(FactSelection, ByPathByLeafAndByContainedWord) {
  std::vector<PresentationFact> facts = {
      fact("manifest.metadata.owner", "team"),
      fact("manifest.nic_profile.name", "nic0"),
      fact("manifest.policies[0].kind", "gpu"),
      fact("manifest.identity.service", "svc"),
      fact("manifest.metadata.service", "svc"),
      fact("manifest.metadata.environment", "prod"),
      fact("manifest.metadata.owner", "team"),
  };
  EXPECT_EQ(keysOf(selectPresentationFactsByPath(facts, {"metadata"})),
            (std::vector<std::string>{"manifest.metadata.owner", "manifest.metadata.service",
                                      "manifest.metadata.environment"}));
  EXPECT_TRUE(selectPresentationFactsByPath(facts, {"nic"}).empty());
  EXPECT_TRUE(selectPresentationFactsByPath(facts, {"policy"}).empty());
  EXPECT_TRUE(selectPresentationFactsByPath(facts, {" ", ""}).empty());
  EXPECT_TRUE(selectPresentationFactsByPath(facts, {}).empty());
  EXPECT_TRUE(presentationFactPathHasRoot("a[0]/b:c", {"c"}));
  EXPECT_TRUE(presentationFactPathHasRoot("Manifest.Meta-Data.owner", {"metadata"}));
  EXPECT_TRUE(presentationFactPathHasRoot("x.\tÖl_Feld .y", {"ölfeld"}));
  EXPECT_TRUE(presentationFactPathHasRoot("x.tab\t.y", {"tab"}));
  EXPECT_FALSE(presentationFactPathHasRoot("x.tab\tz.y", {"tab"}));
  EXPECT_FALSE(presentationFactPathHasRoot("x..y", {""}));
  // A plain segment's compact form is compared in place: a word must match it whole.
  EXPECT_TRUE(presentationFactPathHasRoot("a.Net_Work-Policy .b", {"gpu", "networkpolicy"}));
  EXPECT_FALSE(presentationFactPathHasRoot("a.metadata.b", {"meta"}));
  EXPECT_FALSE(presentationFactPathHasRoot("a.meta.b", {"metadata"}));
  EXPECT_TRUE(presentationFactPathHasRoot("a.__- .b", {"zz", "b"}));

  EXPECT_EQ(keysOf(selectPresentationFactsByExactLeaf(facts, {"Service", "kind"})),
            (std::vector<std::string>{"manifest.policies[0].kind", "manifest.identity.service",
                                      "manifest.metadata.service"}));
  // By contained word, repeats are judged by leaf: the second service with the same value goes.
  EXPECT_EQ(keysOf(selectPresentationFacts(facts, {"service"})),
            (std::vector<std::string>{"manifest.identity.service"}));
  EXPECT_EQ(keysOf(selectPresentationFacts({fact("a.environment", "p"), fact("a.envoy", "e"), fact("a.x", "1")}, {"env"})),
            (std::vector<std::string>{"a.environment", "a.envoy"}));
  EXPECT_EQ(selectPresentationFacts(facts, {""}).size(), 5u);
}

TEST(FactSelection, ValueLookups) {
  std::vector<PresentationFact> facts = {
      fact("r.type", "scoped"),
      fact("r.intent.type", "movement"),
      fact("manifest.lineage_label", "wrong"),
      fact("manifest.lineage", "gen-1"),
      fact("a.empty", ""),
      fact("a.zones", "", {"x", "y"}),
      fact("a.both", "v", {"w", " "}),
  };
  EXPECT_EQ(firstPresentationValueExact(facts, {"type", "intent.type"}), "movement");
  EXPECT_EQ(firstPresentationValueExact(facts, {"manifest.lineage"}), "gen-1");
  EXPECT_EQ(firstPresentationValueExact(facts, {"lineage"}), "gen-1");
  EXPECT_EQ(firstPresentationValueExact(facts, {"zones"}), "x, y");
  EXPECT_EQ(firstPresentationValueExact(facts, {"empty", "nothing.here"}), "");
  EXPECT_EQ(firstPresentationValue(facts, {"lineage"}), "wrong");
  EXPECT_EQ(firstPresentationValue(facts, {"empty", "zone"}), "x, y");
  EXPECT_EQ(presentationValuesExact(facts, "a.both"), (std::vector<std::string>{"v", "w"}));
  EXPECT_TRUE(presentationValuesExact(facts, "a.empty").empty());
  EXPECT_TRUE(presentationValuesExact(facts, "a.none").empty());
  EXPECT_EQ(allPresentationValuesExact({fact("q.and", "", {"a", "b"}), fact("p.qualifier", "b", {"c", "a"})},
                                       {"and", "qualifier"}),
            (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(allPresentationValuesExact({fact("x.y", "1"), fact("z.y", "2"), fact("w.x.y", "3")}, {"x.y"}),
            (std::vector<std::string>{"1", "2", "3"}));
}

// The lookups match keys by path and leaf without building every normalised form; they must
// agree with the normalised forms on every shape of key.
TEST(FactSelection, PathAndLeafMatchingAgreeWithNormalForms) {
  const std::string keys[] = {
      "manifest.zone",      "x.manifest.zone",       ".manifest.zone.",      "a..manifest...zone",
      "xmanifest.zone",     "Manifest.ZONE",         "manifest.zone_",       "manifest.z-o n_e",
      "list[0].zone",       "list[0]zone",           "list.0.zone",          "\tmanifest.zone ",
      "manifest.\tzone",    "manifest.zöne",         "MANIFEST.ZÖNE",        "a.b[1]x",
      "zone",               "zone.",                 "manifest.zone.extra",  "manifest . zone",
      "manifest.zone._",    "manifest.zone[0]",      "zone-",                "a.zone]",
      "a.ZONE_ ",           "a.zo.ne",               "a.name",               "a.Na_Me",
      "a.name[0]",          "name",                  "a.náme",               "a.name\u00a0",
      "a.NAMÉ",             "a.zone_É",
  };
  const std::string candidates[] = {"manifest.zone", "list.0.zone", "zone",  "manifest.zöne", "b.1x",
                                    "x",             "zöne",        "name",  "náme",          "zone[0]",
                                    "namé"};
  for (const std::string& key : keys) {
    std::vector<PresentationFact> facts = {fact(key, "v")};
    std::string normalized = semanticNormalizedPath(key);
    for (const std::string& candidate : candidates) {
      std::string path = semanticNormalizedPath(candidate);
      bool want;
      if (path.find('.') != std::string::npos) {
        want = normalized == path || (normalized.size() > path.size() &&
                                      normalized.compare(normalized.size() - path.size(), path.size(), path) == 0 &&
                                      normalized[normalized.size() - path.size() - 1] == '.');
        EXPECT_EQ(presentationValuesExact(facts, candidate).size(), want ? 1u : 0u) << key << " / " << candidate;
      } else {
        want = presentationFactLeaf(key) == presentationFactLeaf(candidate);
      }
      EXPECT_EQ(firstPresentationValueExact(facts, {candidate}), want ? "v" : "") << key << " / " << candidate;
      // Every value of a fact named whole by the candidate's path or by its leaf.
      const bool named = normalized == path || presentationFactLeaf(key) == presentationFactLeaf(candidate);
      EXPECT_EQ(allPresentationValuesExact(facts, {candidate}).size(), named ? 1u : 0u) << key << " / " << candidate;
    }
    EXPECT_EQ(presentationFactKeyIsIdentity(key), presentationFactLeaf(key) == "name") << key;
  }
}

// ---- Indexed lookups ----

// A list long enough to be indexed: a flattened manifest of many workloads, with keys that take
// every slow path (capitals, brackets, tabs, non-ASCII, blank segments, repeats) and values that
// answer some lookups only through their list.
std::vector<PresentationFact> indexedFacts(bool canonical) {
  std::vector<PresentationFact> facts;
  const std::vector<std::string> oddKeys = {
      "manifest.intent",          "Manifest.Intent",           "x.manifest.intent",      "manifest.Objectives.Mode",
      "manifest.gpu.profiles[1].Name", "manifest.gpu.claims[0].workload", "manifest.gpu.pro]files[2].name",
      "a[0]/b:c",                 "x.\tÖl_Feld .y",            "x.tab\t.y",              "x..y",
      "metadata",                 "policy.name",               "reflex.name",            "manifest.nic_profile.name",
      "manifest.network.cidr_policy.ingress_allow", "ÜBER.Cpu",  "tail.",                  "[3]",
      "manifest.resources.storage", "workload_state",          "semantic_effect",        "x.value"};
  for (int w = 0; w < 40; ++w) {
    const std::string at = "manifest.workloads[" + std::to_string(w) + "]";
    facts.push_back(fact(at + ".name", "w" + std::to_string(w)));
    facts.push_back(fact(at + ".resources.cpu", std::to_string(w % 3)));
    facts.push_back(fact(at + ".labels.app", "", {"app-" + std::to_string(w), "shared"}));
    facts.push_back(fact(at + ".Intent-Type", w % 2 == 0 ? "serve" : ""));
    facts.push_back(fact(at + ".gpu.memory_gb", "80"));
    facts.push_back(fact(at + ".policy.mode", "strict"));
    facts.push_back(fact("manifest.gpu.claims[" + std::to_string(w) + "].count", "1"));
  }
  for (size_t i = 0; i < oddKeys.size(); ++i) {
    facts.push_back(fact(oddKeys[i], i % 3 == 0 ? "" : "v" + std::to_string(i), {"l" + std::to_string(i)}));
  }
  if (!canonical) {
    const PresentationFact repeat = facts[3];
    facts.push_back(repeat);  // a repeat the selections drop
    facts.push_back(fact(" spaced.key ", " spaced "));
  }
  return facts;
}

void expectAnswersAsScans(const PresentationFactIndex& index, const std::vector<PresentationFact>& facts) {
  using Words = std::initializer_list<std::string_view>;

  const std::vector<std::vector<std::string_view>> wordLists = {
      {"metadata"}, {"objectives", "objective"}, {"network", "policy", "nic", "fabric", "gpu"},
      {"reflex"},   {"ölfeld"},                  {"c"},
      {"tab"},      {""},                        {"profiles"},
      {"resources", "resource"}, {"b", "d"},     {"cö"},
      {"name"}};
  auto call = [](const auto& f, const std::vector<std::string_view>& words) {
    // The lookups take a braced list of words.
    switch (words.size()) {
      case 1: return f({words[0]});
      case 2: return f({words[0], words[1]});
      default: return f({words[0], words[1], words[2], words[3], words[4]});
    }
  };
  for (const auto& words : wordLists) {
    SCOPED_TRACE(std::string(words[0]));
    EXPECT_EQ(call([&](Words w) { return index.selectByPath(w); }, words),
              call([&](Words w) { return selectPresentationFactsByPath(facts, w); }, words));
    EXPECT_EQ(call([&](Words w) { return index.selectByExactLeaf(w); }, words),
              call([&](Words w) { return selectPresentationFactsByExactLeaf(facts, w); }, words));
    EXPECT_EQ(call([&](Words w) { return index.firstValue(w); }, words),
              call([&](Words w) { return firstPresentationValue(facts, w); }, words));
    EXPECT_EQ(call([&](Words w) { return index.firstValueExact(w); }, words),
              call([&](Words w) { return firstPresentationValueExact(facts, w); }, words));
  }
  const std::vector<std::string_view> candidates = {
      "manifest.intent", "intent", "intent.type", "intenttype", "name", "cpu", "Cpu", "memory", "gpu",
      "manifest.resources.storage", "manifest.nic_profile.name", "mode", "objectives.mode", "manifest.objectives.mode",
      "y", "x.y", "app", "labels.app", "value", "effect", "semantic_effect", "state", "absent", "absent.path",
      "spaced.key", "3", "tail", "memorygb", "manifest.network.cidr_policy.ingress_allow",
      "b.c", "c", "cd", "d", "0x", "c.0", "b", "c.d", "a.b", "x.c"};
  for (std::string_view candidate : candidates) {
    SCOPED_TRACE(std::string(candidate));
    EXPECT_EQ(index.firstValueExact({candidate}), firstPresentationValueExact(facts, {candidate}));
    EXPECT_EQ(index.firstValue({candidate}), firstPresentationValue(facts, {candidate}));
    EXPECT_EQ(index.valuesExact(candidate), presentationValuesExact(facts, candidate));
    EXPECT_EQ(index.selectByExactLeaf({candidate}), selectPresentationFactsByExactLeaf(facts, {candidate}));
  }
  EXPECT_EQ(index.withoutIdentity(), presentationFactsWithoutIdentity(facts));

  // Every fact whose normalised path holds a segment is among the candidates for it.
  for (std::string_view segment : {"profiles", "claims", "workloads", "y", "b", "c", "d", "0x"}) {
    const std::vector<size_t> maybe = index.positionsMaybeWithSegment(segment);
    for (size_t i = 0; i < facts.size(); ++i) {
      const std::string path = "." + semanticNormalizedPath(facts[i].Key) + ".";
      if (path.find("." + std::string(segment) + ".") == std::string::npos) continue;
      EXPECT_TRUE(std::binary_search(maybe.begin(), maybe.end(), i)) << facts[i].Key;
    }
  }
}

// Both kinds of index over one long list: over the list itself, and over the facts held apart in
// two lists (the identity facts and the others, as the fact cache holds a long list) in order.
void expectIndexAnswersAsScans(const std::vector<PresentationFact>& facts) {
  ASSERT_GE(facts.size(), 256u);
  std::vector<PresentationFact> identity;
  std::vector<PresentationFact> others;
  for (const PresentationFact& f : facts) (presentationFactKeyIsIdentity(f.Key) ? identity : others).push_back(f);
  std::vector<const PresentationFact*> order;
  size_t nextIdentity = 0;
  size_t nextOther = 0;
  for (const PresentationFact& f : facts) {
    order.push_back(presentationFactKeyIsIdentity(f.Key) ? &identity[nextIdentity++] : &others[nextOther++]);
  }
  {
    SCOPED_TRACE("over the list");
    expectAnswersAsScans(PresentationFactIndex(facts), facts);
  }
  {
    SCOPED_TRACE("over the facts in order");
    expectAnswersAsScans(PresentationFactIndex(order), facts);
  }
}

// Keys that share a prefix with the key before them and then turn: into a longer segment, an
// index, text after "]", a root separator, a byte that needs the Unicode forms, and back. Each
// turn comes again after longer prefixes, so that it falls at every byte of a word the shared
// prefix is compared by.
std::vector<PresentationFact> turningKeys() {
  const std::vector<std::string> keys = {
      "a.b.c",   "a.b.c[0]", "a.b.c[0]x", "a.b.c/d", "a.b.c:d", "a.b.cd",  "a.b.cÖ.d", "a.b.c\t.d", "a.b.c.d",
      "a.b_c.d", "a.b-c",    "a.b]c",     "a.b]",    "a.b..",   "a.b.",    "a.bc.d",   "a.b.name",   "a.b.NAME",
      "a.b.c.x", "a.b c.x",  "a.b.c.0x",  "a[b].c",  "a[b]c.d", "a.b.c.d", "a.b.c.d.e"};
  std::vector<PresentationFact> facts;
  for (size_t i = 0; i < keys.size(); ++i) {
    facts.push_back(fact(keys[i], "t" + std::to_string(i)));
    for (size_t pad = 0; pad < 8; ++pad) {
      facts.push_back(fact("manifest.w" + std::string(pad, 'w') + "." + keys[i], "p" + std::to_string(i)));
    }
  }
  return facts;
}

// Canonical facts skip the de-duplication the selections make; the others keep it.
TEST(PresentationFactIndex, AnswersAsTheScansOverALongList) {
  {
    SCOPED_TRACE("canonical");
    expectIndexAnswersAsScans(indexedFacts(true));
  }
  {
    SCOPED_TRACE("with a repeat and untrimmed texts");
    expectIndexAnswersAsScans(indexedFacts(false));
  }
}

// Keys in byte order share long prefixes, which the index reads once: every answer must still be
// the scan's, whatever the keys turn into after the prefix they share.
TEST(PresentationFactIndex, AnswersAsTheScansOverKeysInByteOrder) {
  for (bool canonical : {true, false}) {
    SCOPED_TRACE(canonical ? "canonical" : "with a repeat and untrimmed texts");
    std::vector<PresentationFact> facts = indexedFacts(canonical);
    for (PresentationFact& f : turningKeys()) facts.push_back(std::move(f));
    std::stable_sort(facts.begin(), facts.end(),
                     [](const PresentationFact& a, const PresentationFact& b) { return a.Key < b.Key; });
    expectIndexAnswersAsScans(facts);
  }
}

TEST(PresentationFactIndex, ShortListsAreScannedWithTheSameAnswers) {
  const std::vector<PresentationFact> facts = {fact("a.name", "x"), fact("a.b", "1"), fact("a.b", "1"),
                                               fact("c.B", "2")};
  const PresentationFactIndex index(facts);
  EXPECT_EQ(index.selectByPath({"a"}), selectPresentationFactsByPath(facts, {"a"}));
  EXPECT_EQ(index.selectByExactLeaf({"b"}), (std::vector<PresentationFact>{fact("a.b", "1"), fact("c.B", "2")}));
  EXPECT_EQ(index.withoutIdentity(), presentationFactsWithoutIdentity(facts));
  EXPECT_EQ(index.firstValueExact({"a.b"}), "1");
  EXPECT_EQ(index.positionsMaybeWithSegment("zzz").size(), facts.size());
}

}  // namespace
}  // namespace vorn::presentation
