// How parameter values are written by their style and explode, how path templates
// become path variables, and which servers a request goes to.
#include <gtest/gtest.h>

#include "importers/openapi/openapi_to_postman.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;

// Wraps one GET operation in a minimal document and returns the request made from it. The
// arguments are pasted in as JSON text, so path must need no escaping and a path_extra must end
// with its own comma.
Json converted_request(const std::string& path, const std::string& operation, const std::string& path_extra = "")
{
    std::string document = R"({"openapi": "3.0.0", "servers": [{"url": "https://api.test/v1"}], "paths": {")" + path +
        R"(": {)" + path_extra + R"("get": )" + operation + "}}}";
    // Returned by value, because the converted collection is gone once this statement ends. The
    // document has a single operation, so its request is the first item.
    return openapi_to_postman(json(document), "f").collection["item"][0]["request"];
}

// The text may hold several parameter objects separated by commas, as the cookie check below uses
// it.
std::string parameter_operation(const std::string& parameter) { return R"({"parameters": [)" + parameter + "]}"; }

// Exploding an object drops the parameter's own name: {"R": 100, "G": 200} becomes R=100&G=200,
// and without explode c=R,100,G,200. The delimiter of spaceDelimited is written as %20, that of
// pipeDelimited as a plain bar. If the items have a type but no value of their own, the query
// keeps the name with nothing after the equals sign.
TEST(OpenApiStyles, QueryValues)
{
    struct Case {
        const char* parameter;
        const char* query;
    } cases[] = {
        // Form with explode is the default for arrays and objects.
        {R"({"name": "ids", "in": "query", "required": true, "example": [1, 2]})", "ids=1&ids=2"},
        {R"({"name": "ids", "in": "query", "required": true, "explode": false, "example": [1, 2]})", "ids=1,2"},
        {R"({"name": "ids", "in": "query", "required": true, "style": "spaceDelimited", "explode": false,
             "example": ["a", "b"]})",
            "ids=a%20b"},
        {R"({"name": "ids", "in": "query", "required": true, "style": "pipeDelimited", "explode": false,
             "example": ["a", "b"]})",
            "ids=a|b"},
        {R"({"name": "c", "in": "query", "required": true, "example": {"R": 100, "G": 200}})", "R=100&G=200"},
        {R"({"name": "c", "in": "query", "required": true, "explode": false, "example": {"R": 100, "G": 200}})",
            "c=R,100,G,200"},
        {R"({"name": "c", "in": "query", "required": true, "style": "deepObject", "example": {"R": 1}})", "c[R]=1"},
        // An array's value given on its items.
        {R"({"name": "t", "in": "query", "required": true,
             "schema": {"type": "array", "items": {"type": "string", "example": "red"}}})",
            "t=red"},
        {R"({"name": "t", "in": "query", "required": true,
             "schema": {"type": "array", "items": {"enum": ["x", "y"]}}})",
            "t=x"},
        {R"({"name": "t", "in": "query", "required": true, "schema": {"type": "array", "items": {"type": "string"}}})",
            "t="},
    };
    for (const auto& c : cases) {
        Json request = converted_request("/p", parameter_operation(c.parameter));
        EXPECT_EQ(request["url"]["raw"], std::string("{{baseUrl}}/p?") + c.query) << c.parameter;
    }
}

// label starts with a dot and matrix with a semicolon and the name. Exploded, [3, 4] repeats that
// prefix, giving .3.4 and ;v=3;v=4, while an exploded object puts its keys where the name was,
// giving ;R=1;G=2.
TEST(OpenApiStyles, PathHeaderAndCookieValues)
{
    struct Case {
        const char* in;
        const char* style;
        bool explode;
        const char* example;
        const char* text;
    } cases[] = {
        {"path", "simple", false, "[3, 4]", "3,4"},
        {"path", "simple", true, R"({"R": 1, "G": 2})", "R=1,G=2"},
        {"path", "simple", false, R"({"R": 1, "G": 2})", "R,1,G,2"},
        {"path", "label", false, "[3, 4]", ".3,4"},
        {"path", "label", true, "[3, 4]", ".3.4"},
        {"path", "label", false, "5", ".5"},
        {"path", "matrix", false, "[3, 4]", ";v=3,4"},
        {"path", "matrix", true, "[3, 4]", ";v=3;v=4"},
        {"path", "matrix", true, R"({"R": 1, "G": 2})", ";R=1;G=2"},
        {"path", "matrix", false, "5", ";v=5"},
        {"header", "simple", false, "[3, 4]", "3,4"},
        {"header", "simple", true, R"({"R": 1, "G": 2})", "R=1,G=2"},
    };
    for (const auto& c : cases) {
        std::string parameter = std::string(R"({"name": "v", "required": true, "in": ")") + c.in + R"(", "style": ")" +
            c.style + R"(", "explode": )" + (c.explode ? "true" : "false") + R"(, "example": )" + c.example + "}";
        Json request = converted_request("/p/{v}", parameter_operation(parameter));
        // A path value ends up in the URL's variable list and a header value in the header list,
        // so the row to read depends on the case.
        const Json& row = std::string(c.in) == "path" ? request["url"]["variable"][0] : request["header"][0];
        EXPECT_EQ(row["value"], c.text) << parameter;
    }
    // Cookies explode by default, so a is repeated for both elements. b is joined into one value
    // whose comma is written as %2C, and both parameters share a single Cookie header.
    Json cookies = converted_request("/p", parameter_operation(R"({"name": "a", "in": "cookie", "example": [1, 2]},
        {"name": "b", "in": "cookie", "explode": false, "example": [1, 2]})"));
    EXPECT_EQ(cookies["header"], json(R"([{"key": "Cookie", "value": "a=1; a=2; b=1%2C2"}])"));
}

