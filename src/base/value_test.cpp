/*
 * Checks the value model through its public calls: the text and names given to each kind of value,
 * the bookkeeping of text-keyed mappings, and deep equality. The formatting tests are tables that
 * pair a value with its exact expected text, so a new case needs only a new row. The mapping tests
 * build a mapping key by key or from ready entries, then read it back through lookup, document
 * order and the key-order walk, at sizes on both sides of the switch from linear search to hashed
 * index. Copies are changed after they are made, to show that source and copy share no state.
 */
#include "base/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/time_test_support.h"

namespace vorn::base {
namespace {

// Builds through `set`, so document order is the order of the braces, and a repeated key would
// replace the earlier value in place rather than add an entry.
Mapping mappingOf(std::initializer_list<std::pair<const char*, Value>> entries) {
  Mapping m;
  for (const auto& [k, v] : entries) m.set(k, v);
  return m;
}

TEST(DefaultTextTest, Table) {
  const Time utc = inUTC(dateTime(2024, 1, 15, 10, 0, 0, 500000000));
  // Added in mixed order so that the expected text can only come from sorting: numbers compare by
  // value across integer, unsigned and float, giving -3, 1.5, 2, 10, 18446744073709551615, and the
  // other keys follow by their text, "b" before "true".
  AnyMap anyKeys;
  anyKeys.emplace_back(Value("b"), Value(1));
  anyKeys.emplace_back(Value(10), Value("ten"));
  anyKeys.emplace_back(Value(true), Value("yes"));
  anyKeys.emplace_back(Value(1.5), Value("x"));
  anyKeys.emplace_back(Value(2), Value("two"));
  // 2^64 - 1 does not fit a signed 64-bit integer, so it has to be wrapped in Uint; as a key it
  // must still sort among the numbers, after 10.
  anyKeys.emplace_back(Value(Uint{18446744073709551615u}), Value());
  anyKeys.emplace_back(Value(-3), Value());

  // Offsets are given in seconds east of UTC: 3600 prints as +0100, and -19800 is 5 hours 30
  // minutes west, so -0530. The offset is printed twice because it also stands where a zone name
  // would, while a zero offset reads as UTC.
  struct Case {
    const char* name;
    Value value;
    std::string want;
  } cases[] = {
      {"text", Value("a b"), "a b"},
      {"empty text", Value(""), ""},
      {"int", Value(-42), "-42"},
      {"int min", Value(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {"uint", Value(Uint{18446744073709551615u}), "18446744073709551615"},
      {"float whole", Value(2.0), "2"},
      {"float half", Value(0.5), "0.5"},
      {"float million", Value(1000000.0), "1e+06"},
      {"float below million", Value(123456.0), "123456"},
      {"float 1e-4", Value(0.0001), "0.0001"},
      {"float 1e-5", Value(0.00001), "1e-05"},
      {"float 1.5e-5", Value(0.000015), "1.5e-05"},
      {"float 1e21", Value(1e21), "1e+21"},
      {"float nan", Value(std::nan("")), "NaN"},
      {"float +inf", Value(std::numeric_limits<double>::infinity()), "+Inf"},
      {"float -inf", Value(-std::numeric_limits<double>::infinity()), "-Inf"},
      {"true", Value(true), "true"},
      {"false", Value(false), "false"},
      {"null", Value(), "<nil>"},
      {"list", Value(List{Value("a"), Value("b")}), "[a b]"},
      {"list mixed", Value(List{Value("a"), Value(3), Value(), Value(List{Value(1.0)})}), "[a 3 <nil> [1]]"},
      {"empty list", Value(List{}), "[]"},
      {"mapping in byte order", Value(mappingOf({{"b", Value(1)}, {"B", Value(2)}, {"a", Value("x")}})),
       "map[B:2 a:x b:1]"},
      {"nested mapping", Value(mappingOf({{"k", Value(mappingOf({{"z", Value()}, {"y", Value(List{})}}))}})),
       "map[k:map[y:[] z:<nil>]]"},
      {"empty mapping", Value(Mapping{}), "map[]"},
      {"text map", Value(StringMap{{"b", "2"}, {"a", "1"}}), "map[a:1 b:2]"},
      {"any-key map: numbers ascending, then by text", Value(anyKeys),
       "map[-3:<nil> 1.5:x 2:two 10:ten 18446744073709551615:<nil> b:1 true:yes]"},
      {"date", Value(dateOnly(2024, 1, 15)), "2024-01-15 00:00:00 +0000 UTC"},
      {"date-time without zone", Value(dateTime(2024, 1, 2, 3, 4, 5)), "2024-01-02 03:04:05 +0000 UTC"},
      {"date-time Z with fraction", Value(utc), "2024-01-15 10:00:00.5 +0000 UTC"},
      {"microsecond", Value(dateTime(2024, 1, 15, 0, 0, 0, 1000)), "2024-01-15 00:00:00.000001 +0000 UTC"},
      {"offset", Value(withOffset(dateTime(2024, 1, 15, 10, 0, 0), 3600)), "2024-01-15 10:00:00 +0100 +0100"},
      {"negative offset", Value(withOffset(dateTime(2024, 1, 15, 10, 0, 0), -19800)),
       "2024-01-15 10:00:00 -0530 -0530"},
      {"zero offset", Value(withOffset(dateTime(2024, 1, 15, 10, 0, 0), 0)), "2024-01-15 10:00:00 +0000 UTC"},
      {"early year", Value(dateOnly(7, 3, 9)), "0007-03-09 00:00:00 +0000 UTC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(defaultText(c.value), c.want) << c.name;
    // Starting from a non-empty string shows that the appending form keeps what the buffer already
    // holds.
    std::string appended = "x";
    appendDefaultText(appended, c.value);
    EXPECT_EQ(appended, "x" + c.want) << c.name;
  }
}

// Text loses its white space at both ends without being copied first; other values are
// trimmed after they are written, which only a list or mapping of padded text can show.
TEST(TrimmedDefaultText, TrimsTheDefaultText) {
  struct Case {
    Value value;
    std::string want;
  };
  // The byte escapes are UTF-8 for U+00A0 and U+2003, so trimming has to recognise whole Unicode
  // spaces and not just ASCII bytes. In the list cases the brackets are the outermost characters,
  // so padding inside them stays: two one-space items and their separator give three spaces.
  const Case cases[] = {
      {Value("  padded\t\n"), "padded"},
      {Value("\xC2\xA0no-break spaces\xE2\x80\x83"), "no-break spaces"},
      {Value(" inner  space "), "inner  space"},
      {Value("   "), ""},
      {Value(""), ""},
      {Value(7), "7"},
      {Value(), "<nil>"},
      {Value(List{Value(" a"), Value("b ")}), "[ a b ]"},
      {Value(List{Value(" "), Value(" ")}), "[   ]"},
  };
  for (const Case& c : cases) {
    // The untrimmed text is printed on failure, since the cases have no names.
    EXPECT_EQ(trimmedDefaultText(c.value), c.want) << defaultText(c.value);
  }
}

// A fraction loses its trailing zeros, so 120000000 nanoseconds reads ".12" and 500000000 reads
// ".5". A time with no zone and one with a zero offset both end in "Z"; other offsets are written
// as hours and minutes.
TEST(Rfc3339Test, Table) {
  const Time z = inUTC(dateTime(2024, 1, 15, 10, 0, 0, 500000000));
  struct Case {
    Time t;
    std::string want;
  } cases[] = {
      {dateOnly(2024, 1, 15), "2024-01-15T00:00:00Z"},
      {dateTime(2024, 1, 15, 10, 0, 0), "2024-01-15T10:00:00Z"},
      {z, "2024-01-15T10:00:00.5Z"},
      {dateTime(2024, 1, 15, 10, 0, 0, 123456789), "2024-01-15T10:00:00.123456789Z"},
      {dateTime(2024, 1, 15, 10, 0, 0, 120000000), "2024-01-15T10:00:00.12Z"},
      {withOffset(dateTime(2024, 1, 15, 10, 0, 0), 3600), "2024-01-15T10:00:00+01:00"},
      {withOffset(dateTime(2024, 1, 15, 10, 0, 0), -(5 * 3600 + 30 * 60)), "2024-01-15T10:00:00-05:30"},
      {withOffset(dateTime(2024, 1, 15, 10, 0, 0), 0), "2024-01-15T10:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(rfc3339(c.t), c.want);
}

// The names are spelled as Go spells its types. They appear in messages, so a change here changes
// what users read.
TEST(KindNameTest, FixedNames) {
  EXPECT_EQ(kindName(Value()), "<nil>");
  EXPECT_EQ(kindName(Value(true)), "bool");
  EXPECT_EQ(kindName(Value(1)), "int");
  EXPECT_EQ(kindName(Value(Uint{1})), "uint64");
  EXPECT_EQ(kindName(Value(1.0)), "float64");
  // The literal needs the `const char*` constructor: without it, overload resolution would prefer
  // the built-in pointer-to-bool conversion, and the value would be a bool.
  EXPECT_EQ(kindName(Value("x")), "string");
  EXPECT_EQ(kindName(Value(dateOnly(2024, 1, 1))), "time.Time");
  EXPECT_EQ(kindName(Value(List{})), "[]interface {}");
  EXPECT_EQ(kindName(Value(Mapping{})), "map[string]interface {}");
  EXPECT_EQ(kindName(Value(StringMap{})), "map[string]string");
  EXPECT_EQ(kindName(Value(AnyMap{})), "map[interface {}]interface {}");
}

TEST(MappingTest, SetInsertEraseKeepDocumentOrder) {
  Mapping m;
  EXPECT_TRUE(m.set("zone", Value("a")));
  EXPECT_TRUE(m.set("intent", Value("b")));
  EXPECT_TRUE(m.insertIfAbsent("role", Value("c")));
  EXPECT_FALSE(m.insertIfAbsent("zone", Value("ignored")));
  EXPECT_FALSE(m.set("zone", Value("replaced")));  // keeps its place
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m.entries()[0].first, "zone");
  EXPECT_EQ(m.entries()[0].second, Value("replaced"));
  EXPECT_EQ(m.entries()[2].first, "role");
  ASSERT_NE(m.find("intent"), nullptr);
  EXPECT_EQ(*m.find("intent"), Value("b"));
  EXPECT_EQ(m.find("Intent"), nullptr);
  EXPECT_EQ(m.find(""), nullptr);

  // Erasing closes the gap, so later entries move down one position: "intent" goes from 1 to 0,
  // and "role" must still be found after its move.
  EXPECT_TRUE(m.erase("zone"));
  EXPECT_FALSE(m.erase("zone"));
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m.entries()[0].first, "intent");
  EXPECT_EQ(m.find("zone"), nullptr);
  EXPECT_NE(m.find("role"), nullptr);

  // The pointer leads to the stored value itself, so writing through it changes the mapping.
  // Entries live in a vector, so such a pointer must not be kept across an insert or erase.
  Value* v = m.find("role");
  *v = Value(7);
  EXPECT_EQ(*m.find("role"), Value(7));
}

TEST(MappingTest, LargeMappingStaysConsistent) {
  // Past the linear-search size, through several table growths and erasures.
  Mapping m;
  const int n = 2000;
  // Inserting from 1999 down to 0 makes document order the reverse of numeric order, so a mix-up
  // between the two would show.
  for (int i = n - 1; i >= 0; --i) ASSERT_TRUE(m.set("key" + std::to_string(i), Value(i)));
  // Removes the even numbers, half the keys, which shifts the position of nearly every survivor;
  // lookups below fail if any recorded position is stale.
  for (int i = 0; i < n; i += 2) ASSERT_TRUE(m.erase("key" + std::to_string(i)));
  ASSERT_EQ(m.size(), static_cast<size_t>(n / 2));
  for (int i = 0; i < n; ++i) {
    const Value* v = m.find("key" + std::to_string(i));
    if (i % 2 == 0) {
      EXPECT_EQ(v, nullptr) << i;
    } else {
      ASSERT_NE(v, nullptr) << i;
      EXPECT_EQ(*v, Value(i));
    }
  }
  // key1999 went in first and is odd, so it survives the erasures at the front.
  EXPECT_EQ(m.entries().front().first, "key1999");
  // The copy must have an index of its own: the insert into it must neither lose old keys nor
  // become visible in `m`.
  Mapping copy = m;
  EXPECT_TRUE(copy.set("extra", Value()));
  EXPECT_NE(copy.find("key1"), nullptr);
  EXPECT_EQ(m.find("extra"), nullptr);
}

TEST(MappingTest, AdoptedEntriesAndCopiesFindEveryKey) {
  // Small (linear search) and large (hashed) mappings built from distinct entries, then
  // copied and assigned: every copy finds every key and stays independent of its source.
  for (int n : {3, 9, 500}) {
    std::vector<Mapping::Entry> entries;
    for (int i = 0; i < n; ++i) entries.emplace_back("k" + std::to_string(i), Value(i));
    // `fromDistinct` skips the duplicate search, so the caller must guarantee distinct keys; the
    // running number in each key does that here.
    Mapping m = Mapping::fromDistinct(std::move(entries));
    // Declared first and assigned afterwards to go through copy assignment; initialising it from
    // `m` would use the copy constructor, which `copied` covers.
    Mapping assigned;
    assigned = m;
    const Mapping copied(m);
    // Changed after both copies were taken, so they must still hold 0 at "k0". The loop below
    // starts at 1 because this entry now differs between the mappings.
    m.valueAt(0) = Value("changed");
    // The list type is spelled out because `&m` and `&copied` have different pointer types, from
    // which no common element type could be deduced.
    for (const Mapping* each : std::initializer_list<const Mapping*>{&m, &assigned, &copied}) {
      ASSERT_EQ(each->size(), static_cast<size_t>(n));
      for (int i = 1; i < n; ++i) {
        const Value* v = each->find("k" + std::to_string(i));
        ASSERT_NE(v, nullptr) << n << " " << i;
        EXPECT_EQ(*v, Value(i));
      }
      EXPECT_EQ(each->find("absent"), nullptr);
    }
    EXPECT_EQ(*m.find("k0"), Value("changed"));
    EXPECT_EQ(*copied.find("k0"), Value(0));
    EXPECT_TRUE(assigned.set("extra", Value()));
    EXPECT_EQ(m.find("extra"), nullptr);
  }
}

TEST(MappingTest, KeyDifferingInOneByteIsAbsent) {
  // Keys are compared a word at a time from both ends: a key of the same length that differs
  // in any single byte, at either end or in between, is another key.
  for (size_t length = 1; length <= 20; ++length) {
    std::string key;
    // The longest key runs from 'a' to 't', so it never contains 'Z', and each substitution below
    // yields a really different key.
    for (size_t i = 0; i < length; ++i) key.push_back(static_cast<char>('a' + i));
    Mapping m;
    ASSERT_TRUE(m.set(key, Value(1)));
    // A stored key that extends the first by one byte must not be mistaken for it, nor hide it.
    ASSERT_TRUE(m.set(key + "x", Value(2)));
    ASSERT_NE(m.find(key), nullptr) << key;
    EXPECT_EQ(*m.find(key), Value(1)) << key;
    // The key cut by one byte is absent too; at length 1 this looks up the empty key.
    EXPECT_EQ(m.find(key.substr(0, length - 1)), nullptr) << key;
    for (size_t i = 0; i < length; ++i) {
      std::string other = key;
      other[i] = 'Z';
      EXPECT_EQ(m.find(other), nullptr) << other;
    }
  }
}

TEST(MappingTest, SortedWalksKeysInByteOrder) {
  // Byte order puts 'B' (0x42) before 'a' (0x61) and a prefix before its extension. The last key
  // starts with 0xC3, which sorts after ASCII only if bytes compare as unsigned.
  Mapping m = mappingOf({{"b", Value(1)}, {"\xc3\xa9", Value(2)}, {"B", Value(3)}, {"a_", Value(4)}, {"a", Value(5)}});
  std::vector<std::string> keys;
  for (const auto* e : m.sorted()) keys.push_back(e->first);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "a_", "b", "\xc3\xa9"}));

  // Around the size held in place, and a copy of the walk outliving the one it was made from.
  for (size_t n : {size_t{0}, size_t{1}, size_t{8}, size_t{9}, size_t{40}}) {
    Mapping sized;
    // Keys go in descending, from 1000 + n to 1001, so the walk has to reverse them. The number
    // always has four digits, which makes byte order agree with numeric order.
    for (size_t i = n; i > 0; --i) sized.set("k" + std::to_string(1000 + i), Value(static_cast<int64_t>(i)));
    std::optional<Mapping::SortedEntries> walk;
    { walk = sized.sorted(); }
    ASSERT_EQ(walk->size(), n);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ((*walk)[i]->first, "k" + std::to_string(1001 + i)) << n;
      // The walk holds pointers into the mapping's own entries, so the addresses must match those
      // `find` returns, and the walk is valid only while the mapping is unchanged.
      EXPECT_EQ(&(*walk)[i]->second, std::as_const(sized).find((*walk)[i]->first));
    }
  }
}

TEST(ValueEqualityTest, DeepAndOrderFree) {
  Mapping a = mappingOf({{"x", Value(1)}, {"y", Value(List{Value("p"), Value(mappingOf({{"q", Value()}}))})}});
  Mapping b = mappingOf({{"y", Value(List{Value("p"), Value(mappingOf({{"q", Value()}}))})}, {"x", Value(1)}});
  EXPECT_EQ(Value(a), Value(b));

  Mapping c = b;
  // Changes a null to 0 three levels down, in a list inside the copy, so equality has to descend
  // through both kinds of collection to notice it.
  c.find("y")->asList()[1].asMap().set("q", Value(0));
  EXPECT_FALSE(Value(a) == Value(c));
  EXPECT_FALSE(Value(a) == Value(mappingOf({{"x", Value(1)}})));

  // Scalars compare by kind and value.
  EXPECT_FALSE(Value(1) == Value(1.0));
  EXPECT_FALSE(Value(1) == Value("1"));
  // The kind decides even when the number is the same: a Uint holding 1 is not the Int 1.
  EXPECT_FALSE(Value(1) == Value(Uint{1}));
  EXPECT_FALSE(Value() == Value(""));
  // NaN is unequal to itself under IEEE rules, and the value comparison keeps that.
  EXPECT_FALSE(Value(std::nan("")) == Value(std::nan("")));
  EXPECT_FALSE(Value(List{Value(1)}) == Value(List{Value(1), Value(1)}));
  EXPECT_EQ(Value(dateOnly(2024, 1, 15)), Value(dateOnly(2024, 1, 15)));

  AnyMap m1{{Value(1), Value("a")}, {Value(true), Value("b")}};
  AnyMap m2{{Value(true), Value("b")}, {Value(1), Value("a")}};
  // Differs from `m2` only in the kind of one key, text "1" instead of the integer 1. Both print
  // as "1", so comparing keys by their text would wrongly match them.
  AnyMap m3{{Value(true), Value("b")}, {Value("1"), Value("a")}};
  EXPECT_EQ(Value(m1), Value(m2));
  EXPECT_FALSE(Value(m1) == Value(m3));
  EXPECT_EQ(Value(StringMap{{"a", "1"}, {"b", "2"}}), Value(StringMap{{"b", "2"}, {"a", "1"}}));
  EXPECT_FALSE(Value(StringMap{{"a", "1"}}) == Value(StringMap{{"a", "2"}}));
}

}  // namespace
}  // namespace vorn::base
