#include "projection/semantic_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsl/compile.h"
#include "projection/field_list_builder.h"
#include "projection/projection.h"
#include "projection/semantic_fields_reference.h"

namespace vorn::projection {
namespace {

using base::Json;

Json obj(std::initializer_list<std::pair<std::string, Json>> members) {
  return Json(base::JsonMembers(members.begin(), members.end()));
}

Json arr(std::initializer_list<Json> elements) { return Json(base::JsonArray(elements.begin(), elements.end())); }

struct WantField {
  std::string key;
  std::string value;
  std::vector<std::string> values;
};

const Proof kProof{"manifest_projected", "manifest", "Manifest"};

void expectFields(const std::vector<SemanticField>& got, const std::vector<WantField>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("field " + std::to_string(i) + " " + want[i].key);
    EXPECT_EQ(got[i].Key, want[i].key);
    EXPECT_EQ(got[i].Value, want[i].value);
    EXPECT_EQ(std::vector<std::string>(got[i].Values.begin(), got[i].Values.end()), want[i].values);
    EXPECT_EQ(got[i].Proof, kProof);
  }
}

// The fields of rows of a table, each with `proof`.
std::vector<SemanticField> fieldsOf(const std::shared_ptr<FieldTable>& table, ProductRows rows,
                                    const SharedProof& proof = kProof) {
  return SemanticFieldList(table, {SemanticFieldList::Run{rows.begin, rows.end, proof}}).toVector();
}

// Whether a key repeats among sorted fields.
bool repeats(const std::vector<SemanticField>& fields) {
  for (size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].Key == fields[i - 1].Key) return true;
  }
  return false;
}

// Checks the rows a product flattened to against the reference flattening of its tree: the same
// fields in the same order, a key told repeated where one repeats, or the same failure.
void expectRowsAsReference(const std::shared_ptr<FieldTable>& table, const base::Result<ProductRows>& rows,
                           std::string_view prefix, const Json& tree) {
  const base::Result<std::vector<SemanticField>> reference = semanticFieldsFromAcceptedProduct(prefix, tree, kProof);
  ASSERT_EQ(rows.ok(), reference.ok());
  if (!rows.ok()) {
    EXPECT_EQ(rows.error().message(), reference.error().message());
    return;
  }
  EXPECT_EQ(fieldsOf(table, *rows), *reference);
  EXPECT_EQ(rows->repeated, repeats(*reference));
}

// The fields a tree flattens to in the run, which must be the reference flattening's.
base::Result<std::vector<SemanticField>> flattened(std::string_view prefix, const Json& tree) {
  auto table = std::make_shared<FieldTable>();
  const base::Result<ProductRows> rows = flattenProductRows(*table, prefix, treeSource(tree));
  expectRowsAsReference(table, rows, prefix, tree);
  if (!rows.ok()) return rows.error();
  return fieldsOf(table, *rows);
}

