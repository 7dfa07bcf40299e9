/*
 * Checks what one operation becomes: the item's name, URL, headers, body, authorization and saved
 * examples. Many tests pass a JSON fragment to convert_operation, which wraps it in a document and
 * returns the first item with the notes. Tests that need another method or parameters on the path
 * write the whole document themselves. Expected values are mostly complete JSON, so a surplus
 * member fails a test as well.
 */
#include <gtest/gtest.h>

#include "importers/openapi/openapi_to_postman.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;

// The single request item of a document with one operation.
struct OneOperation {
    // Both members are copies, so they stay valid after the converted collection is gone.
    Json item;
    std::vector<OpenApiNote> notes;
};

// The operation is placed under `get`. `extra` goes directly before `paths`, so it must be empty
// or hold whole members ending in a comma. Neither it nor `path` is escaped. The operation should
// carry no tags, because the first item would then be a folder instead of the request.
OneOperation convert_operation(std::string_view operation, std::string_view path = "/p", std::string_view extra = "")
{
    // A server is given so that no note about a missing one mixes with the notes a test counts.
    std::string document = R"({"openapi": "3.0.0", "servers": [{"url": "https://api.test"}], )" + std::string(extra) +
        R"("paths": {")" + std::string(path) + R"(": {"get": )" + std::string(operation) + "}}}";
    auto converted = openapi_to_postman(json(document), "fallback");
    return {converted.collection["item"][0], converted.notes};
}

TEST(OpenApiOperations, Names)
{
    // A blank summary falls through to the operationId, but an empty operationId is taken as it is
    // and gives an empty name. Method and path are used when neither member exists.
    struct Case {
        const char* operation;
        const char* name;
    } cases[] = {
        {R"({"summary": "  List pets ", "operationId": "x"})", "List pets"},
        {R"({"summary": "   ", "operationId": "listPets"})", "listPets"},
        {R"({"operationId": ""})", ""},
        {"{}", "GET /pets/{id}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert_operation(c.operation, "/pets/{id}").item["name"], c.name) << c.operation;
}

TEST(OpenApiOperations, ParametersAndUrl)
{
    // Each parameter shows one source of a value: an example, the first entry of an enum, an
    // array, or a default. Numbers become text.
    Json item = convert_operation(R"({"parameters": [
        {"name": "limit", "in": "query", "required": true, "example": 10},
        {"name": "tag", "in": "query", "schema": {"enum": ["a", "b"]}},
        {"name": "ids", "in": "query", "required": true, "example": [1, 2]},
        {"name": "id", "in": "path", "schema": {"default": 7}, "description": "the id"},
        {"name": "Accept", "in": "header"}, {"name": "AUTHORIZATION", "in": "header"},
        {"name": "X-Trace", "in": "header", "example": "t"},
        {"name": "odd", "in": "body"}]})",
        "/pets/{id}/")
                    .item;
    // An array repeats its key, once per element. The optional `tag` is listed as disabled and
    // stays out of `raw`, which holds only the enabled entries. `{id}` becomes `:id`, and the
    // trailing slash of the path is kept.
    EXPECT_EQ(item["request"]["url"], json(R"({"raw": "{{baseUrl}}/pets/:id/?limit=10&ids=1&ids=2",
        "query": [{"key": "limit", "value": "10"}, {"key": "tag", "value": "a", "disabled": true},
                  {"key": "ids", "value": "1"}, {"key": "ids", "value": "2"}],
        "variable": [{"key": "id", "value": "7", "description": "the id"}]})"));
    // Accept and Authorization are dropped whatever their letter case. X-Trace is optional and so
    // disabled, and the parameter with `in` set to `body` ends up neither here nor in the URL.
    EXPECT_EQ(item["request"]["header"], json(R"([{"key": "X-Trace", "value": "t", "disabled": true}])"));
}