// ids repeats its key for each element, while csv is joined because its encoding turns explode
// off. The object o goes into one field as JSON text. csv is missing from required, so its row is
// there but disabled.
TEST(OpenApiStyles, FormFieldsRepeatExplodedArrays)
{
    Json request = converted_request("/p", R"({"requestBody": {"content": {"application/x-www-form-urlencoded": {
        "schema": {"type": "object", "required": ["ids", "n", "o"], "properties": {
            "ids": {"type": "array", "items": {"type": "integer"}}, "n": {"type": "string"},
            "o": {"type": "object", "properties": {"k": {"type": "string"}}},
            "csv": {"type": "array", "items": {"type": "integer"}}}},
        "example": {"ids": [1, 2], "n": "x", "o": {"k": "v"}, "csv": [3, 4]},
        "encoding": {"csv": {"style": "form", "explode": false}}}}}})");
    EXPECT_EQ(request["body"]["urlencoded"], json(R"([{"key": "ids", "value": "1"}, {"key": "ids", "value": "2"},
        {"key": "n", "value": "x"}, {"key": "o", "value": "{\"k\":\"v\"}"},
        {"key": "csv", "value": "3,4", "disabled": true}])"));
}

// Swagger 2.0 names the separator instead of a style: multi repeats the name, ssv joins with %20
// and pipes with a bar. The values come from x-example.
TEST(OpenApiStyles, SwaggerCollectionFormats)
{
    struct Case {
        const char* format;
        const char* query;
    } cases[] = {{"", "ids=1,2"}, {R"("collectionFormat": "csv",)", "ids=1,2"},
        {R"("collectionFormat": "multi",)", "ids=1&ids=2"}, {R"("collectionFormat": "ssv",)", "ids=1%202"},
        {R"("collectionFormat": "pipes",)", "ids=1|2"}};
    for (const auto& c : cases) {
        // The format is pasted between two members of the parameter, which is why the texts in the
        // table bring their own comma.
        std::string document = R"({"swagger": "2.0", "host": "api.test", "schemes": ["https"], "paths": {"/p": {"get": {
            "parameters": [{"name": "ids", "in": "query", "required": true, "type": "array", )" +
            std::string(c.format) + R"( "items": {"type": "integer"}, "x-example": [1, 2]}]}}}})";
        Json request = openapi_to_postman(json(document), "f").collection["item"][0]["request"];
        EXPECT_EQ(request["url"]["raw"], std::string("{{baseUrl}}/p?") + c.query) << c.format;
    }
}

// A variable's name ends at a dot or a colon, so {Sid}.json and {name}:cancel can be written with
// a colon in front. {user.id} can't: as :user.id it would be read back as a variable named user.
TEST(OpenApiStyles, TemplatedSegmentsOfAnyShape)
{
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"/Calls/{Sid}.json", "/Calls/:Sid.json"},
        {"/compare/{base}...{head}", "/compare/:base...:head"},
        {"/v1/{name}:cancel", "/v1/:name:cancel"},
        {"/files/{id}", "/files/:id"},
        // Read back as a path variable or not at all: such segments stay as written.
        {"/api/v{version}", "/api/v{version}"},
        {"/x/{a}{b}", "/x/{a}{b}"},
        {"/x/{user.id}", "/x/{user.id}"},
        {"/x/{open", "/x/{open"},
        // Dot segments stay as the template has them.
        {"/up/../admin/./x", "/up/../admin/./x"},
    };
    // An empty operation is enough: the variables come from the template and need no declared
    // parameters.
    for (const auto& c : cases)
        EXPECT_EQ(converted_request(c.path, "{}")["url"]["raw"], std::string("{{baseUrl}}") + c.url) << c.path;
}

// Servers are looked up on the operation, then on the path, then on the document. An address found
// on the first two is written into the request, while the document's own becomes baseUrl.
TEST(OpenApiStyles, NearestServersWin)
{
    // The region variable is filled with its default, eu, and the slash that ends that server's
    // address must not double the one that starts the path. An empty servers list counts as none,
    // so /empty falls back to the document.
    std::string document = R"({"openapi": "3.0.0", "servers": [{"url": "https://api.test"}], "paths": {
        "/doc": {"get": {"summary": "doc"}},
        "/path": {"servers": [{"url": "https://{region}.uploads.test/", "variables": {"region": {"default": "eu"}}}],
                  "get": {"summary": "path"},
                  "put": {"summary": "operation", "servers": [{"url": "https://op.test/up"}]}},
        "/empty": {"servers": [], "get": {"summary": "empty", "servers": []}},
        "/relative": {"get": {"summary": "relative", "servers": [{"url": "/v2"}]}}}})";
    auto converted = openapi_to_postman(json(document), "f");
    std::vector<std::string> urls;
    // Items come in the document's order, /path giving its get before its put, so the four paths
    // make five addresses.
    for (const auto& item : converted.collection["item"])
        urls.push_back(item["request"]["url"]["raw"]);
    EXPECT_EQ(urls,
        (std::vector<std::string> {"{{baseUrl}}/doc", "https://eu.uploads.test/path", "https://op.test/up/path",
            "{{baseUrl}}/empty", "{{baseUrl}}/relative"}));
    // Only /relative is counted: its /v2 is no full address, so the request goes to baseUrl
    // instead. The empty lists cause no note.
    EXPECT_EQ(converted.notes, (std::vector<OpenApiNote> {{.kind = NoteKind::ServerOverrides, .count = 1}}));
}

} // namespace
} // namespace lk::openapi
