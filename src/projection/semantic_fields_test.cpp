#include "projection/semantic_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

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
    base::Result<std::vector<SemanticField>> got = semanticFieldsFromAcceptedProduct(c.prefix, c.product, kProof);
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
    base::Result<std::vector<SemanticField>> got = semanticFieldsFromAcceptedProduct(c.prefix, c.product, kProof);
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
  base::Result<std::vector<SemanticField>> got = semanticFieldsFromAcceptedProduct("manifest", product, kProof);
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
  base::Result<std::vector<SemanticField>> got = semanticFieldsFromAcceptedProduct("p", obj({{"l", list}}), kProof);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(), "marshal accepted semantic product: json: unsupported value: NaN");
}

TEST(SemanticFieldsTest, SurveyedMergeActsOnItsSurvey) {
  // One survey serves both the reservation and the merge: the merge must keep honouring the
  // refused float it recorded, and otherwise give the fields the plain merge gives.
  Json list = arr({});
  for (int i = 0; i < 12; ++i) list.asArray().push_back(obj({{"v", Json(1.0)}}));
  list.asArray()[1] = obj({{"v", Json(std::numeric_limits<double>::quiet_NaN())}});
  list.asArray()[10] = obj({{"v", Json(-std::numeric_limits<double>::infinity())}});
  const Json refused = obj({{"l", list}});
  const AcceptedProductSurvey refusedSurvey = surveyAcceptedProduct(refused);
  EXPECT_TRUE(refusedSurvey.nonFinite);
  base::SharedTextPool texts;
  std::vector<SemanticField> fields;
  base::Status status = mergeSurveyedProductFields(fields, "p", refused, refusedSurvey, kProof, texts);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "marshal accepted semantic product: json: unsupported value: NaN");
  EXPECT_TRUE(fields.empty());

  const Json product = obj({{"b", "1"}, {"a", arr({"x", "y"})}, {"c", obj({{"d", Json(int64_t{2})}})}});
  const AcceptedProductSurvey survey = surveyAcceptedProduct(product);
  EXPECT_FALSE(survey.nonFinite);
  EXPECT_GE(survey.fields, 3u);
  std::vector<SemanticField> surveyed;
  std::vector<SemanticField> plain;
  ASSERT_TRUE(mergeSurveyedProductFields(surveyed, "manifest", product, survey, kProof, texts).ok());
  ASSERT_TRUE(mergeAcceptedProductFields(plain, "manifest", product, kProof, texts).ok());
  EXPECT_EQ(surveyed, plain);
  expectFields(surveyed, {{"manifest.a", "", {"x", "y"}}, {"manifest.b", "1", {}}, {"manifest.c.d", "2", {}}});
}

TEST(SemanticFieldsTest, ValuesFromOnePoolShareTheirText) {
  // Two elements carrying the same scalars, as every workload repeats the Vorn's values: each
  // distinct value is one text, whether it was a string, a number or an element of a list.
  base::SharedTextPool texts;
  std::vector<SemanticField> vorn;
  std::vector<SemanticField> workload;
  const Json product = obj({{"class", "inference"}, {"replicas", Json(int64_t{2})}, {"zones", arr({"a", "inference"})}});
  ASSERT_TRUE(mergeAcceptedProductFields(vorn, "manifest", product, kProof, texts).ok());
  ASSERT_TRUE(mergeAcceptedProductFields(workload, "workload", product, kProof, texts).ok());
  expectFields(workload, {{"workload.class", "inference", {}}, {"workload.replicas", "2", {}},
                          {"workload.zones", "", {"a", "inference"}}});
  ASSERT_EQ(vorn.size(), 3u);
  EXPECT_EQ(vorn[0].Value.data(), workload[0].Value.data());
  EXPECT_EQ(vorn[1].Value.data(), workload[1].Value.data());
  EXPECT_EQ(vorn[2].Values[1].data(), vorn[0].Value.data());
  EXPECT_EQ(texts.size(), 3u);
}