TEST(OpenApiOperations, OperationParametersOverridePathOnesInPlace)
{
    // A parameter is identified by name and `in` together. The operation's `id` in the path
    // replaces the shared one, while the shared `id` in the query survives.
    std::string document = R"({"openapi": "3.0.0", "paths": {"/p/{id}": {
        "parameters": [{"name": "id", "in": "path", "example": "path"}, {"name": "id", "in": "query", "example": "q", "required": true}],
        "get": {"parameters": [{"name": "id", "in": "path", "example": "op"}]}}}})";
    Json url = openapi_to_postman(json(document), "f").collection["item"][0]["request"]["url"];
    EXPECT_EQ(url["variable"], json(R"([{"key": "id", "value": "op"}])"));
    EXPECT_EQ(url["raw"], "{{baseUrl}}/p/:id?id=q");
}

// Values from the description cannot change the URL or the Cookie header.
TEST(OpenApiOperations, QueryAndCookieValuesAreEncoded)
{
    auto converted = convert_operation(R"({"parameters": [
        {"name": "q", "in": "query", "required": true, "example": "a&b=c #d+e%"},
        {"name": "k&x", "in": "query", "required": true, "example": "v"},
        {"name": "a", "in": "cookie", "example": "1; admin=true"},
        {"name": "b", "in": "cookie", "example": "2, 3\r\nX-Evil: 1"}]})");
    const Json& request = converted.item["request"];
    // An ampersand, space, hash, plus or percent sign would change how the query is read, so each
    // is percent-encoded, in keys as well as values. An equals sign inside a value stays, since
    // the first one already ends the key.
    EXPECT_EQ(request["url"]["raw"], "{{baseUrl}}/p?q=a%26b=c%20%23d%2Be%25&k%26x=v");
    // Semicolon, comma, space and line breaks are encoded, so the only separator between cookies
    // is the one the converter writes. Otherwise `1; admin=true` would read as two cookies, and
    // the line break would start a new header. Both cookies share one header.
    EXPECT_EQ(
        request["header"], json(R"([{"key": "Cookie", "value": "a=1%3B%20admin=true; b=2%2C%203%0D%0AX-Evil:%201"}])"));
    // The two cookies give a single note with a count, not one note each.
    ASSERT_EQ(converted.notes.size(), 1u);
    EXPECT_EQ(converted.notes[0], (OpenApiNote {.kind = NoteKind::CookieParameters, .count = 2}));
}

TEST(OpenApiOperations, Bodies)
{
    // An XML body with an object as example gets empty text but keeps its content type as spelled.
    // JSON without example or schema gives `null`. A binary field is a file entry in a multipart
    // form but plain text in a urlencoded one, and optional fields are disabled. Neither form
    // lists a Content-Type header.
    struct Case {
        const char* method;
        const char* request_body;
        const char* body; // "" for none
        const char* content_type; // "" for none
        bool keeps_get_body;
    } cases[] = {
        {"post", R"({"content": {"application/json": {"schema": {"properties": {"n": {"type": "integer"}}}}}})",
            R"({"mode": "raw", "raw": "{\n  \"n\": 0\n}", "options": {"raw": {"language": "json"}}})",
            "application/json", false},
        {"post", R"({"content": {"Application/XML": {"example": {"a": 1}}}})",
            R"({"mode": "raw", "raw": "", "options": {"raw": {"language": "xml"}}})", "Application/XML", false},
        {"post", R"({"content": {"application/json": {}}})",
            R"({"mode": "raw", "raw": "null", "options": {"raw": {"language": "json"}}})", "application/json", false},
        {"post", R"({"content": {"multipart/form-data": {"schema": {"required": ["file"], "properties": {
            "file": {"type": "string", "format": "binary"}, "note": {"type": "string", "description": "n"}}}}}})",
            R"({"mode": "formdata", "formdata": [{"key": "file", "type": "file", "src": ""},
            {"key": "note", "value": "string", "type": "text", "description": "n", "disabled": true}]})",
            "", false},
        {"post",
            R"({"content": {"application/x-www-form-urlencoded": {"example": {"file": "x"}, "schema": {"properties": {
            "file": {"type": "string", "format": "binary"}}}}}})",
            R"({"mode": "urlencoded", "urlencoded": [{"key": "file", "value": "x", "disabled": true}]})", "", false},
        {"get", R"({"content": {"text/plain": {"example": "hi"}}})",
            R"({"mode": "raw", "raw": "hi", "options": {"raw": {"language": "text"}}})", "text/plain", true},
        {"get", R"({"content": {}})", "", "", false},
    };
    for (const auto& c : cases) {
        std::string document = std::string(R"({"openapi": "3.0.0", "paths": {"/p": {")") + c.method +
            R"(": {"requestBody": )" + c.request_body + "}}}}";
        Json item = openapi_to_postman(json(document), "f").collection["item"][0];
        const Json& request = item["request"];
        // Tests the first character: an empty string means that the member must be absent, which
        // differs from an empty body.
        if (*c.body)
            EXPECT_EQ(request["body"], json(c.body)) << c.request_body;
        else
            EXPECT_FALSE(request.contains("body")) << c.request_body;
        Json expected_headers = *c.content_type
            ? Json::array({Json {{"key", "Content-Type"}, {"value", c.content_type}}})
            : Json::array();
        EXPECT_EQ(request["header"], expected_headers) << c.request_body;
        // Only a GET that really has a body needs this member; the GET with empty `content` must
        // not get it.
        EXPECT_EQ(item.contains("protocolProfileBehavior"), c.keeps_get_body) << c.request_body;
    }
}

