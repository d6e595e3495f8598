#include "presentation/model/fact_key_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {
namespace {

// Keys that take every turn of the forms: capitals, brackets with and without text after them,
// root separators that split no segment, blank segments, bytes that need the Unicode forms, tabs
// and spaces at either end.
const std::vector<std::string> kKeys = {
    "manifest.workloads[12].gpu.Memory_GB", "a.b.c", "a[0]/b:c", "a]b.c", "a].b", "a]_", "x..y", "tail.", "[3]",
    ".lead", " spaced . key ", "\ttab.x\t", "x.\tÖl_Feld .y", "ÜBER.Cpu", "a._.b", "a-b_c.d e", "", "  ", ".",
    "a[b]c.d", "name.", "x.name.", "p:q/r",
};

// What the forms of facts.h make of a key: its normalised segments, and its compact roots as
// anyRootSegment splits the trimmed key.
std::vector<std::string> segmentsOf(std::string_view key) {
  std::vector<std::string> out;
  const std::string path = semanticNormalizedPath(key);
  for (std::string_view segment : base::split(path, ".")) {
    if (!segment.empty()) out.emplace_back(segment);
  }
  return out;
}
std::vector<std::string> rootsOf(std::string_view key) {
  std::vector<std::string> out;
  anyRootSegment(key, [&out](std::string_view segment) {
    std::string compact = semanticCompactToken(segment);
    if (!compact.empty()) out.push_back(std::move(compact));
    return false;
  });
  return out;
}

// Every key reads as its normalised segments, its roots and its leaf, as facts.h makes them.
TEST(FactKeyShapes, AKeyReadsAsItsNormalFormsMakeIt) {
  std::string scratch;
  for (const std::string& key : kKeys) {
    SCOPED_TRACE(key);
    std::vector<std::string> segments;
    std::vector<std::string> roots;
    readKeyParts(
        key, scratch, [&](std::string_view segment) { segments.emplace_back(segment); },
        [&](std::string_view root) { roots.emplace_back(root); });
    EXPECT_EQ(segments, segmentsOf(key));
    EXPECT_EQ(roots, rootsOf(key));
  }
}

// A reading that keeps every part as text, so a key read through its members can be compared
// with the same key read whole.
struct TextReading {
  struct Marks {
    std::set<std::string> segments;
    std::set<std::string> roots;
    friend Marks operator|(const Marks& a, const Marks& b) {
      Marks out = a;
      out.segments.insert(b.segments.begin(), b.segments.end());
      out.roots.insert(b.roots.begin(), b.roots.end());
      return out;
    }
  };
  using Last = std::string;
  using Leaf = std::string;

  void segment(Marks& marks, std::string_view segment) const { marks.segments.emplace(segment); }
  void root(Marks& marks, std::string_view root) const { marks.roots.emplace(root); }
  Last last(std::string_view segment) const { return std::string(segment); }
  Leaf leaf(std::string_view leaf) const { return std::string(leaf); }
};

// A field table holds each key as its parent and its last member: whatever the members (joining
// plainly or not, holding the leaf or not, needing the Unicode forms or blank), each key read
// through them keeps what the key written out and read whole keeps.
TEST(FactKeyShapes, AKeyReadThroughItsMembersReadsAsTheKeyWrittenOut) {
  const std::vector<std::vector<std::string>> shapes = {
      {".workloads", "[3]", ".name"}, {".Gpu.Profiles", "[1]", ".Name"}, {".a.", ".b"}, {".a.", "b"},
      {".a", "-b_c"},                 {".a", "]b"},                      {".a]b", ".c"}, {".a/b:c", ".d"},
      {"[", "]", ".x"},               {".a[", "2]"},                     {". Öl_Feld ", ".Name"},
      {".k  ", ".v "},                {".  ", ".y"},                     {"", ".y"},     {".a", " "},
      {".p", "."},                    {".s", "[", "."},                  {".a._", ".b"}, {".x", "\t.y"},
      {".name."},                     {".x", "name."},                   {"[0]", "x"},
  };
  const std::vector<std::string> tops = {"manifest", " Top ", "ÜBER", "tab\t", "", "x.y[2]"};
  projection::FieldTable table;
  std::vector<std::pair<uint32_t, std::string>> keys;
  for (const std::string& top : tops) {
    for (const std::vector<std::string>& shape : shapes) {
      uint32_t key = table.addPath(top);
      std::string whole = top;
      keys.emplace_back(key, whole);
      for (const std::string& member : shape) {
        key = table.addPath(key, member);
        whole += member;
        keys.emplace_back(key, whole);
      }
    }
  }
  TextReading reading;
  TableKeyReader<TextReading> throughMembers(table, reading);
  std::string scratch;
  for (const auto& [key, whole] : keys) {
    SCOPED_TRACE(whole);
    const KeyReading<TextReading> read = throughMembers.of(key);
    const KeyReading<TextReading> expected = readWholeKey(reading, whole, scratch);
    EXPECT_EQ(read.Marks.segments, expected.Marks.segments);
    EXPECT_EQ(read.Marks.roots, expected.Marks.roots);
    EXPECT_EQ(read.HasLast, expected.HasLast);
    if (expected.HasLast) {
      EXPECT_EQ(read.Last, expected.Last);
    }
    EXPECT_EQ(read.Leaf, presentationFactLeaf(whole));
  }
}

}  // namespace
}  // namespace vorn::presentation
