/*
 * Checks how a $ref is followed within a document and what the context remembers on the way.
 * resolve_reference returns a pointer to the target, or null when the reference leads nowhere. The
 * context it is given counts loops and records external references, which the tests read after the
 * calls. The last two tests cover the text of variable references and of plain values.
 */
#include <gtest/gtest.h>

#include "importers/openapi/openapi_context.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;

Json ref_to(std::string_view text) { return Json {{"$ref", text}}; }

TEST(OpenApiReferences, FollowsLocalPointersWithEscapes)
{
    OpenApiContext context(json(R"({"components": {"schemas": {"Pet": {"type": "object"}}},
                                    "paths": {"/pets/{id}": {"get": {}}}})"));
    EXPECT_EQ(*resolve_reference(context, ref_to("#/components/schemas/Pet")), json(R"({"type": "object"})"));
    // ~1 stands for a slash inside a key and %7B and %7D for braces, so this names the single key
    // /pets/{id}. Without decoding it would be split into several steps.
    EXPECT_EQ(*resolve_reference(context, ref_to("#/paths/~1pets~1%7Bid%7D")), json(R"({"get": {}})"));
    // Compares addresses: a bare # has to give the document itself, not an equal copy.
    EXPECT_EQ(resolve_reference(context, ref_to("#")), &context.document());
    EXPECT_EQ(resolve_reference(context, ref_to("#components")), nullptr);
    EXPECT_EQ(resolve_reference(context, ref_to("#/components/schemas/Missing")), nullptr);
    // Neither the malformed pointer nor the missing name leaves a note; those are for references
    // out of the document.
    EXPECT_TRUE(context.notes().empty());
}

TEST(OpenApiReferences, LargeComponentMapsResolveEveryName)
{
    Json schemas = Json::object();
    for (int i = 0; i < 5000; ++i)
        schemas["S" + std::to_string(i)] = Json {{"title", i}};
    OpenApiContext context(Json {{"components", {{"schemas", schemas}}}});
    // Steps of 499 sample eleven names from S0 to S4990, and the title proves that each name led
    // to its own schema.
    for (int i = 0; i < 5000; i += 499)
        EXPECT_EQ((*resolve_reference(context, ref_to("#/components/schemas/S" + std::to_string(i))))["title"], i);
}

// A chain of n references: R0 -> R1 -> ... -> R(n-1) -> the schema.
Json chain_document(int n)
{
    Json schemas = Json::object();
    for (int i = 0; i < n; ++i)
        schemas["R" + std::to_string(i)] = ref_to("#/components/schemas/R" + std::to_string(i + 1));
    schemas["R" + std::to_string(n)] = Json {{"type", "string"}};
    return Json {{"components", {{"schemas", schemas}}}};
}

// The limit counts references followed, not names: 31 still reach the schema and 32 do not. A
// chain that is too long counts as a loop, even though it would end.
TEST(OpenApiReferences, ChainsOf32OrMoreAndLoopsLeadNowhere)
{
    struct Case {
        int length;
        bool resolves;
    } cases[] = {{1, true}, {31, true}, {32, false}, {10000, false}};
    for (const auto& c : cases) {
        // The reference passed to resolve_reference is the first link, so the document holds one
        // fewer. For length 1 the chain is empty and R0 is the schema itself.
        OpenApiContext context(chain_document(c.length - 1));
        const Json* target = resolve_reference(context, ref_to("#/components/schemas/R0"));
        EXPECT_EQ(target != nullptr, c.resolves) << c.length;
        EXPECT_EQ(context.reference_loops(), c.resolves ? 0u : 1u) << c.length;
    }
    // Here no schema exists to be reached, so the call has to give up by itself.
    OpenApiContext loop(json(R"({"a": {"$ref": "#/b"}, "b": {"$ref": "#/a"}})"));
    EXPECT_EQ(resolve_reference(loop, ref_to("#/a")), nullptr);
}

TEST(OpenApiReferences, ExternalReferencesAreNotedOncePerText)
{
    OpenApiContext context(Json::object());
    EXPECT_EQ(resolve_reference(context, ref_to("other.yaml#/Pet")), nullptr);
    EXPECT_EQ(resolve_reference(context, ref_to("other.yaml#/Pet")), nullptr);
    EXPECT_EQ(resolve_reference(context, ref_to("")), nullptr);
    ASSERT_EQ(context.notes().size(), 2u);
    EXPECT_EQ(context.notes()[0], (OpenApiNote {.kind = NoteKind::ExternalReference, .text = "other.yaml#/Pet"}));
    EXPECT_EQ(context.notes()[1].text, "");
}

// Two uses return the same text but leave one name, so the collection needs just one variable for
// them.
TEST(OpenApiReferences, VariableNamesAreRecordedOnce)
{
    OpenApiContext context(Json::object());
    EXPECT_EQ(variable_reference(context, "bearerToken"), "{{bearerToken}}");
    EXPECT_EQ(variable_reference(context, "bearerToken"), "{{bearerToken}}");
    EXPECT_EQ(context.variable_names(), std::vector<std::string> {"bearerToken"});
}

// Strings lose their quotes and objects become compact JSON. A null leaves its place between the
// commas empty, and an inner array is joined in turn, so [[1, 2], 3] reads 1,2,3.
TEST(OpenApiReferences, ValueText)
{
    struct Case {
        const char* value;
        const char* text;
    } cases[] = {
        {R"(["a", 1, null, true])", "a,1,,true"},
        {"8443", "8443"},
        {R"({"k": "v"})", R"({"k":"v"})"},
        {"null", ""},
        {R"([[1, 2], 3])", "1,2,3"},
        {"1.5", "1.5"},
        {R"("x y")", "x y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_text(json(c.value)), c.text) << c.value;
}

} // namespace
} // namespace lk::openapi
