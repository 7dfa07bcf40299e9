/*
 * Checks how a media type and an example are picked from a content map, how path templates turn
 * into colon variables, and how security requirements become an auth block or a note. Inputs are
 * small JSON texts in tables, parsed by json() and handed to the function under test. Functions
 * that may have to follow a $ref also take an OpenApiContext, which holds the document and gathers
 * notes and variable names as it is used. The security test reads both back after its call, so it
 * needs a new context per row.
 */
#include <gtest/gtest.h>

#include "importers/openapi/content_pickers.h"
#include "importers/openapi/security_auth.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;

TEST(OpenApiPickers, MediaTypeByPass)
{
    struct Case {
        const char* content;
        const char* chosen;
    } cases[] = {
        {R"({"text/plain": {}, "application/vnd.api+json": {}, "application/xml": {}})", "application/vnd.api+json"},
        {R"({"text/plain": {}, "Application/JSON": {}})", "Application/JSON"},
        {R"({"application/xml": {}, "multipart/form-data": {}})", "multipart/form-data"},
        {R"({"text/html": {}, "application/octet-stream": {}})", "text/html"},
        {R"({"image/png": {}, "application/pdf": {}})", "image/png"},
        {R"({"application/x-www-form-urlencoded": {}, "*/*": {}})", "*/*"},
        {R"({"application/jsonlines": {}})", "application/jsonlines"},
    };
    for (const auto& c : cases) {
        Json content = json(c.content);
        auto choice = pick_media_type(content);
        // The choice is dereferenced next, so an empty one has to end the test here.
        ASSERT_TRUE(choice) << c.content;
        EXPECT_EQ(*choice->name, c.chosen);
    }
    EXPECT_FALSE(pick_media_type(Json::object()));
}

// An example key wins even when its value is null: the first row gives null, not the schema's
// string. An examples entry with only a summary supplies nothing, so the schema is used instead.
// An entry may be a $ref, which is why the context holds cat, and a plain list gives its first
// element.
TEST(OpenApiPickers, MediaExamples)
{
    OpenApiContext context(json(R"({"components": {"examples": {"cat": {"value": {"name": "Tom"}}}}})"));
    struct Case {
        const char* media;
        const char* expected;
    } cases[] = {
        {R"({"example": null, "schema": {"type": "string"}})", "null"},
        {R"({"examples": {"a": {"summary": "x"}}, "schema": {"type": "string"}})", R"("string")"},
        {R"({"examples": {"a": {"$ref": "#/components/examples/cat"}}})", R"({"name": "Tom"})"},
        {R"({"examples": [1, 2]})", "1"},
        {"{}", "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(media_example(context, json(c.media), ExampleUse::Request), json(c.expected)) << c.media;
}

TEST(OpenApiPickers, PathSegments)
{
    // The leading slash yields an empty first segment, so joining the segments with slashes
    // restores it.
    EXPECT_EQ(
        path_template_segments("/pets/{petId}/photos"), (std::vector<std::string> {"", "pets", ":petId", "photos"}));
    EXPECT_EQ(postman_path("/users/{userId}/"), "/users/:userId/");
    // An empty name makes no variable.
    EXPECT_EQ(postman_path("/a//{}"), "/a//{}");
}

// The capitals in Bearer and Digest check that a scheme is matched whatever its case, while the
// type HTTP is not recognised. alias stays inside the document and remote leads out of it.
const char* schemes_document = R"({"components": {"securitySchemes": {
    "bearer": {"type": "http", "scheme": "Bearer"},
    "basic": {"type": "http", "scheme": "basic"},
    "digest": {"type": "http", "scheme": "Digest"},
    "plainHttp": {"type": "http"},
    "key": {"type": "apiKey", "in": "header", "name": "X-Key"},
    "queryKey": {"type": "apiKey", "in": "query"},
    "cookieKey": {"type": "apiKey", "in": "cookie", "name": "sid"},
    "nowhereKey": {"type": "apiKey", "name": "k"},
    "oddKey": {"type": "apiKey", "in": "body", "name": "k"},
    "oauth": {"type": "oauth2", "flows": {}},
    "capital": {"type": "HTTP"},
    "untyped": {},
    "alias": {"$ref": "#/components/securitySchemes/bearer"},
    "remote": {"$ref": "other.yaml#/scheme"}}}})";

// An empty list becomes noauth, whereas [{}] and a value that is no list give no auth at all. An
// empty alternative is passed over, so [{}, {bearer}] gives bearer. Of two schemes in one
// requirement a single one is applied, here key.
TEST(OpenApiSecurity, RequirementsToAuthorization)
{
    struct Case {
        const char* requirements;
        const char* auth; // "" for none
        const char* label; // the authorization note, "" for none
    } cases[] = {
        {"[]", R"({"type": "noauth"})", ""},
        {"[{}]", "", ""},
        {R"("x")", "", ""},
        {R"([{}, {"bearer": []}])",
            R"({"type": "bearer", "bearer": [{"key": "token", "value": "{{bearerToken}}", "type": "string"}]})", ""},
        {R"([{"alias": []}])",
            R"({"type": "bearer", "bearer": [{"key": "token", "value": "{{bearerToken}}", "type": "string"}]})", ""},
        {R"([{"basic": []}])",
            R"({"type": "basic", "basic": [{"key": "username", "value": "{{basicUsername}}", "type": "string"},
                                                           {"key": "password", "value": "{{basicPassword}}", "type": "string"}]})",
            ""},
        {R"([{"key": [], "basic": []}])",
            R"({"type": "apikey", "apikey": [{"key": "key", "value": "X-Key", "type": "string"},
            {"key": "value", "value": "{{apiKey}}", "type": "string"}, {"key": "in", "value": "header", "type": "string"}]})",
            ""},
        {R"([{"queryKey": []}])",
            R"({"type": "apikey", "apikey": [{"key": "key", "value": "X-API-Key", "type": "string"},
            {"key": "value", "value": "{{apiKey}}", "type": "string"}, {"key": "in", "value": "query", "type": "string"}]})",
            ""},
        {R"([{"oauth": []}])", R"({"type": "oauth2", "oauth2": []})", ""},
        {R"([{"digest": []}])", "", "digest"},
        {R"([{"plainHttp": []}])", "", "http"},
        {R"([{"cookieKey": []}])", "", "API key in a cookie"},
        {R"([{"nowhereKey": []}])", "", "API key without a location"},
        {R"([{"oddKey": []}])", "", "API key in \"body\""},
        {R"([{"capital": []}])", "", "HTTP"},
        {R"([{"untyped": []}])", "", "untyped"},
        {R"([{"missing": []}])", "", "missing"},
        {R"([{"remote": []}])", "", "remote"},
    };
    for (const auto& c : cases) {
        // Notes and variable names pile up in a context, so sharing one would carry the digest
        // row's label into the rows after it.
        OpenApiContext context(json(schemes_document));
        auto auth = security_to_auth(context, json(c.requirements));
        if (*c.auth)
            EXPECT_EQ(auth, std::optional<Json>(json(c.auth))) << c.requirements;
        else
            EXPECT_FALSE(auth) << c.requirements;
        std::string label;
        for (const auto& note : context.notes())
            if (note.kind == NoteKind::UnappliedAuth)
                label = note.text;
        EXPECT_EQ(label, c.label) << c.requirements;
        // A scheme that is not applied must leave no variable behind: cookieKey, for one, may not
        // record apiKey.
        if (*c.label) {
            EXPECT_TRUE(context.variable_names().empty()) << c.requirements;
        }
    }
}

} // namespace
} // namespace lk::openapi