TEST(SemanticFieldsTest, FlattensTreesUnderThePrefix) {
  Json eleven = arr({});
  for (int i = 0; i < 11; ++i) eleven.asArray().push_back(obj({{"id", Json(i)}}));

  struct Case {
    const char* name;
    std::string prefix;
    Json product;
    std::vector<WantField> want;
  };
  const std::vector<Case> cases = {
      {"nested objects in byte order of member names",
       "manifest",
       obj({{"zone", "eu"}, {"identity", obj({{"trust_domain", "td"}, {"service", "svc"}})}, {"intent", "serve"}}),
       {{"manifest.identity.service", "svc", {}},
        {"manifest.identity.trust_domain", "td", {}},
        {"manifest.intent", "serve", {}},
        {"manifest.zone", "eu", {}}}},
      {"a list of scalars is one field, a null in it the empty text",
       "p",
       obj({{"args", arr({"--port", nullptr, "80"})}, {"mixed", arr({Json(1), Json(true), Json(0.5), "x"})}}),
       {{"p.args", "", {"--port", "", "80"}}, {"p.mixed", "", {"1", "true", "0.5", "x"}}}},
      {"a list holding an object flattens every element under its index",
       "p",
       obj({{"l", arr({"a", nullptr, obj({{"k", "v"}}), arr({"x", "y"}), obj({})})}}),
       {{"p.l[0]", "a", {}}, {"p.l[2].k", "v", {}}, {"p.l[3]", "", {"x", "y"}}}},
      {"a list of objects",
       "manifest.workloads[0]",
       obj({{"ports", arr({obj({{"port", Json(80)}}), obj({{"port", Json(443)}, {"name", "https"}})})}}),
       {{"manifest.workloads[0].ports[0].port", "80", {}},
        {"manifest.workloads[0].ports[1].name", "https", {}},
        {"manifest.workloads[0].ports[1].port", "443", {}}}},
      {"an empty text is kept; null, empty lists and empty objects are not",
       "p",
       obj({{"empty", ""}, {"none", nullptr}, {"list", arr({})}, {"map", obj({})}, {"deep", obj({{"n", nullptr}})}}),
       {{"p.empty", "", {}}}},
      {"floats in the shortest plain form, never with an exponent",
       "f",
       obj({{"a", Json(0.1)},
            {"b", Json(1e21)},
            {"c", Json(1e-7)},
            {"d", Json(90.0)},
            {"e", Json(-0.25)},
            {"g", Json(123456789.0)}}),
       {{"f.a", "0.1", {}},
        {"f.b", "1000000000000000000000", {}},
        {"f.c", "0.0000001", {}},
        {"f.d", "90", {}},
        {"f.e", "-0.25", {}},
        {"f.g", "123456789", {}}}},
      {"integers above 2^53 keep every digit",
       "i",
       obj({{"a", Json(int64_t{9007199254740993})},
            {"b", Json(std::numeric_limits<uint64_t>::max())},
            {"c", Json(std::numeric_limits<int64_t>::min())},
            {"d", arr({Json(int64_t{9007199254740993}), Json(int64_t{-7})})}}),
       {{"i.a", "9007199254740993", {}},
        {"i.b", "18446744073709551615", {}},
        {"i.c", "-9223372036854775808", {}},
        {"i.d", "", {"9007199254740993", "-7"}}}},
      {"booleans", "b", obj({{"t", Json(true)}, {"f", Json(false)}}), {{"b.f", "false", {}}, {"b.t", "true", {}}}},
      {"keys sorted as bytes: [10] before [2], a-b before a.b before a_b, upper case first",
       "p",
       obj({{"a_b", Json(1)}, {"a", obj({{"b", Json(2)}})}, {"a-b", Json(3)}, {"B", Json(4)}, {"rules", eleven}}),
       {{"p.B", "4", {}},
        {"p.a-b", "3", {}},
        {"p.a.b", "2", {}},
        {"p.a_b", "1", {}},
        {"p.rules[0].id", "0", {}},
        {"p.rules[10].id", "10", {}},
        {"p.rules[1].id", "1", {}},
        {"p.rules[2].id", "2", {}},
        {"p.rules[3].id", "3", {}},
        {"p.rules[4].id", "4", {}},
        {"p.rules[5].id", "5", {}},
        {"p.rules[6].id", "6", {}},
        {"p.rules[7].id", "7", {}},
        {"p.rules[8].id", "8", {}},
        {"p.rules[9].id", "9", {}}}},
      {"a dotted member name collides with a nested one; equal keys keep flattening order",
       "manifest",
       obj({{"metadata",
             obj({{"dsl.security.enforce", "flat"}, {"dsl", obj({{"security", obj({{"enforce", "nested"}})}})}})}}),
       {{"manifest.metadata.dsl.security.enforce", "nested", {}},
        {"manifest.metadata.dsl.security.enforce", "flat", {}}}},
      {"the prefix and each key are trimmed; text values are not",
       "  reflex_program \t",
       obj({{"hash ", obj({{"x", " v "}})}, {"name", "  "}}),
       {{"reflex_program.hash.x", " v ", {}}, {"reflex_program.name", "  ", {}}}},
      {"a scalar product is one field under the prefix", "transition.From", Json("a"), {{"transition.From", "a", {}}}},
      {"a list product of scalars is one field", "t", arr({"x", "y"}), {{"t", "", {"x", "y"}}}},
      {"a null product gives nothing", "t", Json(), {}},
      {"a member written twice decodes to its last value",
       "p",
       obj({{"a", "first"}, {"a", "second"}}),
       {{"p.a", "second", {}}}},
      {"invalid UTF-8 in names and texts reads back as U+FFFD",
       "p",
       obj({{"k\xff", "v\xc3"}, {"ok", "\xc3\xa9"}}),
       {{"p.k\xef\xbf\xbd", "v\xef\xbf\xbd", {}}, {"p.ok", "\xc3\xa9", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::vector<SemanticField>> got = flattened(c.prefix, c.product);
    ASSERT_TRUE(got.ok()) << got.error().message();
    expectFields(got.value(), c.want);
  }
}

TEST(SemanticFieldsTest, Failures) {
  struct Case {
    const char* name;
    std::string prefix;
    Json product;
    std::string want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"blank prefix", " \t", obj({{"a", "b"}}), "semantic field prefix is empty"},
      {"blank prefix even without fields", "", Json(), "semantic field prefix is empty"},
      {"NaN leaf", "p", obj({{"a", "b"}, {"params", obj({{"x", Json(nan)}})}}),
       "marshal accepted semantic product: json: unsupported value: NaN"},
      {"infinity inside a list of scalars", "p", obj({{"l", arr({Json(1.0), Json(-inf)})}}),
       "marshal accepted semantic product: json: unsupported value: -Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::vector<SemanticField>> got = flattened(c.prefix, c.product);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), c.want);
  }
}

TEST(SemanticFieldsTest, ScalarText) {
  struct Case {
    Json value;
    std::string want;
  };
  const std::vector<Case> cases = {
      {Json(" as is "), " as is "},
      {Json(int64_t{-42}), "-42"},
      {Json(uint64_t{1} << 63), "9223372036854775808"},
      {Json(0.25), "0.25"},
      {Json(1e-7), "0.0000001"},
      {Json(true), "true"},
      {Json(false), "false"},
      {Json(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(semanticScalarString(c.value), c.want);
}

TEST(SemanticFieldsTest, ManyFieldsStaySortedWithTheirProof) {
  // A product of the size a large contract gives: every field keyed, sorted and proven.
  base::JsonArray workloads;
  for (int i = 0; i < 2000; ++i) {
    workloads.push_back(obj({{"name", Json("w" + std::to_string(i))}, {"args", arr({"a", "b"})}}));
  }
  Json product = obj({{"workloads", Json(std::move(workloads))}});
  base::Result<std::vector<SemanticField>> got = flattened("manifest", product);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got.value().size(), 4000u);
  EXPECT_EQ(got.value()[0].Key, "manifest.workloads[0].args");
  EXPECT_EQ(got.value()[1].Key, "manifest.workloads[0].name");
  EXPECT_EQ(got.value()[2].Key, "manifest.workloads[1000].args");
  for (size_t i = 0; i < got.value().size(); ++i) {
    ASSERT_EQ(got.value()[i].Proof, kProof);
    // One proof per product, shared by all its fields.
    ASSERT_EQ(&got.value()[i].Proof.get(), &got.value()[0].Proof.get());
    if (i > 0) {
      ASSERT_LE(got.value()[i - 1].Key, got.value()[i].Key);
    }
  }
}

TEST(SemanticFieldsTest, RefusedFloatIsReportedAtTheFirstInIndexOrder) {
  // Key order would visit element 10 before element 1; the encoder meets element 1 first.
  Json list = arr({});
  for (int i = 0; i < 12; ++i) list.asArray().push_back(obj({{"v", Json(1.0)}}));
  list.asArray()[1] = obj({{"v", Json(std::numeric_limits<double>::quiet_NaN())}});
  list.asArray()[10] = obj({{"v", Json(-std::numeric_limits<double>::infinity())}});
  base::Result<std::vector<SemanticField>> got = flattened("p", obj({{"l", list}}));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(), "marshal accepted semantic product: json: unsupported value: NaN");
}

TEST(SemanticFieldsTest, TreesFlattenFromTheirEvents) {
  // A refused float is reported as the encoder meets it, in index order, and the failure leaves
  // no row behind; one in a member written again, which the tree drops, fails nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Json list = arr({});
  for (int i = 0; i < 12; ++i) list.asArray().push_back(obj({{"v", Json(1.0)}}));
  list.asArray()[1] = obj({{"v", Json(nan)}});
  list.asArray()[10] = obj({{"v", Json(-std::numeric_limits<double>::infinity())}});
  const Json refused = obj({{"a", "kept"}, {"l", list}});
  EXPECT_TRUE(surveyAcceptedProduct(refused).nonFinite);
  auto table = std::make_shared<FieldTable>();
  base::Result<ProductRows> failed = flattenProductRows(*table, "p", treeSource(refused));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "marshal accepted semantic product: json: unsupported value: NaN");
  EXPECT_TRUE(table->rows().empty());
  const Json dropped = obj({{"n", obj({{"x", Json(nan)}})}, {"a", "1"}, {"n", "kept"}});
  EXPECT_TRUE(surveyAcceptedProduct(dropped).nonFinite);
  base::Result<ProductRows> kept = flattenProductRows(*table, "p", treeSource(dropped));
  ASSERT_TRUE(kept.ok()) << kept.error().message();
  expectFields(fieldsOf(table, *kept), {{"p.a", "1", {}}, {"p.n", "kept", {}}});
  expectRowsAsReference(table, kept, "p", dropped);

  const Json product = obj({{"b", "1"}, {"a", arr({"x", "y"})}, {"c", obj({{"d", Json(int64_t{2})}})}});
  const AcceptedProductSurvey survey = surveyAcceptedProduct(product);
  EXPECT_FALSE(survey.nonFinite);
  EXPECT_GE(survey.fields, 3u);
  base::Result<ProductRows> rows = flattenProductRows(*table, "manifest", treeSource(product));
  ASSERT_TRUE(rows.ok());
  EXPECT_FALSE(rows->repeated);
  expectFields(fieldsOf(table, *rows), {{"manifest.a", "", {"x", "y"}}, {"manifest.b", "1", {}}, {"manifest.c.d", "2", {}}});
  EXPECT_TRUE(SemanticFieldList(table, {SemanticFieldList::Run{rows->begin, rows->end, kProof}}).keysAscending());

  // A spent budget keeps no row.
  const size_t before = table->rows().size();
  FlattenBudget budget;
  EXPECT_FALSE(budget.spend(0, uint64_t{64} << 20));
  base::Result<ProductRows> spent = flattenProductRows(*table, " big ", treeSource(product), &budget);
  ASSERT_FALSE(spent.ok());
  EXPECT_EQ(spent.error().message(), "semantic fields under \"big\" are too large after flattening");
  EXPECT_EQ(table->rows().size(), before);
}

TEST(SemanticFieldsTest, BudgetIsChargedForTheWholeProduct) {
  // Long keys early and a long text late: part way the keys pass what the budget allows so far,
  // but the whole product is within it and flattens as it would without a budget; a product
  // whose whole keys pass the bound fails naming its prefix.
  const std::string level(62, 'x');
  // The layout reads the names until their object ends: they must outlive it.
  std::vector<std::string> names;
  for (size_t i = 0; i < 7000; ++i) names.push_back("v" + std::to_string(i));
  auto writeOf = [&level, &names](size_t textBytes) {
    return [&level, &names, textBytes](base::RecordWriter& w) {
      w.beginObject();
      w.member("a");
      for (int depth = 0; depth < 48; ++depth) {
        w.beginObject();
        w.member(level);
      }
      w.beginObject();
      for (const std::string& name : names) w.field(name, int64_t{1});
      w.endObject();
      for (int depth = 0; depth < 48; ++depth) w.endObject();
      w.member("z");
      w.write(std::string(textBytes, 't'));
      w.endObject();
    };
  };
  auto flatten = [](const ProductSource& product, FlattenBudget* budget) {
    auto table = std::make_shared<FieldTable>();
    base::Result<ProductRows> rows = flattenProductRows(*table, "p", product, budget);
    if (!rows.ok()) return base::Result<std::vector<SemanticField>>(std::move(rows).error());
    return base::Result<std::vector<SemanticField>>(fieldsOf(table, *rows));
  };
  const ProductSource allowed{writeOf(300000), [] { return Json(); }};
  FlattenBudget budget;
  base::Result<std::vector<SemanticField>> charged = flatten(allowed, &budget);
  base::Result<std::vector<SemanticField>> free = flatten(allowed, nullptr);
  ASSERT_TRUE(charged.ok()) << charged.error().message();
  ASSERT_TRUE(free.ok());
  EXPECT_EQ(charged->size(), 7001u);
  EXPECT_EQ(*charged, *free);

  FlattenBudget spent;
  base::Result<std::vector<SemanticField>> refused = flatten(ProductSource{writeOf(0), [] { return Json(); }}, &spent);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "semantic fields under \"p\" are too large after flattening");
}

TEST(SemanticFieldsTest, EventsMakeRowsAtTheTablesEndOnlyForAProductPlaced) {
  // The walk makes a product's rows at the end of a table the earlier products share, in the
  // order of the events: a product it cannot place takes them back, and a member written again
  // drops the rows of the first, as the tree keeps only the last.
  auto table = std::make_shared<FieldTable>();
  auto source = [](std::function<void(base::RecordWriter&)> write, Json tree = Json()) {
    return ProductSource{std::move(write), [tree] { return tree; }};
  };
  base::Result<ProductRows> first = flattenProductRows(*table, "first", source([](base::RecordWriter& w) {
    w.beginObject();
    w.member("k");
    w.write(std::string_view("1"));
    w.endObject();
  }));
  ASSERT_TRUE(first.ok()) << first.error().message();

  const double nan = std::numeric_limits<double>::quiet_NaN();
  base::Result<ProductRows> refused = flattenProductRows(*table, "refused", source(
                                                                               [nan](base::RecordWriter& w) {
                                                                                 w.beginObject();
                                                                                 w.member("a");
                                                                                 w.write(std::string_view("x"));
                                                                                 w.member("n");
                                                                                 w.write(nan);
                                                                                 w.endObject();
                                                                               },
                                                                               obj({{"a", "x"}, {"n", Json(nan)}})));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "marshal accepted semantic product: json: unsupported value: NaN");
  EXPECT_EQ(table->rows().size(), 1u);

  FlattenBudget spent;
  EXPECT_FALSE(spent.spend(0, uint64_t{64} << 20));
  base::Result<ProductRows> over = flattenProductRows(*table, "over", source([](base::RecordWriter& w) {
    w.beginObject();
    w.member("a");
    w.write(std::string_view("x"));
    w.endObject();
  }), &spent);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(table->rows().size(), 1u);

  base::Result<ProductRows> again = flattenProductRows(*table, "again", source([](base::RecordWriter& w) {
    w.beginObject();
    w.member("d");
    w.beginObject();
    w.member("y");
    w.write(std::string_view("2"));
    w.member("x");
    w.write(std::string_view("1"));
    w.endObject();
    w.member("b");
    w.write(std::string_view("0"));
    w.member("d");
    w.write(std::string_view("3"));
    w.endObject();
  }));
  ASSERT_TRUE(again.ok()) << again.error().message();
  EXPECT_EQ(again->begin, 1u);
  EXPECT_EQ(table->rows().size(), 3u);
  expectFields(fieldsOf(table, *first), {{"first.k", "1", {}}});
  expectFields(fieldsOf(table, *again), {{"again.b", "0", {}}, {"again.d", "3", {}}});
}

TEST(SemanticFieldsTest, KeysAndValuesAreHeldOnce) {
  // Two products with the same scalars, as every workload repeats the Vorn's values: each
  // distinct value is one text, whether it was a string, a number or an element of a list, and
  // a key flattened twice is held as its parent and one member held once.
  auto table = std::make_shared<FieldTable>();
  const Json product = obj({{"class", "inference"}, {"replicas", Json(int64_t{2})}, {"zones", arr({"a", "inference"})}});
  base::Result<ProductRows> vorn = flattenProductRows(*table, "manifest", treeSource(product));
  base::Result<ProductRows> workload = flattenProductRows(*table, "workload", treeSource(product));
  base::Result<ProductRows> again = flattenProductRows(*table, "workload", treeSource(product));
  ASSERT_TRUE(vorn.ok() && workload.ok() && again.ok());
  expectFields(fieldsOf(table, *workload), {{"workload.class", "inference", {}}, {"workload.replicas", "2", {}},
                                            {"workload.zones", "", {"a", "inference"}}});
  const FieldTable::Rows& rows = table->rows();
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0].value, rows[3].value);
  EXPECT_EQ(rows[1].value, rows[4].value);
  EXPECT_EQ(table->values(rows[2].values)[1].data(), table->value(rows[0].value).data());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(table->comparePaths(rows[3 + i].path, rows[6 + i].path), 0);
    EXPECT_EQ(table->memberNumberOf(rows[3 + i].path), table->memberNumberOf(rows[6 + i].path));
    EXPECT_EQ(table->memberNumberOf(rows[i].path), table->memberNumberOf(rows[6 + i].path));
  }
  // Each product's prefix and its three members.
  EXPECT_EQ(table->pathCount(), 12u);
}

