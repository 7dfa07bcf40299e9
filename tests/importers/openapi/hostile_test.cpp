/*
 * Converts circular, very wide, very deep or very long documents and checks that the conversion
 * finishes, keeps its output bounded and reports what it left out. Several tests build their
 * document with answering_with and ref_to. Those that expect a cut or a loop look for its note at
 * the end of the list, with a count of the places concerned.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "importers/openapi/openapi_to_postman.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;

// A document whose one operation answers with the schema; `schemas` are its components.
Json answering_with(Json schema, Json schemas)
{
    // The same schema goes into the request body and the 200 response, so one costly schema is cut
    // twice and gives a count of 2. It is used twice and therefore copied; only `schemas` can be
    // moved.
    return {{"openapi", "3.0.0"}, {"servers", Json::array({Json {{"url", "https://x.test"}}})},
        {"components", {{"schemas", std::move(schemas)}}},
        {"paths",
            {{"/p",
                {{"post",
                    {{"requestBody", {{"content", {{"application/json", {{"schema", schema}}}}}}},
                        {"responses",
                            {{"200",
                                {{"description", "ok"},
                                    {"content", {{"application/json", {{"schema", schema}}}}}}}}}}}}}}}};
}

// The name goes into the pointer unescaped, so it must not contain a slash or a tilde.
Json ref_to(const std::string& name) { return {{"$ref", "#/components/schemas/" + name}}; }

bool has_note(const std::vector<OpenApiNote>& notes, NoteKind kind)
{
    return std::any_of(notes.begin(), notes.end(), [kind](const OpenApiNote& note) { return note.kind == kind; });
}

TEST(OpenApiHostile, AllOfCycleConverts)
{
    // A includes B and itself, and B includes A again. The references back to A add nothing, so
    // only the property `b` from B is left in the example.
    Json schemas = json(R"({"A": {"allOf": [{"$ref": "#/components/schemas/B"}, {"$ref": "#/components/schemas/A"}]},
                            "B": {"allOf": [{"$ref": "#/components/schemas/A"}], "properties": {"b": {"type": "string"}}}})");
    auto converted = openapi_to_postman(answering_with(ref_to("A"), schemas), "f");
    EXPECT_EQ(converted.collection["item"][0]["response"][0]["body"], "{\n  \"b\": \"string\"\n}");
}

TEST(OpenApiHostile, SchemaThatDoublesPerLevelIsCutAndReported)
{
    // Each of the 60 levels has 200 properties that all refer to the next level, so full expansion
    // would need 200 to the power of 60 values. Only the limit on the output can end this; there
    // is no cycle to detect.
    Json schemas = Json::object();
    for (int level = 0; level < 60; ++level) {
        Json properties = Json::object();
        for (int k = 0; k < 200; ++k)
            properties["p" + std::to_string(k)] = ref_to("L" + std::to_string(level + 1));
        schemas["L" + std::to_string(level)] = Json {{"type", "object"}, {"properties", properties}};
    }
    auto converted = openapi_to_postman(answering_with(ref_to("L0"), schemas), "f");
    const Json& item = converted.collection["item"][0];
    // The bound is 2 MiB, or 2,097,152 bytes, for each of the two texts.
    EXPECT_LE(item["request"]["body"]["raw"].get_ref<const std::string&>().size(), std::size_t(2) << 20);
    EXPECT_LE(item["response"][0]["body"].get_ref<const std::string&>().size(), std::size_t(2) << 20);
    // An assertion, because back() on the next line needs a list that is not empty.
    ASSERT_TRUE(has_note(converted.notes, NoteKind::ExamplesCut));
    EXPECT_EQ(converted.notes.back(), (OpenApiNote {.kind = NoteKind::ExamplesCut, .count = 2}));
}

// Every object made from W merges 5,000 `allOf` members; W is met 40,000 times.
TEST(OpenApiHostile, WideAllOfIsChargedToTheBudget)
{
    Json schemas = Json::object();
    Json all_of = Json::array();
    for (int k = 0; k < 5000; ++k) {
        schemas["P" + std::to_string(k)] = Json {{"properties", {{"p" + std::to_string(k), {{"type", "integer"}}}}}};
        all_of.push_back(ref_to("P" + std::to_string(k)));
    }
    schemas["W"] = Json {{"allOf", all_of}};
    Json x_properties = Json::object();
    Json top_properties = Json::object();
    // Top has 200 properties that refer to X, and X has 200 that refer to W, which gives the
    // 40,000 uses. Without a limit that would be 200 million merged members for each example.
    for (int k = 0; k < 200; ++k) {
        x_properties["b" + std::to_string(k)] = ref_to("W");
        top_properties["a" + std::to_string(k)] = ref_to("X");
    }
    schemas["X"] = Json {{"properties", x_properties}};
    schemas["Top"] = Json {{"properties", top_properties}};
    auto converted = openapi_to_postman(answering_with(ref_to("Top"), schemas), "f");
    EXPECT_EQ(converted.notes.back(), (OpenApiNote {.kind = NoteKind::ExamplesCut, .count = 2}));
}

// A body repeated in every saved example counts against the import's allowance too.
TEST(OpenApiHostile, RepeatedRequestBodiesAreBounded)
{
    // A hundred responses, codes 200 to 299, each save a copy of the request with its 10,000-byte
    // body.
    Json responses = Json::object();
    for (int code = 200; code < 300; ++code)
        responses[std::to_string(code)] = Json {{"description", "ok"}};
    Json document = {{"openapi", "3.0.0"},
        {"paths",
            {{"/p",
                {{"post",
                    {{"requestBody", {{"content", {{"text/plain", {{"example", std::string(10000, 'x')}}}}}}},
                        {"responses", responses}}}}}}}};
    // The allowance is lowered so that it runs out partway: 25 copies of 10,000 bytes make exactly
    // 250,000. The other 75 examples are still saved, but without the body, and are counted in the
    // note.
    auto converted = openapi_to_postman(document, "f", ExampleLimits {.bytes_per_import = 250'000});
    const Json& examples = converted.collection["item"][0]["response"];
    ASSERT_EQ(examples.size(), 100u);
    std::size_t with_body = 0;
    // contains() gives a bool, which adds 1 for an example that kept its body and 0 for one that
    // did not.
    for (const auto& example : examples)
        with_body += example["originalRequest"].contains("body");
    EXPECT_EQ(with_body, 25u);
    EXPECT_EQ(converted.notes.back(), (OpenApiNote {.kind = NoteKind::ExamplesCut, .count = 75}));
}

TEST(OpenApiHostile, LongReferenceChainAndLoopAreReported)
{
    // The chain C0 to C10000 does end in a string schema, while Loop1 and Loop2 refer only to each
    // other.
    Json schemas = Json::object();
    for (int i = 0; i < 10000; ++i)
        schemas["C" + std::to_string(i)] = ref_to("C" + std::to_string(i + 1));
    schemas["C10000"] = Json {{"type", "string"}};
    schemas["Loop1"] = ref_to("Loop2");
    schemas["Loop2"] = ref_to("Loop1");
    Json document = answering_with(ref_to("C0"), schemas);
    // The loop is used where a parameter and a response are expected, so those lookups must end
    // too, not just the ones for schemas.
    document["paths"]["/loop"] = {{"get",
        {{"parameters", Json::array({ref_to("Loop1")})},
            {"responses", {{"200", {{"$ref", "#/components/schemas/Loop1"}}}}}}}};
    auto converted = openapi_to_postman(document, "f");
    const Json& items = converted.collection["item"];
    ASSERT_EQ(items.size(), 2u);
    // The chain is given up before its end: following it fully would have given a string.
    EXPECT_EQ(items[0]["request"]["body"]["raw"], "null");
    // The response that cannot be resolved still gives a saved example, named after its status
    // code.
    EXPECT_EQ(items[1]["response"][0]["name"], "200 OK");
    EXPECT_EQ(converted.notes.back(), (OpenApiNote {.kind = NoteKind::ReferenceLoops, .count = 2}));
}

TEST(OpenApiHostile, HundredThousandOperations)
{
    Json paths = Json::object();
    // Entries are appended straight to the container under the ordered object. Inserting by key
    // searches all earlier entries, which would make 100,000 insertions quadratic. Appending
    // checks for no duplicates, so the keys must differ, which the index ensures.
    auto& members = paths.get_ref<Json::object_t&>();
    for (int i = 0; i < 100000; ++i)
        static_cast<Json::object_t::Container&>(members).emplace_back("/r" + std::to_string(i) + "/{id}",
            Json {{"get",
                {{"tags", Json::array({"t" + std::to_string(i % 1000)})},
                    {"parameters", Json::array({Json {{"name", "id"}, {"in", "path"}}})},
                    {"responses", {{"200", {{"description", "ok"}}}}}}}});
    Json document = {{"openapi", "3.0.0"}, {"paths", std::move(paths)}};
    auto converted = openapi_to_postman(document, "f");
    const Json& folders = converted.collection["item"];
    // Tags repeat every 1,000 operations, so there are 1,000 folders of 100 requests each. The sum
    // below shows that no request is lost or doubled.
    ASSERT_EQ(folders.size(), 1000u);
    std::size_t requests = 0;
    for (const auto& folder : folders)
        requests += folder["item"].size();
    EXPECT_EQ(requests, 100000u);
    EXPECT_EQ(converted.collection["_larkspire_openapi"]["operations"].size(), 100000u);
}

} // namespace
} // namespace lk::openapi
