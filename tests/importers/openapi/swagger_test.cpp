/*
 * Checks the conversion of Swagger 2.0 documents to the OpenAPI 3 layout, mostly through tables of
 * input text and expected JSON. The upgrade tests parse a text with json(), pass the whole
 * document to swagger_to_openapi and compare parts of the document it returns. The last test calls
 * the response and string-list helpers directly. The tests share no state, so cases can be added
 * or moved freely.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importers/openapi/swagger_upgrade.h"
#include "importers/openapi/swagger_values.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;

// The first scheme in the list wins, and a missing list or one without strings, such as [1], gives
// https. Without a host only the base path is left, and without that an empty url, so the result
// holds one server entry in every case.
TEST(SwaggerUpgrade, ServerFromHostBasePathAndSchemes)
{
    struct Case {
        const char* document;
        const char* url;
    } cases[] = {
        {R"({"swagger": "2.0", "host": "h", "basePath": "/api", "schemes": ["http", "https"]})", "http://h/api"},
        {R"({"swagger": "2.0", "host": "h", "basePath": "/api"})", "https://h/api"},
        {R"({"swagger": "2.0", "host": "h", "schemes": [1]})", "https://h"},
        {R"({"swagger": "2.0", "basePath": "/api"})", "/api"},
        {R"({"swagger": "2.0"})", ""},
    };
    for (const auto& c : cases) {
        Json upgraded = swagger_to_openapi(json(c.document));
        EXPECT_EQ(upgraded["servers"], Json::array({Json {{"url", c.url}}})) << c.document;
        // components is written as an empty object even when the document has nothing to move
        // there.
        EXPECT_EQ(upgraded["components"], Json::object());
        // The upgrade does not mark its result as OpenAPI 3: the swagger member stays, as the key
        // list in the next test shows.
        EXPECT_FALSE(upgraded.contains("openapi"));
    }
}

// Members the upgrade sets that the document already has are replaced where they stand.
TEST(SwaggerUpgrade, SetMembersKeepTheirPlace)
{
    // The members to be written are all present beforehand with useless values: an empty servers
    // list and the number 1 for components and requestBody.
    Json upgraded = swagger_to_openapi(json(R"({"servers": [], "swagger": "2.0", "host": "h", "components": 1,
        "paths": {"/p": {"post": {"requestBody": 1, "responses": {}, "parameters": [
            {"in": "body", "name": "b", "schema": {"type": "object"}}]}}}})"));
    // The keys are gathered in iteration order and compared as a list, so a member that was erased
    // and appended again would fail the test even with the right value.
    std::vector<std::string> keys;
    for (const auto& [key, value] : upgraded.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> {"servers", "swagger", "host", "components", "paths"}));
    EXPECT_EQ(upgraded["servers"], json(R"([{"url": "https://h"}])"));
    EXPECT_EQ(upgraded["components"], Json::object());
    const Json& operation = upgraded["paths"]["/p"]["post"];
    // requestBody stands before responses and parameters in the source, so it must still come
    // first after the body parameter has been turned into it.
    EXPECT_EQ(operation.begin().key(), "requestBody");
    EXPECT_EQ(operation["requestBody"]["content"]["application/json"]["schema"], json(R"({"type": "object"})"));
}

TEST(SwaggerUpgrade, ComponentsMoveAndReferencesFollow)
{
    // The reference to Base sits inside an allOf list within a definition, so the rewriting of
    // references has to reach nested values and not just the operations.
    Json upgraded = swagger_to_openapi(json(R"({"swagger": "2.0",
        "definitions": {"Pet": {"allOf": [{"$ref": "#/definitions/Base"}]}, "Base": {}},
        "parameters": {"limit": {"name": "limit", "in": "query", "type": "integer", "minimum": 1, "x-example": 10}},
        "responses": {"NotFound": {"description": "gone"}},
        "securityDefinitions": {"b": {"type": "basic", "description": "x"}, "k": {"type": "apiKey", "in": "header", "name": "K"}},
        "paths": {"/p": {"get": {"parameters": [{"$ref": "#/parameters/limit"}],
                                 "responses": {"404": {"$ref": "#/responses/NotFound"}}}}}})"));
    // The parameter keeps its flat type and minimum and gains a schema that repeats them, with
    // x-example also becoming example in both places. Basic security turns into type http with
    // scheme basic and loses its description, while the apiKey entry passes through unchanged.
    EXPECT_EQ(upgraded["components"], json(R"({
        "schemas": {"Pet": {"allOf": [{"$ref": "#/components/schemas/Base"}]}, "Base": {}},
        "parameters": {"limit": {"name": "limit", "in": "query", "type": "integer", "minimum": 1, "x-example": 10,
                                 "schema": {"type": "integer", "minimum": 1, "example": 10}, "example": 10}},
        "responses": {"NotFound": {"description": "gone"}},
        "securitySchemes": {"b": {"type": "http", "scheme": "basic"}, "k": {"type": "apiKey", "in": "header", "name": "K"}}})"));
    EXPECT_EQ(upgraded["paths"]["/p"]["get"], json(R"({"parameters": [{"$ref": "#/components/parameters/limit"}],
                                                      "responses": {"404": {"$ref": "#/components/responses/NotFound"}}})"));
    EXPECT_FALSE(upgraded.contains("definitions"));
}

// The media type of the body comes from consumes. A JSON type is preferred to an earlier XML one,
// otherwise the listed type is used. An operation's own consumes replaces the document's even when
// empty, so [] over application/xml gives application/json. A file field makes the form multipart,
// and "Multipart/form-data" with a capital M does not do so for a form without files.
TEST(SwaggerUpgrade, BodyParametersBecomeRequestBodies)
{
    struct Case {
        const char* consumes; // document level
        const char* operation;
        // A body parameter without a schema still yields a schema member, set to null. For forms,
        // required lists the names of the required fields and is written even when empty.
        const char* request_body;
    } cases[] = {
        {R"(["application/xml", "application/vnd.x+json"])",
            R"({"parameters": [{"in": "body", "name": "b", "schema": {"type": "string"}}]})",
            R"({"content": {"application/vnd.x+json": {"schema": {"type": "string"}}}})"},
        {R"(["application/xml"])", R"({"parameters": [{"in": "body", "name": "b", "x-example": 1}]})",
            R"({"content": {"application/xml": {"schema": null, "example": 1}}})"},
        {R"(["application/xml"])", R"({"consumes": [], "parameters": [{"in": "body", "name": "b"}]})",
            R"({"content": {"application/json": {"schema": null}}})"},
        {"[]", R"({"parameters": [{"in": "formData", "name": "f", "type": "file", "description": "d"},
                                  {"in": "formData", "name": "age", "type": "integer", "required": true, "x-example": 3}]})",
            R"({"content": {"multipart/form-data": {"schema": {"type": "object", "properties": {
             "f": {"type": "string", "format": "binary", "description": "d"}, "age": {"type": "integer", "example": 3}},
             "required": ["age"]}}}})"},
        {R"(["Multipart/form-data"])", R"({"parameters": [{"in": "formData", "name": "a", "type": "string"}]})",
            R"({"content": {"application/x-www-form-urlencoded": {"schema": {"type": "object", "properties": {
             "a": {"type": "string"}}, "required": []}}}})"},
    };
    for (const auto& c : cases) {
        Json document = {
            {"swagger", "2.0"}, {"consumes", json(c.consumes)}, {"paths", {{"/p", {{"post", json(c.operation)}}}}}};
        // The operation is copied, because a reference taken through operator[] would point into
        // the returned temporary, which is gone at the end of this statement.
        Json operation = swagger_to_openapi(document)["paths"]["/p"]["post"];
        EXPECT_EQ(operation["requestBody"], json(c.request_body)) << c.operation;
        // The upgraded operation may have no parameters member, so an empty array stands in for
        // it.
        for (const auto& parameter : operation.value("parameters", Json::array()))
            EXPECT_NE(parameter.value("in", ""), "body");
    }
}

TEST(SwaggerUpgrade, PathLevelBodyIsSharedUnlessTheOperationHasItsOwn)
{
    // put has no parameters and takes the body of the path, while post keeps its own. x-extra
    // looks like an operation but is not an HTTP method, so its body parameter must stay as it is.
    Json upgraded = swagger_to_openapi(json(R"({"swagger": "2.0", "paths": {"/p": {
        "parameters": [{"in": "body", "name": "shared", "schema": {"type": "string"}}, {"in": "query", "name": "q", "type": "string"}],
        "put": {}, "post": {"parameters": [{"in": "body", "name": "own", "schema": {"type": "integer"}}]},
        "x-extra": {"parameters": [{"in": "body"}]}}}})"));
    const Json& path = upgraded["paths"]["/p"];
    EXPECT_EQ(path["put"]["requestBody"]["content"]["application/json"]["schema"], json(R"({"type": "string"})"));
    EXPECT_EQ(path["post"]["requestBody"]["content"]["application/json"]["schema"], json(R"({"type": "integer"})"));
    // Only the body leaves the shared list. The query parameter stays at path level and gets its
    // schema there.
    EXPECT_EQ(
        path["parameters"], json(R"([{"in": "query", "name": "q", "type": "string", "schema": {"type": "string"}}])"));
    EXPECT_EQ(path["x-extra"], json(R"({"parameters": [{"in": "body"}]})"));
}

TEST(SwaggerValues, Responses)
{
    // The media type of a schema is chosen from produces, with JSON preferred and application/json
    // used for an empty list, while examples bring their own type. A response without a
    // description gets an empty one, and so does a value that is no object, such as 5. A reference
    // is returned unchanged.
    struct Case {
        const char* response;
        std::vector<std::string> produces;
        const char* expected;
    } cases[] = {
        {R"({"description": "OK", "schema": {"type": "string"}})", {"application/xml", "application/json"},
            R"({"description": "OK", "content": {"application/json": {"schema": {"type": "string"}}}})"},
        {R"({"description": "OK", "schema": {}})", {"text/plain"},
            R"({"description": "OK", "content": {"text/plain": {"schema": {}}}})"},
        {R"({"description": "OK", "schema": {}})", {},
            R"({"description": "OK", "content": {"application/json": {"schema": {}}}})"},
        {R"({"description": "OK", "examples": {"application/xml": "x"}})", {},
            R"({"description": "OK", "content": {"application/xml": {"example": "x"}}})"},
        {R"({"headers": {}})", {}, R"({"description": ""})"},
        {"5", {}, R"({"description": ""})"},
        {R"({"$ref": "#/r"})", {}, R"({"$ref": "#/r"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upgrade_swagger_response(json(c.response), c.produces), json(c.expected)) << c.response;
    // string_list takes a pointer, so an absent member can be passed as null and gives an empty
    // list. Items that are not strings are dropped.
    EXPECT_EQ(string_list(nullptr), std::vector<std::string> {});
    Json mixed = json(R"(["a", 1, "b"])");
    EXPECT_EQ(string_list(&mixed), (std::vector<std::string> {"a", "b"}));
}

} // namespace
} // namespace lk::openapi