TEST(OpenApiOperations, SavedExamples)
{
    // Six responses give five examples, because `default` names no status code. The others keep
    // the order of the document.
    Json item = convert_operation(R"({"responses": {
        "200": {"description": "Pet found\nwith all fields", "content": {"application/json": {"example": {"id": 1}}}},
        "2XX": {}, "default": {"description": "x"}, "299": {}, "+201": {"$ref": "other.yaml#/r"},
        "4xx": {"description": ")" +
        std::string(100, 'a') + R"("}}})")
                    .item;
    const Json& examples = item["response"];
    ASSERT_EQ(examples.size(), 5u);
    // Only the first line of the description becomes the name.
    EXPECT_EQ(examples[0]["name"], "Pet found");
    EXPECT_EQ(examples[0]["code"], 200);
    EXPECT_EQ(examples[0]["body"], "{\n  \"id\": 1\n}");
    EXPECT_EQ(examples[0]["header"], json(R"([{"key": "Content-Type", "value": "application/json"}])"));
    // The saved request is the item's own request, complete.
    EXPECT_EQ(examples[0]["originalRequest"], item["request"]);
    // The range `2XX` becomes code 200, and without a description the name is the code with its
    // standard phrase.
    EXPECT_EQ(examples[1]["name"], "200 OK");
    EXPECT_EQ(examples[1]["_postman_previewlanguage"], "text");
    EXPECT_EQ(examples[1]["header"], Json::array());
    // 299 has no standard phrase, so the name ends in the space that follows the code.
    EXPECT_EQ(examples[2]["name"], "299 ");
    // `+201` is read as 201. Its reference leads outside the document, so the example is kept with
    // an empty body.
    EXPECT_EQ(examples[3]["name"], "201 Created");
    EXPECT_EQ(examples[3]["body"], "");
    // The description of 100 letters is cut to 80 characters. The lower-case range `4xx` counts
    // like `4XX` and gives 400.
    EXPECT_EQ(examples[4]["name"], std::string(80, 'a'));
    EXPECT_EQ(examples[4]["code"], 400);
}

TEST(OpenApiOperations, OperationAuthorization)
{
    // The document's own security is the bearer scheme `b`, which operations inherit. The text
    // ends in a comma, as convert_operation needs.
    const char* extra = R"("security": [{"b": []}], "components": {"securitySchemes": {
        "b": {"type": "http", "scheme": "bearer"}, "c": {"type": "apiKey", "in": "cookie"}}}, )";
    struct Case {
        const char* operation;
        const char* auth; // "" for none
    } cases[] = {
        {R"({"security": [{"b": []}]})", ""},
        {R"({"security": []})", R"({"type": "noauth"})"},
        {R"({"security": [{"c": []}]})", R"({"type": "noauth"})"},
        {"{}", ""},
    };
    for (const auto& c : cases) {
        auto converted = convert_operation(c.operation, "/p", extra);
        const Json& request = converted.item["request"];
        if (*c.auth)
            EXPECT_EQ(request["auth"], json(c.auth)) << c.operation;
        else
            EXPECT_FALSE(request.contains("auth")) << c.operation;
    }
}

} // namespace
} // namespace lk::openapi
