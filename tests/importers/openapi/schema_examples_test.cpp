/*
 * Checks the example values made from schemas and the limits that keep them finite.
 * example_from_schema walks a schema, follows references through the context and returns a value,
 * with null where it has to stop. Depth, properties per object, and nodes per example and per
 * import are all bounded. The node count lives in the context, so examples made from one context
 * share an allowance and their order matters. The tests of that allowance therefore reuse a
 * context, while the example() helper makes a new one for each call.
 */
#include <gtest/gtest.h>

#include "importers/openapi/json_access.h"
#include "importers/openapi/schema_examples.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;

// Builds a context for this one call, so no count or note from an earlier example can affect the
// result.
Json example(std::string_view document, std::string_view schema, ExampleUse use = ExampleUse::Response)
{
    OpenApiContext context(json(document));
    return example_from_schema(context, json(schema), use);
}

// A given value beats a made one, and example is asked before enum and default before const. An
// empty enum or examples is ignored. Among several types null is skipped if another is there.
// Without a type, properties imply an object and items an array. Items that yield nothing give an
// empty array, while a property whose reference is missing stays, as null.
TEST(OpenApiExamples, ValuesByKind)
{
    struct Case {
        const char* schema;
        const char* expected;
    } cases[] = {
        {R"({"type": ["null", "string"]})", R"("string")"},
        {R"({"type": ["null"]})", "null"},
        {R"({"type": []})", "null"},
        {R"({"type": "integer"})", "0"},
        {R"({"type": "integer", "minimum": 5})", "5"},
        {R"({"type": "number", "minimum": 1.5})", "1.5"},
        {R"({"type": "string", "format": "password"})", R"("")"},
        {R"({"type": "string", "format": "int64"})", R"("string")"},
        {R"({"type": "string", "format": "date-time"})", R"("2024-01-31T12:00:00Z")"},
        {R"({"type": "string", "enum": [], "examples": {}})", R"("string")"},
        {R"({"example": null, "enum": ["a"]})", "null"},
        {R"({"default": 3, "const": 4})", "3"},
        {R"({"examples": [7, 8]})", "7"},
        {R"({"oneOf": [{"type": "boolean"}, {"type": "string"}]})", "true"},
        {R"({"properties": {"a": {"type": "boolean"}}})", R"({"a": true})"},
        {R"({"items": {"type": "integer"}})", "[0]"},
        {"{}", "null"},
        {R"({"type": "object"})", "{}"},
        {R"({"type": "array", "items": {}})", "[]"},
        {R"({"type": "object", "properties": {"p": {"$ref": "#/components/schemas/Missing"}}})", R"({"p": null})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(example(R"({"components": {"schemas": {}}})", c.schema), json(c.expected)) << c.schema;
}

TEST(OpenApiExamples, ReadOnlyAndWriteOnlyDependOnUse)
{
    // flag has the string "true" for readOnly, which is not the boolean, so it appears in both
    // directions.
    const char* schema = R"({"properties": {"id": {"type": "integer", "readOnly": true},
                                            "secret": {"type": "string", "writeOnly": true},
                                            "flag": {"type": "string", "readOnly": "true"}}})";
    EXPECT_EQ(example("{}", schema, ExampleUse::Request), json(R"({"secret": "string", "flag": "string"})"));
    EXPECT_EQ(example("{}", schema, ExampleUse::Response), json(R"({"id": 0, "flag": "string"})"));
}