TEST(SemanticFieldsTest, KeysAndValuesTheSourceHoldsShareItsText) {
  // The Vorn holds every record under its path; an element holding one of those records repeats
  // the keys, which then share the Vorn's texts. A key the source lacks gets a text of its own,
  // and the fields are those a flattening without a source makes.
  base::SharedTextPool texts;
  const Json record = obj({{"name", "w1"}, {"gpu", obj({{"count", Json(int64_t{2})}})}, {"tags", arr({"a", "b"})}});
  const Json manifest = obj({{"workloads", arr({record, obj({{"name", "w2"}})})}});
  std::vector<SemanticField> vorn;
  ASSERT_TRUE(mergeAcceptedProductFields(vorn, "manifest", manifest, kProof, texts).ok());

  const Json element = obj({{"name", "w1"}, {"gpu", obj({{"count", Json(int64_t{2})}})}, {"tags", arr({"a", "b"})},
                            {"zone", "z"}});
  std::vector<SemanticField> shared;
  ASSERT_TRUE(mergeAcceptedProductFields(shared, "manifest.workloads[0]", element, kProof, FieldTexts(texts, &vorn)).ok());
  std::vector<SemanticField> plain;
  ASSERT_TRUE(mergeAcceptedProductFields(plain, "manifest.workloads[0]", element, kProof, texts).ok());
  EXPECT_EQ(shared, plain);
  ASSERT_EQ(shared.size(), 4u);
  auto vornKey = [&](std::string_view key) -> const char* {
    for (const SemanticField& field : vorn) {
      if (field.Key == key) return field.Key.data();
    }
    return nullptr;
  };
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(shared[i].Key.data(), vornKey(shared[i].Key)) << shared[i].Key;
  EXPECT_EQ(shared[3].Key, "manifest.workloads[0].zone");
  EXPECT_EQ(vornKey(shared[3].Key), nullptr);
  // A list equal to the source's under the same key is the source's list.
  ASSERT_EQ(vorn[2].Key, "manifest.workloads[0].tags");
  EXPECT_TRUE(shared[2].Values.sharesWith(vorn[2].Values));

  // Values that differ from the source's under the same keys are the element's own.
  const Json changed = obj({{"name", "w9"}, {"gpu", obj({{"count", "2"}})}, {"tags", arr({"a", "c"})}});
  std::vector<SemanticField> differing;
  ASSERT_TRUE(
      mergeAcceptedProductFields(differing, "manifest.workloads[0]", changed, kProof, FieldTexts(texts, &vorn)).ok());
  expectFields(differing, {{"manifest.workloads[0].gpu.count", "2", {}},
                           {"manifest.workloads[0].name", "w9", {}},
                           {"manifest.workloads[0].tags", "", {"a", "c"}}});
  EXPECT_FALSE(differing[2].Values.sharesWith(vorn[2].Values));

  // A source under other paths shares nothing and changes nothing.
  std::vector<SemanticField> elsewhere;
  ASSERT_TRUE(mergeAcceptedProductFields(elsewhere, "workload", element, kProof, FieldTexts(texts, &vorn)).ok());
  std::vector<SemanticField> alone;
  ASSERT_TRUE(mergeAcceptedProductFields(alone, "workload", element, kProof, texts).ok());
  EXPECT_EQ(elsewhere, alone);
}

TEST(SemanticFieldsTest, MergingInPlaceEqualsFlatteningThenMerging) {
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
    Json product;
  };
  base::SharedTextPool texts;
  const std::vector<Case> cases = {
      {"onto an element without fields", {}, "p", obj({{"b", "2"}, {"a", "1"}, {"l", twelve}})},
      {"after fields of another product", {field("q.a", "x"), field("pp.a", "y")}, "p", obj({{"a", "1"}})},
      {"an existing blank value is filled, the existing proof kept",
       {field("p.a", " "), field("z", "keep")},
       " p ",
       obj({{"a", "1"}, {"b", "2"}})},
      {"an existing key is matched trimmed", {field("  p.a ", "")}, "p", obj({{"a", "1"}})},
      {"an existing value stays", {field("p.a", "old")}, "p", obj({{"a", "new"}})},
      {"a repeated key within the product keeps its first field",
       {field("q", "x")},
       "m",
       obj({{"d.e", "flat"}, {"d", obj({{"e", "nested"}})}})},
      {"a scalar product equal to an existing key", {field("t", "")}, "t", Json("v")},
      {"an empty product", {field("p.a", "x")}, "p", Json()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::vector<SemanticField>> flattened = semanticFieldsFromAcceptedProduct(c.prefix, c.product, kProof);
    ASSERT_TRUE(flattened.ok());
    std::vector<SemanticField> want = mergeProjectionSemanticFields(c.existing, flattened.value());
    std::vector<SemanticField> got = c.existing;
    ASSERT_TRUE(mergeAcceptedProductFields(got, c.prefix, c.product, kProof, texts).ok());
    EXPECT_EQ(got, want);
  }

  // Fields the caller vouches for are not compared: another product's, under another prefix.
  std::vector<SemanticField> vouched = {field("reflex_program.a", "x")};
  std::vector<SemanticField> compared = vouched;
  const Json product = obj({{"b", "1"}, {"a", "2"}});
  ASSERT_TRUE(mergeAcceptedProductFields(vouched, "manifest", product, kProof, texts, 0).ok());
  ASSERT_TRUE(mergeAcceptedProductFields(compared, "manifest", product, kProof, texts).ok());
  EXPECT_EQ(vouched, compared);

  // A product the encoder refuses leaves the element's fields as they were.
  std::vector<SemanticField> fields = {field("p.a", "x")};
  const std::vector<SemanticField> before = fields;
  base::Status refused = mergeAcceptedProductFields(
      fields, "p", obj({{"b", "1"}, {"c", Json(std::numeric_limits<double>::infinity())}}), kProof, texts);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(fields, before);
  EXPECT_GE(surveyAcceptedProduct(obj({{"b", "1"}, {"l", twelve}})).fields, 25u);
}

}  // namespace
}  // namespace vorn::projection