TEST(SemanticFieldsTest, RunsThatMeetOutOfOrderAreMerged) {
  // Visiting members by name gives key order for ordinary names; "a" before "a-b" and a name
  // holding a "." do not, and their runs are merged into key order, equal keys in visiting order.
  const Json product = obj({{"a", obj({{"z", "1"}, {"b", "2"}})},
                            {"a-b", "3"},
                            {"a.c", "4"},
                            {"a.z", "5"},
                            {"b", arr({obj({{"x", "6"}}), "7"})}});
  base::Result<std::vector<SemanticField>> got = flattened("p", product);
  ASSERT_TRUE(got.ok());
  expectFields(got.value(), {{"p.a-b", "3", {}},
                             {"p.a.b", "2", {}},
                             {"p.a.c", "4", {}},
                             {"p.a.z", "1", {}},
                             {"p.a.z", "5", {}},
                             {"p.b[0].x", "6", {}},
                             {"p.b[1]", "7", {}}});
}

TEST(SemanticFieldsTest, BuilderMergesAsTheFieldMergeDoes) {
  const Proof other{"compiled", "reflex_program", "ReflexProgram"};
  auto field = [&](std::string key, std::string value) {
    return SemanticField{std::move(key), std::move(value), {}, other};
  };
  Json twelve = arr({});
  for (int i = 0; i < 12; ++i) twelve.asArray().push_back(obj({{"id", Json(i)}, {"tags", arr({"a", "b"})}}));
  struct Case {
    const char* name;
    std::vector<SemanticField> existing;
    std::string prefix;
    std::vector<Json> products;
  };
  const std::vector<Case> cases = {
      {"onto an element without fields", {}, "p", {obj({{"b", "2"}, {"a", "1"}, {"l", twelve}})}},
      {"after fields of another product", {field("q.a", "x"), field("pp.a", "y")}, "p", {obj({{"a", "1"}})}},
      {"an existing blank value is filled, the existing proof kept",
       {field("p.a", " "), field("z", "keep")},
       " p ",
       {obj({{"a", "1"}, {"b", "2"}})}},
      {"an existing key is matched trimmed", {field("  p.a ", "")}, "p", {obj({{"a", "1"}})}},
      {"an existing value stays", {field("p.a", "old")}, "p", {obj({{"a", "new"}})}},
      {"a repeated key within the product keeps its first field",
       {field("q", "x")},
       "m",
       {obj({{"d.e", "flat"}, {"d", obj({{"e", "nested"}})}})}},
      {"a scalar product equal to an existing key", {field("t", "")}, "t", {Json("v")}},
      {"an empty product", {field("p.a", "x")}, "p", {Json()}},
      {"the same product twice, then another", {}, "p",
       {obj({{"a", " "}}), obj({{"a", "1"}, {"b", "2"}}), obj({{"c", "3"}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SemanticField> want = c.existing;
    auto table = std::make_shared<FieldTable>();
    FieldListBuilder builder(table);
    SemanticFieldList got = c.existing;
    for (const Json& product : c.products) {
      base::Result<std::vector<SemanticField>> reference = semanticFieldsFromAcceptedProduct(c.prefix, product, kProof);
      ASSERT_TRUE(reference.ok());
      want = mergeProjectionSemanticFields(want, reference.value());
      base::Result<ProductRows> rows = flattenProductRows(*table, c.prefix, treeSource(product));
      ASSERT_TRUE(rows.ok());
      builder.merge(got, *rows, kProof, c.prefix);
    }
    builder.finish();
    EXPECT_EQ(got, want);
  }

  // Fields the caller vouches for are not compared: another product's, under another prefix.
  auto table = std::make_shared<FieldTable>();
  FieldListBuilder builder(table);
  SemanticFieldList vouched = std::vector<SemanticField>{field("reflex_program.a", "x")};
  const Json product = obj({{"b", "1"}, {"a", "2"}});
  base::Result<ProductRows> rows = flattenProductRows(*table, "manifest", treeSource(product));
  ASSERT_TRUE(rows.ok());
  builder.merge(vouched, *rows, kProof, "manifest", false);
  builder.finish();
  EXPECT_EQ(vouched, (std::vector<SemanticField>{field("reflex_program.a", "x"), SemanticField{"manifest.a", "2", {}, kProof},
                                                 SemanticField{"manifest.b", "1", {}, kProof}}));
  // The product's keys ascend, but not after the field carried before them.
  EXPECT_FALSE(vouched.keysAscending());
  EXPECT_GE(surveyAcceptedProduct(obj({{"b", "1"}, {"l", twelve}})).fields, 25u);
}

TEST(SemanticFieldsTest, EventsFlattenInKeyOrderWhateverTheirNames) {
  // Names that sit at the same addresses from one object to the next but read differently (a
  // buffer written again, here to repeat a name), and a member written twice whose first value
  // holds objects and lists, and a trimmed name: each object's rows are in key order, a member
  // keeps its last value.
  std::vector<std::string> names(3, std::string(1, ' '));
  const std::vector<std::string> spelled = {"cba", "bba", "cba"};
  const std::vector<std::string> objects = {"o0", "o1", "o2"};
  auto write = [&](base::RecordWriter& w) {
    w.beginObject();
    for (size_t o = 0; o < spelled.size(); ++o) {
      w.member(objects[o]);
      w.beginObject();
      for (size_t i = 0; i < names.size(); ++i) {
        names[i][0] = spelled[o][i];
        w.member(names[i]);
        w.write("v" + std::to_string(i));
      }
      w.endObject();
    }
    w.member("d");
    w.beginObject();
    w.member("l");
    w.beginList(2, false);
    w.element(0);
    w.beginObject();
    w.member("x");
    w.write(std::string_view("dropped"));
    w.endObject();
    w.element(1);
    w.beginList(1, true);
    w.element(0);
    w.write(std::string_view("dropped"));
    w.endList();
    w.endList();
    w.endObject();
    // A name the key trims: its keys sort after the next name's.
    w.member("a\t");
    w.beginObject();
    w.member("x");
    w.write(std::string_view("trimmed"));
    w.endObject();
    w.member("a-b");
    w.write(std::string_view("dash"));
    w.member("c");
    w.write(std::string_view("c"));
    w.member("d");
    w.write(std::string_view("kept"));
    w.endObject();
  };
  auto table = std::make_shared<FieldTable>();
  base::Result<ProductRows> rows = flattenProductRows(*table, "p", ProductSource{write, [] { return Json(); }});
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  EXPECT_FALSE(rows->repeated);
  expectFields(fieldsOf(table, *rows), {{"p.a-b", "dash", {}},
                                        {"p.a.x", "trimmed", {}},
                                        {"p.c", "c", {}},
                                        {"p.d", "kept", {}},
                                        {"p.o0.a", "v2", {}},
                                        {"p.o0.b", "v1", {}},
                                        {"p.o0.c", "v0", {}},
                                        {"p.o1.a", "v2", {}},
                                        {"p.o1.b", "v1", {}},
                                        {"p.o2.a", "v2", {}},
                                        {"p.o2.b", "v1", {}},
                                        {"p.o2.c", "v0", {}}});
}

TEST(SemanticFieldsTest, LiteralNamesFlattenAsNamesOfTheirBytes) {
  // Names written from literals sit at the same addresses in every object; the same names
  // written from copies at other addresses, a literal that is a name met before by its bytes, a
  // trimmed literal and one holding a '.', all make the rows the same names as texts make.
  auto write = [](bool literals) {
    return [literals](base::RecordWriter& w) {
      w.beginObject();
      for (int o = 0; o < 3; ++o) {
        w.member(o == 0 ? "o0" : o == 1 ? "o1" : "o2");
        // Copies of the names, alive until the object ends, as a map's keys are.
        const std::vector<std::string> copies = {"kind", "a\t", "name", "a.b", "a"};
        w.beginObject();
        if (literals) {
          using std::string_view_literals::operator""sv;
          w.field("kind", o).field("a\t", "trimmed"sv).field("name", "n"sv).field("a.b", "dotted"sv).field("a", "plain"sv);
        } else {
          for (const std::string& copy : copies) {
            const std::string_view name = copy;
            w.member(copy);
            if (name == "kind") {
              w.write(o);
            } else {
              w.write(std::string_view(name == "a\t" ? "trimmed" : name == "name" ? "n" : name == "a.b" ? "dotted" : "plain"));
            }
          }
        }
        w.endObject();
      }
      const std::vector<std::string> outer = {"kind", "kind"};
      w.member(outer[0]);
      w.write(std::string_view("outer"));
      if (literals) {
        w.field("kind", std::string_view("again"));
      } else {
        w.member(outer[1]);
        w.write(std::string_view("again"));
      }
      w.endObject();
    };
  };
  auto table = std::make_shared<FieldTable>();
  base::Result<ProductRows> viaLiterals = flattenProductRows(*table, "p", ProductSource{write(true), [] { return Json(); }});
  base::Result<ProductRows> viaTexts = flattenProductRows(*table, "p", ProductSource{write(false), [] { return Json(); }});
  ASSERT_TRUE(viaLiterals.ok() && viaTexts.ok());
  EXPECT_EQ(viaLiterals->repeated, viaTexts->repeated);
  const std::vector<SemanticField> fields = fieldsOf(table, mergeRepeatedRows(*table, *viaLiterals));
  EXPECT_EQ(fields, fieldsOf(table, mergeRepeatedRows(*table, *viaTexts)));
  // Each object's "a\t" and "a" make one key; the outer "kind" keeps its last value.
  ASSERT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields.back().Key, "p.o2.name");
  EXPECT_EQ(fields.front().Key, "p.kind");
  EXPECT_EQ(fields.front().Value, "again");
}

TEST(SemanticFieldsTest, ObjectsOfOneShapeFlattenAsTheirTrees) {
  // Objects written from the same names in the same order take the layout of the first such
  // object; one that leaves a name out, writes one twice, trims one or makes another's key must
  // not. Each object is written twice so every shape is both made and taken, the second time
  // from copies of the names, as a map's keys are, met again by their bytes at other addresses;
  // each value is an object, so a trimmed name's keys meet the next name's out of order.
  const std::vector<std::string> names = {"kind", "name", "a", "a.b", "a\t", "a-b", "zeta"};
  const std::vector<std::vector<size_t>> shapes = {
      {6, 1, 0},     // out of order
      {6, 0},        // one name left out
      {6, 1, 1, 0},  // a name written twice: the last value is kept
      {6, 4, 5},     // a trimmed name sorts after the next one
      {6, 3, 2},     // a name holding a "." makes another's key
      {0, 1, 6},     // in order already
  };
  std::vector<std::string> outer;
  for (size_t i = 0; i < 2 * shapes.size(); ++i) outer.push_back("o" + std::to_string(i));
  auto valueOf = [](size_t object, size_t member) {
    return "v" + std::to_string(object) + "." + std::to_string(member);
  };
  std::vector<std::vector<std::string>> copies(outer.size(), names);
  auto write = [&](base::RecordWriter& w) {
    w.beginObject();
    for (size_t o = 0; o < outer.size(); ++o) {
      w.member(outer[o]);
      w.beginObject();
      const std::vector<size_t>& shape = shapes[o % shapes.size()];
      const std::vector<std::string>& written = o < shapes.size() ? names : copies[o];
      for (size_t m = 0; m < shape.size(); ++m) {
        w.member(written[shape[m]]);
        w.beginObject();
        w.member("x");
        w.write(valueOf(o, m));
        w.endObject();
      }
      w.endObject();
    }
    w.endObject();
  };
  base::JsonMembers members;
  for (size_t o = 0; o < outer.size(); ++o) {
    base::JsonMembers object;
    const std::vector<size_t>& shape = shapes[o % shapes.size()];
    for (size_t m = 0; m < shape.size(); ++m) object.emplace_back(names[shape[m]], obj({{"x", Json(valueOf(o, m))}}));
    members.emplace_back(outer[o], Json(std::move(object)));
  }
  const Json tree(std::move(members));

  auto table = std::make_shared<FieldTable>();
  base::Result<ProductRows> events = flattenProductRows(*table, "p", ProductSource{write, [] { return Json(); }});
  ASSERT_TRUE(events.ok()) << events.error().message();
  expectRowsAsReference(table, events, "p", tree);
}

TEST(SemanticFieldsTest, EventsMakingOneKeyTwiceAreMergedAsTheTreesAre) {
  // A name holding a "." makes a key another member makes too: the rows are told repeated, the
  // two rows carry one key number, and merging keeps the first value, as for the tree.
  const std::string dotted = "a.b";
  auto write = [&dotted](base::RecordWriter& w) {
    w.beginObject();
    w.member("a");
    w.beginObject();
    w.member("b");
    w.write(std::string_view(""));
    w.member("c");
    w.write(std::string_view("3"));
    w.endObject();
    w.member(dotted);
    w.write(std::string_view("1"));
    w.endObject();
  };
  auto table = std::make_shared<FieldTable>();
  base::Result<ProductRows> rows = flattenProductRows(*table, "p", ProductSource{write, [] { return Json(); }});
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  EXPECT_TRUE(rows->repeated);
  ASSERT_EQ(rows->end - rows->begin, 3u);
  EXPECT_EQ(table->rows()[rows->begin].path, table->rows()[rows->begin + 1].path);
  const ProductRows merged = mergeRepeatedRows(*table, *rows);
  expectFields(fieldsOf(table, merged), {{"p.a.b", "1", {}}, {"p.a.c", "3", {}}});
}

TEST(SemanticFieldsTest, NamesWrittenFromOneBufferKeepTheirOwnKeys) {
  // An encoder's names come from its literals, so a name is known again by where its bytes are;
  // a buffer written over between members must still give each name its own key and member.
  struct Case {
    std::string name;
    std::string key;  // below "p.o<i>"
  };
  const std::vector<Case> cases = {
      {"ab", ".ab"},       {"ab", ".ab"},         // the same bytes again
      {"ba", ".ba"},                              // same address and length, other bytes
      {"a ", ".a"},        {"a\t", ".a"},          // trimmed from the key
      {"a\xff", ".a\xef\xbf\xbd"},                 // repaired
      {"", "."},           {"ab", ".ab"},
  };
  // An object's names stay put until it ends, as an encoder's do; the buffer is written over
  // between objects.
  std::vector<std::string> outer;
  for (size_t i = 0; i < cases.size(); ++i) outer.push_back("o" + std::to_string(i));
  std::string buffer;
  buffer.reserve(16);
  auto write = [&](base::RecordWriter& w) {
    w.beginObject();
    for (size_t i = 0; i < cases.size(); ++i) {
      w.member(outer[i]);
      w.beginList(2, false);
      for (size_t element = 0; element < 2; ++element) {
        w.element(element);
        w.beginObject();
        buffer.assign(cases[i].name);
        w.member(buffer);
        w.write(std::string_view("v"));
        w.endObject();
      }
      w.endList();
    }
    w.endObject();
  };
  auto table = std::make_shared<FieldTable>();
  base::Result<ProductRows> rows = flattenProductRows(*table, "p", ProductSource{write, [] { return Json(); }});
  ASSERT_TRUE(rows.ok()) << rows.error().message();
  std::vector<WantField> want;
  for (size_t i = 0; i < cases.size(); ++i) {
    for (const char* element : {"[0]", "[1]"}) {
      want.push_back({"p.o" + std::to_string(i) + element + cases[i].key, "v", {}});
    }
  }
  std::sort(want.begin(), want.end(), [](const WantField& a, const WantField& b) { return a.key < b.key; });
  expectFields(fieldsOf(table, *rows), want);
  for (uint32_t row = rows->begin; row < rows->end; ++row) {
    const uint32_t path = table->rows()[row].path;
    SCOPED_TRACE(table->path(path).view());
    EXPECT_EQ(table->memberNumberOf(path), table->internMember(table->memberOf(path)));
    EXPECT_EQ(table->memberNumberOf(table->parentOf(path)), table->internMember(table->memberOf(table->parentOf(path))));
  }
}

TEST(SemanticFieldsTest, KeysOfOneTextAreToldRepeatedWhateverMakesThem) {
  // The walk must tell repeated keys exactly where the reference flattening of the tree has
  // them, and give the same fields.
  struct Case {
    const char* what;
    Json product;
    bool repeated;
  };
  const std::vector<Case> cases = {
      {"a dotted name", obj({{"a", obj({{"b", "1"}})}, {"a.b", "2"}}), true},
      {"a trimmed name", obj({{"a ", "1"}, {"a", "2"}}), true},
      {"a name like an element", obj({{"l", arr({"x", obj({{"k", "v"}})})}, {"l[1].k", "w"}}), true},
      {"a bracket that names nothing", obj({{"a]", "1"}, {"a", obj({{"]", "2"}})}, {"a[", "3"}}), false},
      {"a dot made by no name", obj({{"", obj({{"", "1"}})}, {"x", "2"}}), false},
      {"plain names", obj({{"b", obj({{"c", "1"}})}, {"a", arr({obj({{"c", "2"}}), obj({{"c", "3"}})})}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json product = c.product;
    auto table = std::make_shared<FieldTable>();
    base::Result<ProductRows> viaWalk = flattenProductRows(*table, "p", treeSource(product));
    ASSERT_TRUE(viaWalk.ok());
    EXPECT_EQ(viaWalk->repeated, c.repeated);
    expectRowsAsReference(table, viaWalk, "p", product);
  }

  // A dotted literal met again in a later object, deep in a list, still has that object's keys
  // compared: only the second element holds the key it repeats.
  auto write = [](base::RecordWriter& w) {
    w.beginObject();
    w.member("l");
    w.beginList(2, false);
    for (size_t i = 0; i < 2; ++i) {
      w.element(i);
      w.beginObject();
      if (i == 1) {
        w.member("a");
        w.beginObject();
        w.member("b");
        w.write(std::string_view("inner"));
        w.endObject();
      }
      w.member("a.b");
      w.write(std::string_view("dotted"));
      w.endObject();
    }
    w.endList();
    w.endObject();
  };
  auto table = std::make_shared<FieldTable>();
  base::Result<ProductRows> rows = flattenProductRows(*table, "p", ProductSource{write, [] { return Json(); }});
  ASSERT_TRUE(rows.ok());
  EXPECT_TRUE(rows->repeated);
  expectFields(fieldsOf(table, mergeRepeatedRows(*table, *rows)), {{"p.l[0].a.b", "dotted", {}}, {"p.l[1].a.b", "inner", {}}});
}

// A record's events flatten to exactly the fields and survey its tree does.
template <typename Record>
void expectFlattensAsItsTree(const Record& record, const std::string& what) {
  SCOPED_TRACE(what);
  const Json tree = base::JsonObject::toJson(record);
  const AcceptedProductSurvey fromTree = surveyAcceptedProduct(tree);
  const AcceptedProductSurvey fromRecord = surveyProduct(recordSource(record));
  EXPECT_EQ(fromRecord.fields, fromTree.fields);
  EXPECT_EQ(fromRecord.treeBytes, fromTree.treeBytes);
  EXPECT_EQ(fromRecord.keyBytes, fromTree.keyBytes);
  EXPECT_EQ(fromRecord.nonFinite, fromTree.nonFinite);
  auto table = std::make_shared<FieldTable>();
  expectRowsAsReference(table, flattenProductRows(*table, "p", recordSource(record)), "p", tree);
}

TEST(SemanticFieldsTest, RecordsFlattenAsTheirTrees) {
  std::vector<std::string> contracts = {"examples/edge-inference.vorn", "examples/gpu-fabric.vorn"};
  for (const auto& entry : std::filesystem::directory_iterator("tests/golden")) {
    if (std::filesystem::exists(entry.path() / "contract.vorn")) contracts.push_back(entry.path() / "contract.vorn");
  }
  std::sort(contracts.begin(), contracts.end());
  size_t compiledContracts = 0;
  for (const std::string& path : contracts) {
    base::Result<dsl::CompileResult> compiled = dsl::CompileFile(path);
    if (!compiled.ok()) continue;
    ++compiledContracts;
    expectFlattensAsItsTree(compiled->Manifest, path + " manifest");
    expectFlattensAsItsTree(compiled->Program, path + " program");
    expectFlattensAsItsTree(compiled->Vorn, path + " lifecycle");
    for (const manifest::ManifestWorkload& workload : compiled->Manifest.Workloads) {
      expectFlattensAsItsTree(workload, path + " workload " + workload.Name);
    }
    for (const dsl::VornLifecycleRule& rule : compiled->Vorn.Reflexes.Scoped) {
      expectFlattensAsItsTree(rule, path + " reflex " + rule.ID);
    }
  }
  EXPECT_GE(compiledContracts, 10u);

  // Names a byte order puts between a member's own keys, a name written twice, a value the
  // encoder refuses and text that is not UTF-8.
  manifest::Manifest odd;
  odd.Metadata = std::map<std::string, std::string>{{"a", "1"}, {"a-b", "2"}, {"a.c", "3"}, {"b \xff", "\xfe"}};
  odd.Placement = std::map<std::string, std::string>{{" ", "blank"}, {"", "empty"}, {"z ", "trailing"}};
  odd.Workloads.resize(12);
  odd.Workloads[11].Labels = {{"k", "v"}};
  expectFlattensAsItsTree(odd, "odd names");
  manifest::ManifestWorkload twice;
  twice.Name = "outer";
  expectFlattensAsItsTree(twice, "workload");
}

// Each element of the lists asked for is surveyed as the element alone surveys.
template <typename Record, typename Element>
void expectElementsSurveyedAlone(const Record& record, std::string_view list, const std::vector<Element>& elements,
                                 const std::string& what) {
  SCOPED_TRACE(what);
  FieldTable table;
  std::vector<ElementSurveys> lists{ElementSurveys{std::string(list), {}, false}, ElementSurveys{".absent", {}, false}};
  ASSERT_TRUE(flattenProductRows(table, "p", recordSource(record), nullptr, lists).ok());
  EXPECT_FALSE(lists[1].found);
  if (elements.empty()) return;  // an empty list may be left out, or hold no element to survey
  ASSERT_TRUE(lists[0].found);
  ASSERT_EQ(lists[0].elements.size(), elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    const AcceptedProductSurvey alone = surveyProduct(recordSource(elements[i]));
    EXPECT_EQ(lists[0].elements[i].fields, alone.fields) << i;
    EXPECT_EQ(lists[0].elements[i].treeBytes, alone.treeBytes) << i;
    EXPECT_EQ(lists[0].elements[i].keyBytes, alone.keyBytes) << i;
  }
}

TEST(SemanticFieldsTest, ListElementsAreSurveyedAsTheyAreAlone) {
  std::vector<std::string> contracts = {"examples/edge-inference.vorn", "examples/gpu-fabric.vorn"};
  for (const auto& entry : std::filesystem::directory_iterator("tests/golden")) {
    if (std::filesystem::exists(entry.path() / "contract.vorn")) contracts.push_back(entry.path() / "contract.vorn");
  }
  std::sort(contracts.begin(), contracts.end());
  for (const std::string& path : contracts) {
    base::Result<dsl::CompileResult> compiled = dsl::CompileFile(path);
    if (!compiled.ok()) continue;
    expectElementsSurveyedAlone(compiled->Manifest, ".workloads", compiled->Manifest.Workloads, path + " workloads");
    expectElementsSurveyedAlone(compiled->Manifest, ".telemetry.metrics", compiled->Manifest.Telemetry.Metrics,
                                path + " metrics");
    expectElementsSurveyedAlone(compiled->Vorn, ".Reflexes.Scoped", compiled->Vorn.Reflexes.Scoped, path + " reflexes");
  }
  // Past ten elements "[10]" is a byte longer than "[9]"; odd names and texts count as alone.
  manifest::Manifest many;
  many.Workloads.resize(12);
  many.Workloads[11].Labels = {{"k \xff", "v"}};
  many.Workloads[10].Args = {"a", "b"};
  expectElementsSurveyedAlone(many, ".workloads", many.Workloads, "twelve workloads");

  // A list whose key is met twice (a name written twice) is taken for neither; met once, it is.
  auto listsOf = [](int times) {
    auto write = [times](base::RecordWriter& w) {
      w.beginObject();
      for (int i = 0; i < times; ++i) {
        w.member("l");
        w.beginList(1, false);
        w.element(0);
        w.beginObject();
        w.field("a", int64_t{1});
        w.endObject();
        w.endList();
      }
      w.endObject();
    };
    FieldTable table;
    std::vector<ElementSurveys> lists{ElementSurveys{".l", {}, false}};
    EXPECT_TRUE(flattenProductRows(table, "p", ProductSource{write, [] { return Json(); }}, nullptr, lists).ok());
    return lists[0];
  };
  EXPECT_FALSE(listsOf(2).found);
  const ElementSurveys once = listsOf(1);
  ASSERT_TRUE(once.found);
  ASSERT_EQ(once.elements.size(), 1u);
  EXPECT_EQ(once.elements[0].fields, 1u);
  EXPECT_EQ(once.elements[0].keyBytes, 2u);  // ".a"
}

}  // namespace
}  // namespace vorn::projection