// A reference is cut only if it is already open further up the same path, not because it was used
// before.
TEST(OpenApiExamples, SelfReferenceStopsOnThePathOnly)
{
    const char* document = R"({"components": {"schemas": {
        "Node": {"type": "object", "properties": {"child": {"$ref": "#/components/schemas/Node"}}},
        "Pair": {"type": "object", "properties": {"a": {"$ref": "#/components/schemas/Leaf"},
                                                  "b": {"$ref": "#/components/schemas/Leaf"}}},
        "Leaf": {"type": "object", "properties": {"x": {"type": "integer"}}}}}})";
    // Node is open when its child refers to it again, so the first child is already null.
    EXPECT_EQ(example(document, R"({"$ref": "#/components/schemas/Node"})"), json(R"({"child": null})"));
    // The outer schema is written inline and is not Node itself, so Node is entered once below it
    // and the null comes one level later.
    EXPECT_EQ(
        example(document, R"({"type": "object", "properties": {"child": {"$ref": "#/components/schemas/Node"}}})"),
        json(R"({"child": {"child": null}})"));
    // a and b both use Leaf but side by side: it is closed again after a, so b is filled too.
    EXPECT_EQ(example(document, R"({"$ref": "#/components/schemas/Pair"})"), json(R"({"a": {"x": 0}, "b": {"x": 0}})"));
}

TEST(OpenApiExamples, ThirteenLevelsAreMade)
{
    Json schemas = Json::object();
    // L13, the last, has no properties and would give {} if it were made. A null in its place can
    // therefore come only from the depth limit.
    for (int i = 0; i < 14; ++i)
        schemas["L" + std::to_string(i)] = i == 13
            ? Json {{"type", "object"}, {"properties", Json::object()}}
            : Json {{"type", "object"},
                  {"properties", {{"next", {{"$ref", "#/components/schemas/L" + std::to_string(i + 1)}}}}}};
    OpenApiContext context(Json {{"components", {{"schemas", schemas}}}});
    Json value = example_from_schema(context, Json {{"$ref", "#/components/schemas/L0"}}, ExampleUse::Response);
    const Json* level = &value;
    // value is the first level, made from L0, so twelve steps down lead to the thirteenth, made
    // from L12.
    for (int depth = 0; depth < 12; ++depth)
        level = &(*level)["next"];
    EXPECT_TRUE((*level)["next"].is_null());
    EXPECT_TRUE(level->is_object());
}

TEST(OpenApiExamples, ObjectsKeepAtMost200Properties)
{
    Json properties = Json::object();
    for (int i = 0; i < 250; ++i)
        properties["p" + std::to_string(i)] = i < 10 ? Json {{"type", "integer"}, {"readOnly", true}}
                                                     : Json {{"type", "integer"}};
    OpenApiContext context(Json::object());
    Json value = example_from_schema(context, Json {{"properties", properties}}, ExampleUse::Request);
    // The limit applies before read-only properties are dropped: p0 to p199 are taken, and of
    // these p0 to p9 don't belong in a request, which leaves 190. Dropping them first would give
    // 200 and let p200 in.
    EXPECT_EQ(value.size(), 190u);
    EXPECT_FALSE(value.contains("p200"));
}

// A and B both define id. A comes first in allOf and wins over B, then the schema's own boolean
// replaces A's string. The replacement keeps its place in the list, so the order is id, a, b.
TEST(OpenApiExamples, AllOfMergesFirstDefinitionAndOwnOverrides)
{
    OpenApiContext context(json(R"({"components": {"schemas": {
        "A": {"properties": {"id": {"type": "string"}, "a": {"type": "integer"}}},
        "B": {"properties": {"id": {"type": "integer"}, "b": {"type": "boolean"}}}}}})"));
    Json schema = json(R"({"allOf": [{"$ref": "#/components/schemas/A"}, {"$ref": "#/components/schemas/B"}],
                           "properties": {"id": {"type": "boolean"}}})");
    PropertyList properties = collect_properties(context, schema);
    ASSERT_EQ(properties.size(), 3u);
    EXPECT_EQ(properties[0].first, "id");
    EXPECT_EQ(*properties[0].second, json(R"({"type": "boolean"})"));
    EXPECT_EQ(properties[1].first, "a");
    EXPECT_EQ(properties[2].first, "b");
}

// A includes B and B includes A. The second visit to A adds nothing, but what both had to offer is
// kept.
TEST(OpenApiExamples, AllOfCycleEnds)
{
    OpenApiContext context(json(R"({"components": {"schemas": {
        "A": {"allOf": [{"$ref": "#/components/schemas/B"}], "properties": {"a": {"type": "integer"}}},
        "B": {"allOf": [{"$ref": "#/components/schemas/A"}], "properties": {"b": {"type": "integer"}}}}}})"));
    Json value = example_from_schema(context, json(R"({"$ref": "#/components/schemas/A"})"), ExampleUse::Response);
    EXPECT_EQ(value, json(R"({"a": 0, "b": 0})"));
}

// Each level refers twice to the next one: without a budget the example would
// double in size with every level down to the depth limit.
TEST(OpenApiExamples, TheBudgetCutsExamplesThatDoublePerLevel)
{
    Json schemas = Json::object();
    for (int i = 0; i < 40; ++i) {
        Json next = {{"$ref", "#/components/schemas/D" + std::to_string(i + 1)}};
        Json properties = Json::object();
        // With eight references to the next level, the objects below D0 number 8, then 64, 512 and
        // 4096, so 1000 nodes run out long before the depth limit does.
        for (int k = 0; k < 8; ++k)
            properties["p" + std::to_string(k)] = next;
        schemas["D" + std::to_string(i)] = Json {{"type", "object"}, {"properties", properties}};
    }
    schemas["D40"] = Json {{"type", "string"}};
    OpenApiContext context(Json {{"components", {{"schemas", schemas}}}},
        ExampleLimits {.nodes_per_example = 1000, .nodes_per_import = 2500});
    // The import has 2500 nodes: two examples of up to 1000 leave 500 for the third and nothing
    // for the fourth. All four count as cut.
    for (int round = 0; round < 4; ++round) {
        Json value = example_from_schema(context, Json {{"$ref", "#/components/schemas/D0"}}, ExampleUse::Response);
        // Allows 16 bytes of text per node, so a budget that failed to hold would show in the size
        // of the output.
        EXPECT_LE(value.dump().size(), 1000u * 16) << round;
    }
    EXPECT_EQ(context.examples().cut_examples(), 4u);
    // The import's allowance is spent: later examples are null at once.
    EXPECT_TRUE(
        example_from_schema(context, Json {{"$ref", "#/components/schemas/D0"}}, ExampleUse::Response).is_null());
}

// A reference met again gives the same example, as a value or as text, and costs the
// allowance again: the fourth use no longer fits the import's allowance and is cut.
TEST(OpenApiExamples, AReferenceMadeAgainIsChargedAgain)
{
    Json document = json(R"({"components": {"schemas": {"A": {"type": "object", "properties": {
        "one": {"type": "string"}, "two": {"type": "integer"}, "three": {"type": "boolean"}}}}}})");
    // Copies the document, which is moved into the second context later. The braces matter: with
    // parentheses this would declare a function.
    OpenApiContext fresh {Json(document)};
    Json whole = example_from_schema(fresh, json(R"({"type": "object", "properties": {
        "one": {"type": "string"}, "two": {"type": "integer"}, "three": {"type": "boolean"}}})"),
        ExampleUse::Response);
    ASSERT_EQ(whole, json(R"({"one": "string", "two": 0, "three": true})"));
    // The cost is measured on the same schema written inline, so the test does not depend on how
    // nodes are counted.
    const std::size_t nodes = fresh.examples().example_nodes();

    // Room for three and a half examples: if one cost 4 nodes, the limit would be 14, three uses
    // would take 12, and the 2 left would not do for a fourth.
    OpenApiContext context(std::move(document), ExampleLimits {.nodes_per_import = nodes * 3 + nodes / 2});
    const Json reference = json(R"({"$ref": "#/components/schemas/A"})");
    EXPECT_EQ(example_from_schema(context, reference, ExampleUse::Response), whole);
    EXPECT_EQ(pretty_example_from_schema(context, reference, ExampleUse::Response), pretty_json(whole));
    // A copy is another object with the same content; it must give the same example as the
    // original reference.
    EXPECT_EQ(example_from_schema(context, Json(reference), ExampleUse::Response), whole);
    EXPECT_EQ(context.examples().cut_examples(), 0u);
    EXPECT_NE(example_from_schema(context, reference, ExampleUse::Response), whole);
    EXPECT_EQ(context.examples().cut_examples(), 1u);
}

} // namespace
} // namespace lk::openapi
