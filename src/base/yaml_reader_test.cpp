/*
 * Feeds YAML text to YamlDecoder and compares the decoded values or error messages with exact
 * expectations. Most checks are table rows passed to one of three helpers: decode takes the first
 * document, decodeError reads on until a document fails, and scalarOf wraps a fragment as the
 * value of key "v". Tests about document boundaries, lasting errors and the reach of anchors call
 * next() themselves, because the helpers hide that sequence. Several hostile and large inputs also
 * have a limit on processor time, so a right answer reached through runaway work still fails.
 */
#include "base/yaml_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "base/exhausted_memory_test_support.h"
#include "base/sanitizer.h"
#include "base/time_test_support.h"

namespace vorn::base {
namespace {

// Documents after the first are not read, so an error there goes unseen. The decoder is destroyed
// on return, and callers such as scalarOf pass temporary text, so the returned value has to stand
// on its own without either.
Result<std::optional<Value>> firstDocument(std::string_view text) {
  YamlDecoder d(text);
  return d.next();
}

// The decoded document, or a failed expectation.
Value decode(std::string_view text) {
  auto r = firstDocument(text);
  // The streamed part is evaluated only when the expectation fails, so error() is not called on a
  // successful result.
  EXPECT_TRUE(r.ok()) << text << " -> " << r.error().message();
  // At end of input the result is ok but holds no value. That gives Null with no failed
  // expectation, so a test that must tell "no document" from "null document" calls next()
  // directly.
  if (!r.ok() || !r->has_value()) return Value();
  // The first dereference opens the Result, the second the optional; the move avoids copying a
  // large tree.
  return std::move(**r);
}

// Good documents are skipped until one fails, so the error may lie in any document. "no error"
// equals none of the expected messages, so input that wrongly decodes shows up as a mismatch.
std::string decodeError(std::string_view text) {
  YamlDecoder d(text);
  while (true) {
    auto r = d.next();
    if (!r.ok()) return r.error().message();
    if (!r->has_value()) return "no error";
  }
}

// The value under key "v" of a one-entry document.
Value scalarOf(const std::string& written) {
  // The fragment starts right after "v: ", so a block scalar must bring its own line break and
  // indentation: "|\n  42" becomes "v: |\n  42\n". An empty fragment leaves the key without a
  // value.
  Value doc = decode("v: " + written + "\n");
  if (!doc.isMap() || doc.asMap().find("v") == nullptr) {
    ADD_FAILURE() << written << " did not decode to a mapping";
    return Value();
  }
  // Returned as a copy, since the mapping that owns the value is local to this function.
  return *doc.asMap().find("v");
}

// Processor time, not wall time: parallel tests and other work on a shared machine slow the
// wall clock without the decoder doing any more work.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The start must be an earlier cpuSeconds() reading from this process; a wall-clock time would not
// be comparable.
double elapsedSeconds(double start) { return cpuSeconds() - start; }

// The rows pin both resolution and text. The timestamp has two spaces, a one-digit hour and a
// space before Z, yet must equal 09:30:00 UTC. The literal block "|" keeps its final line break,
// giving "42\n", while ">-" strips it, giving "null" as text.
TEST(YamlScalarTest, OnlyPlainScalarsAreResolved) {
  struct Case {
    std::string written;
    Value want;
  } cases[] = {
      {"", Value()},
      {"42", Value(42)},
      {"-.inf", Value(-std::numeric_limits<double>::infinity())},
      {"2024-01-15  9:30:00 Z", Value(inUTC(dateTime(2024, 1, 15, 9, 30, 0)))},
      {"hello world", Value("hello world")},
      // quoted and block scalars are always text
      {"'42'", Value("42")},
      {"\"true\"", Value("true")},
      {"'~'", Value("~")},
      {"''", Value("")},
      {"\"2024-01-15\"", Value("2024-01-15")},
      {"'.inf'", Value(".inf")},
      {"|\n  42", Value("42\n")},
      {">-\n  null", Value("null")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scalarOf(c.written), c.want) << c.written << " -> " << defaultText(scalarOf(c.written));
  }
}

// An explicit tag overrides what the writing alone would give: quoted "12" becomes a number under
// !!int, plain 42 stays text under !!str, and !!str with nothing after it is empty text, not Null.
// A lone "!" also forces text.
TEST(YamlScalarTest, ExplicitTags) {
  struct Case {
    std::string written;
    Value want;
  } cases[] = {
      {"!!str 42", Value("42")},
      {"!!str", Value("")},
      {"!!str true", Value("true")},
      {"! 12", Value("12")},
      {"!!int \"12\"", Value(12)},
      {"!!int 0x10", Value(16)},
      {"!!float 1", Value(1.0)},
      {"!!float '2.5'", Value(2.5)},
      {"!!bool 'true'", Value(true)},
      {"!!null ~", Value()},
      {"!!null ''", Value()},
      {"!!timestamp \"2024-01-15\"", Value(dateOnly(2024, 1, 15))},
      {"!!seq [1]", Value(List{Value(1)})},
      {"!<tag:yaml.org,2002:str> 7", Value("7")},
  };
  for (const auto& c : cases) EXPECT_EQ(scalarOf(c.written), c.want) << c.written;

  Value m = scalarOf("!!map {a: 1}");
  ASSERT_TRUE(m.isMap());
  EXPECT_EQ(*m.asMap().find("a"), Value(1));

  // The message names the kind the value has without the tag, then the kind asked for. So 1.5 is
  // reported as !!float, while yes and the impossible date 2024-02-30 are reported as !!str
  // because they resolve to plain text. Collections are named without their content, and an
  // unknown tag is refused on a scalar and a list alike.
  struct Bad {
    std::string doc;
    std::string want;
  } bad[] = {
      {"v: !!int abc", "yaml: line 1: cannot decode !!str `abc` as a !!int"},
      {"v: !!int 1.5", "yaml: line 1: cannot decode !!float `1.5` as a !!int"},
      {"v: !!bool yes", "yaml: line 1: cannot decode !!str `yes` as a !!bool"},
      {"v: !!null 0", "yaml: line 1: cannot decode !!int `0` as a !!null"},
      {"v: !!timestamp 2024-02-30", "yaml: line 1: cannot decode !!str `2024-02-30` as a !!timestamp"},
      {"a: 1\nv: !!map [1]", "yaml: line 2: cannot decode !!seq as a !!map"},
      {"v: !!str {a: 1}", "yaml: line 1: cannot decode !!map as a !!str"},
      {"v: !!seq x", "yaml: line 1: cannot decode !!str `x` as a !!seq"},
      {"v: !foo x", "yaml: line 1: unsupported tag !foo"},
      {"v: !!binary aGk=", "yaml: line 1: unsupported tag !!binary"},
      {"v: !foo [1]", "yaml: line 1: unsupported tag !foo"},
  };
  for (const auto& b : bad) EXPECT_EQ(decodeError(b.doc), b.want) << b.doc;
}

// A mapping whose keys are all text becomes a Mapping; one key of another kind turns the whole of
// it into an AnyMap. The quoted '1' counts as text, and "<<" is kept as an ordinary key, with no
// merging.
TEST(YamlMappingTest, TextKeysGiveMappingOtherwiseAnyMap) {
  Value doc = decode("Name: a\n'1': b\n<<: c\n\"\": d\nnested:\n  Zone: x\n");
  ASSERT_TRUE(doc.isMap());
  const Mapping& m = doc.asMap();
  std::vector<std::string> keys;
  for (const auto& e : m.entries()) keys.push_back(e.first);
  // Entries keep the order in which they were written.
  EXPECT_EQ(keys, (std::vector<std::string>{"Name", "1", "<<", "", "nested"}));
  ASSERT_TRUE(m.find("nested")->isMap());
  EXPECT_EQ(*m.find("nested")->asMap().find("Zone"), Value("x"));

  // The text key b comes before the first non-text key, so this also checks that entries already
  // read survive the change to an AnyMap, in order.
  Value any = decode("v:\n  b: 1\n  2: two\n  true: yes\n  ~: nothing\n  1.5: f\n  2024-01-15: d\n");
  const Value& v = *any.asMap().find("v");
  ASSERT_TRUE(v.isAnyMap());
  const AnyMap& am = v.asAnyMap();
  // An assertion that ends the test here keeps the indexing below within bounds.
  ASSERT_EQ(am.size(), 6u);
  EXPECT_EQ(am[0].first, Value("b"));
  EXPECT_EQ(am[1].first, Value(2));
  EXPECT_EQ(am[1].second, Value("two"));
  EXPECT_EQ(am[2].first, Value(true));
  EXPECT_EQ(am[3].first, Value());
  EXPECT_EQ(am[4].first, Value(1.5));
  EXPECT_EQ(am[5].first, Value(dateOnly(2024, 1, 15)));

  // The top level follows the same rule.
  EXPECT_TRUE(decode("1: a\n").isAnyMap());

  // A collection cannot be a key. The message gives the key's kind rather than its content, and
  // the line is the one where the key stands.
  EXPECT_EQ(decodeError("? [a]\n: b\n"), "yaml: line 1: invalid map key: []interface {}");
  EXPECT_EQ(decodeError("a: 1\n? {k: v}\n: b\n"), "yaml: line 2: invalid map key: map[string]interface {}");
}

// Keys are compared after decoding, not as written: 0x1 repeats 1, null repeats ~, and two quoting
// styles of the same text collide. The case with key 3 repeats b across the change from Mapping to
// AnyMap. The error leads with the line of the repeat and ends with the line of the first use.
TEST(YamlMappingTest, DuplicateKeysNameBothLines) {
  struct Case {
    std::string doc;
    std::string want;
  } cases[] = {
      {"name: a\nzone: b\nintent: c\nname: d\n", "yaml: line 4: mapping key \"name\" already defined at line 1"},
      {"top:\n  x: 1\n  y: 2\n\n  x: 3\n", "yaml: line 5: mapping key \"x\" already defined at line 2"},
      {"list:\n  - a: 1\n    a: 2\n", "yaml: line 3: mapping key \"a\" already defined at line 2"},
      {"{k: 1, j: 2, k: 3}", "yaml: line 1: mapping key \"k\" already defined at line 1"},
      {"1: a\ns: b\n0x1: c\n", "yaml: line 3: mapping key \"1\" already defined at line 1"},
      {"a: 1\nb: 2\n3: x\nb: 4\n", "yaml: line 4: mapping key \"b\" already defined at line 2"},
      {"~: a\nnull: b\n", "yaml: line 2: mapping key \"<nil>\" already defined at line 1"},
      {"\"say \\\"hi\\\"\": 1\n'say \"hi\"': 2\n", "yaml: line 2: mapping key \"say \\\"hi\\\"\" already defined at line 1"},
      // Keys alike in length and end bytes, then a key repeated among more keys than a linear
      // search serves.
      {"aXb: 1\naYb: 2\naXb: 3\n", "yaml: line 3: mapping key \"aXb\" already defined at line 1"},
      {"k0: 0\nk1: 1\nk2: 2\nk3: 3\nk4: 4\nk5: 5\nk6: 6\nk7: 7\nk8: 8\nk9: 9\nk3: x\n",
       "yaml: line 11: mapping key \"k3\" already defined at line 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeError(c.doc), c.want) << c.doc;

  // Equal text but different kinds is not a duplicate.
  Value v = decode("1: int\n'1': text\n");
  ASSERT_TRUE(v.isAnyMap());
  EXPECT_EQ(v.asAnyMap().size(), 2u);
}

// Empty input and input holding only comments contain no document, whereas a bare "---" or "~" is
// one document whose value is Null. Callers rely on this difference to know when to stop.
TEST(YamlDocumentTest, Sequence) {
  {
    YamlDecoder d("");
    auto r = d.next();
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->has_value());
    // Reaching the end is repeatable: a further call reports the end again and not an error.
    auto again = d.next();
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->has_value());
  }
  {
    YamlDecoder d("# only a comment\n\n   \n");
    auto r = d.next();
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->has_value());
  }
  // In the last input "---" opens a document although only a comment follows, and "..." closes it
  // without starting another.
  for (const char* nullDoc : {"---\n", "~\n", "null", "--- # nothing\n...\n"}) {
    YamlDecoder d(nullDoc);
    auto r = d.next();
    ASSERT_TRUE(r.ok()) << nullDoc;
    ASSERT_TRUE(r->has_value()) << nullDoc;
    EXPECT_TRUE((*r)->isNull()) << nullDoc;
    auto end = d.next();
    ASSERT_TRUE(end.ok());
    EXPECT_FALSE(end->has_value()) << nullDoc;
  }
  {
    // The final "---" has nothing after it but still opens a third document, which is Null; only
    // the fourth call reports the end.
    YamlDecoder d("a: 1\n---\nb: 2\n---\n");
    auto first = d.next();
    ASSERT_TRUE(first.ok() && first->has_value());
    EXPECT_EQ(*(*first)->asMap().find("a"), Value(1));
    auto second = d.next();
    ASSERT_TRUE(second.ok() && second->has_value());
    EXPECT_EQ(*(*second)->asMap().find("b"), Value(2));
    auto third = d.next();
    ASSERT_TRUE(third.ok() && third->has_value());
    EXPECT_TRUE((*third)->isNull());
    auto end = d.next();
    ASSERT_TRUE(end.ok());
    EXPECT_FALSE(end->has_value());
  }
  {
    // An error in the second document leaves the first intact and then sticks.
    YamlDecoder d("a: 1\n---\nb: [1\n");
    auto first = d.next();
    ASSERT_TRUE(first.ok() && first->has_value());
    auto second = d.next();
    ASSERT_FALSE(second.ok());
    auto third = d.next();
    ASSERT_FALSE(third.ok());
    EXPECT_EQ(third.error().message(), second.error().message());
  }
  // With no keys at all there is no non-text key, so an empty mapping is a Mapping and not an
  // AnyMap.
  EXPECT_TRUE(decode("{}").isMap());
  EXPECT_TRUE(decode("[]").isList());
  EXPECT_EQ(decode("just text"), Value("just text"));
}

TEST(YamlSyntaxTest, ErrorsNameTheLine) {
  // Byte 0xff can never begin a UTF-8 sequence, and 0xc3 needs a continuation byte, which 0x28 is
  // not. The document with a zero byte is built with an explicit length of 12, because the
  // constructor would otherwise stop at that byte and drop the rest.
  struct Case {
    std::string doc;
    std::string want;
  } cases[] = {
      {"a: 1\n b: 2\n", "yaml: line 2: mapping values are not allowed in this context"},
      {"a: 1\nb: [1, 2\nc: 3\n", "yaml: line 3: did not find expected ',' or ']'"},
      {"a:\n  - 1\n  b: 2\n", "yaml: line 3: did not find expected '-' indicator"},
      {"a: 'open\n", "yaml: line 2: found unexpected end of stream"},
      {"a: 1\nb: \xff\n", "yaml: line 2: invalid leading UTF-8 octet"},
      {"a: 1\nb: \xc3\x28\n", "yaml: line 2: invalid trailing UTF-8 octet"},
      {std::string("a: 1\nb: x\0y\n", 12), "yaml: line 2: control characters are not allowed"},
      {"a: *nope\n", "yaml: line 1: unknown anchor 'nope' referenced"},
      {"a: &x [1, *x]\n", "yaml: line 1: anchor 'x' value contains itself"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeError(c.doc), c.want) << c.doc;
}

TEST(YamlAliasTest, AnchorsAndAliases) {
  // Anchors sit here on collections, scalars and keys, and are used as values, as keys and inside
  // other collections. The space in "*s :" keeps the colon out of the alias name. The name s is
  // anchored twice, and an alias takes the latest anchor before it: "text" first, "other" after
  // the redefinition.
  Value doc = decode(
      "base: &b\n"
      "  x: 1\n"
      "  deep:\n"
      "    - &inner {k: v}\n"
      "    - &s text\n"
      "use: *b\n"
      "inner: *inner\n"
      "s: *s\n"
      "&key named: *key\n"
      "*s : keyed by alias\n"
      "mixed:\n"
      "  &k2 a: 1\n"
      "  7: &seven seven\n"
      "  after: [*k2, *seven, *key]\n"
      "list: &l [a, &n 2, [*n]]\n"
      "again: [*l, *n]\n"
      "redefined: &s other\n"
      "latest: *s\n");
  ASSERT_TRUE(doc.isMap());
  const Mapping& m = doc.asMap();
  EXPECT_EQ(*m.find("use"), *m.find("base"));
  EXPECT_EQ(*m.find("inner"), m.find("base")->asMap().find("deep")->asList()[0]);
  EXPECT_EQ(*m.find("s"), Value("text"));
  EXPECT_EQ(*m.find("named"), Value("named"));
  EXPECT_EQ(*m.find("text"), Value("keyed by alias"));
  // The alias *n is used while the list anchored as l is still open. That is allowed because n
  // itself is complete; only an alias to the unfinished list would be an error.
  EXPECT_EQ(*m.find("list"), Value(List{Value("a"), Value(2), Value(List{Value(2)})}));
  EXPECT_EQ(*m.find("again"), Value(List{*m.find("list"), Value(2)}));
  EXPECT_EQ(*m.find("latest"), Value("other"));
  const Value& mixed = *m.find("mixed");
  ASSERT_TRUE(mixed.isAnyMap());
  // An anchor on a key stands for the key, not its value, so *k2 gives "a" and *key gives "named".
  EXPECT_EQ(mixed.asAnyMap()[2].second, Value(List{Value("a"), Value("seven"), Value("named")}));

  // Anchors do not reach into the next document.
  YamlDecoder d("a: &x 1\n---\nb: *x\n");
  ASSERT_TRUE(d.next().ok());
  auto second = d.next();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message(), "yaml: line 3: unknown anchor 'x' referenced");
}

TEST(YamlAliasTest, FirstAnchorDeepInsideCollectionsAlreadyOpen) {
  // The collections open when a document's first anchor comes, and those closed before it, hold
  // the anchored values as any other: aliases find them after their holders have closed.
  struct Case {
    std::string_view yaml;
    std::string_view key;
    Value want;
  };
  // In the first case v is "deep" and w is {z: 1}, so [*v, [*w]] must decode to ["deep", [{z:
  // 1}]].
  const Value deepList(List{Value("deep"), Value(List{Value(Mapping::fromDistinct({{"z", Value(1)}}))})});
  // The second case puts its first anchor in the second document, after one that has none.
  const Case cases[] = {
      {"before: {a: [1, 2]}\n"
       "outer:\n"
       "  mid:\n"
       "    - x\n"
       "    - {k: &v deep}\n"
       "    - [&w {z: 1}]\n"
       "after: [*v, [*w]]\n",
       "after", deepList},
      {"a: {b: 1}\n---\nc: [[&x 1]]\nd: *x\n", "d", Value(1)},
  };
  for (const Case& c : cases) {
    YamlDecoder d(c.yaml);
    Value doc;
    while (true) {
      auto r = d.next();
      ASSERT_TRUE(r.ok()) << c.yaml << " -> " << r.error().message();
      if (!r->has_value()) break;
      // Each document replaces the one before, so the checks below see the last: in the second
      // case, the one with the alias.
      doc = std::move(**r);
    }
    ASSERT_TRUE(doc.isMap()) << c.yaml;
    ASSERT_NE(doc.asMap().find(c.key), nullptr) << c.yaml;
    EXPECT_EQ(*doc.asMap().find(c.key), c.want) << c.yaml;
  }
}

// The first list has 9 strings and each of the nine later lists holds nine aliases to the one
// before, so full expansion would give 9^10, about 3.5 billion strings, from a very small input.
// The budget has to stop the work while it expands, not after the tree is built.
TEST(YamlHostileTest, AliasBombFailsFast) {
  std::string bomb = "a: &a [\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\"]\n";
  for (char c = 'b'; c <= 'j'; ++c) {
    bomb += std::string(1, c) + ": &" + c + " [";
    // Subtracting from a char gives an int, so the cast is needed to append a letter; for c = 'b'
    // the list reads *a,*a and so on.
    for (int i = 0; i < 9; ++i) bomb += std::string(i ? "," : "") + "*" + static_cast<char>(c - 1);
    bomb += "]\n";
  }
  const double start = cpuSeconds();
  EXPECT_EQ(decodeError(bomb), "yaml: document is too large after expanding aliases");
  EXPECT_LT(elapsedSeconds(start), 1.0);

  // Modest reuse of a large anchored value is fine.
  std::string reuse = "base: &b [";
  // Five aliases to 1000 numbers copy about 5000 values, which must fit in the budget.
  for (int i = 0; i < 1000; ++i) reuse += std::string(i ? "," : "") + std::to_string(i);
  reuse += "]\nuses: [*b, *b, *b, *b, *b]\n";
  Value v = decode(reuse);
  EXPECT_EQ(v.asMap().find("uses")->asList().size(), 5u);
}

// The 3,000 aliases here copy fewer values than the 5,000 or so accepted in the test above, so a
// budget that counted only nodes would let this through; the size of the text has to count as
// well.
TEST(YamlHostileTest, AliasesOfHugeTextFailFast) {
  // Few nodes, but each alias would copy 100 KB of text: 3,000 of them is 300 MB.
  std::string doc = "big: &t " + std::string(100 * 1024, 'x') + "\nuses: [";
  for (int i = 0; i < 3000; ++i) doc += std::string(i ? "," : "") + "*t";
  doc += "]\n";
  const double start = cpuSeconds();
  EXPECT_EQ(decodeError(doc), "yaml: document is too large after expanding aliases");
  EXPECT_LT(elapsedSeconds(start), 1.0);

  // A handful of copies of a large anchored text is an ordinary document.
  std::string few = "big: &t " + std::string(100 * 1024, 'x') + "\nuses: [*t, *t, *t]\n";
  EXPECT_EQ(decode(few).asMap().find("uses")->asList().size(), 3u);
}

TEST(YamlHostileTest, NoMemoryForTheParserIsAnError) {
  // The sanitizer's allocator does not fail an allocation under a limit; it stops the process.
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer stops at a failed allocation";
  // In a child whose address space is full but for one small block, room for the decoder and
  // not for the parser's buffers. A decoder that waited for an event forever is ended by the alarm.
  auto child = [] {
    // The alarm signal kills the child after ten seconds, and death by signal does not match the
    // expected exit code 0.
    alarm(10);
    // Exit code 2 means the memory could not be filled, 1 a wrong result and 0 the expected error.
    // _Exit leaves without running destructors or exit handlers, which might need memory that is
    // no longer there.
    if (!exhaustMemoryBut(4096, 1)) std::_Exit(2);
    YamlDecoder decoder("a: 1\n");
    auto got = decoder.next();
    std::_Exit(!got.ok() && got.error().message() == "yaml: out of memory" ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// The three inputs nest flow lists, block lists and flow mappings 100,000 deep on one line. The
// first and last never close their brackets, so the depth error has to come before the parser
// finds the input unfinished.
TEST(YamlHostileTest, DeepNestingFailsFast) {
  struct Case {
    std::string doc;
    std::string want;
  } cases[] = {
      {std::string(100000, '['), "yaml: line 1: exceeded max depth of 1000"},
      {[] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "- ";
         return s + "x\n";
       }(),
       "yaml: line 1: exceeded max depth of 1000"},
      {[] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "{a: ";
         return s;
       }(),
       "yaml: line 1: exceeded max depth of 1000"},
  };
  for (const auto& c : cases) {
    const double start = cpuSeconds();
    EXPECT_EQ(decodeError(c.doc), c.want);
    EXPECT_LT(elapsedSeconds(start), 1.0);
  }

  // Exactly at the limit decodes.
  Value v = decode(std::string(1000, '[') + std::string(1000, ']'));
  int depth = 0;
  // Follows the first element of each list inwards. The innermost list is empty: it is counted,
  // then the break ends the loop before the step could produce a null pointer for the condition to
  // read.
  for (const Value* p = &v; p->isList(); p = p->asList().empty() ? nullptr : &p->asList()[0]) {
    ++depth;
    if (p->asList().empty()) break;
  }
  EXPECT_EQ(depth, 1000);
  EXPECT_EQ(decodeError(std::string(1001, '[') + std::string(1001, ']')), "yaml: line 1: exceeded max depth of 1000");

  // An alias cannot carry a deep value past the limit either.
  std::string viaAlias = "a: &deep " + std::string(600, '[') + std::string(600, ']') + "\nb: " +
                         std::string(500, '[') + "*deep" + std::string(500, ']') + "\n";
  // Neither part is too deep alone, but an alias to a value 600 deep inside 500 open lists comes
  // to 1100. The depth of the anchored value must therefore be added where the alias stands, which
  // is also the line reported.
  EXPECT_EQ(decodeError(viaAlias), "yaml: line 2: exceeded max depth of 1000");
}

TEST(YamlPerformanceTest, LargeInputs) {
  // The bound catches work that grows faster than the input (a rescan per key or per byte would
  // take minutes at this size), not a slow machine: the benchmark measures speed. Smaller in
  // unoptimised and sanitised builds.
#ifdef NDEBUG
  const size_t scale = 1;
#else
  // Divides the document sizes below, for example 5 MiB to 1.25 MiB; the time limits stay the
  // same.
  const size_t scale = 4;
#endif
  {
    std::string big((5u << 20) / scale, 'x');
    const double start = cpuSeconds();
    Value plain = decode("v: " + big + "\n");
    Value quoted = decode("v: \"" + big + "\"\n");
    // Read before the checks, so it covers just the two decodes. The size checks then show that no
    // text was lost.
    const double seconds = elapsedSeconds(start);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(plain.asMap().find("v")->asString().size(), big.size());
    EXPECT_EQ(quoted.asMap().find("v")->asString().size(), big.size());
  }
  {
    std::string digits(1u << 20, '7');
    EXPECT_TRUE(scalarOf(digits).isString());  // too large for any number
    // Just as long, but its value is about 77,778, so it must become a float; length alone does
    // not turn a number into text.
    EXPECT_TRUE(scalarOf("0." + digits + "e5").isFloat());
  }
  {
    std::string doc;
    // Reserves a little more than the 10 MiB at which the second loop stops, so the text is built
    // without repeated reallocation.
    doc.reserve((11u << 20) / scale);
    doc += "metadata:\n";
    int i = 0;
    for (; doc.size() < (6u << 20) / scale; ++i) {
      doc += "  key" + std::to_string(i) + ": value number " + std::to_string(i) + "\n";
    }
    // Must be saved here, because the next loop goes on counting with i. The keys are numbered 0
    // to keys - 1.
    const int keys = i;
    doc += "workloads:\n";
    for (; doc.size() < (10u << 20) / scale; ++i) {
      doc += "  - name: w" + std::to_string(i) + "\n    ports: [80, 443]\n    enabled: true\n";
    }
    // The clock starts once the text is built, so only decoding is measured.
    const double start = cpuSeconds();
    Value v = decode(doc);
    const double seconds = elapsedSeconds(start);
    EXPECT_LT(seconds, 10.0);
    ASSERT_TRUE(v.isMap());
    EXPECT_EQ(v.asMap().find("metadata")->asMap().size(), static_cast<size_t>(keys));
    // Looking up the last key shows that the lookup still works at the far end of a very large
    // mapping.
    EXPECT_NE(v.asMap().find("metadata")->asMap().find("key" + std::to_string(keys - 1)), nullptr);
  }
}

}  // namespace
}  // namespace vorn::base
