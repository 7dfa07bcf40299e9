/*
 * Runs whole OpenAPI documents through openapi_to_postman and compares parts of the returned
 * collection, or its list of notes, with expected JSON. The tests share no state: each builds a
 * document, converts it once or a few times and reads the result. The second argument is the
 * collection name used when the document has no usable title, so "f" stands wherever the name does
 * not matter.
 */
#include <gtest/gtest.h>

#include "importers/openapi/openapi_to_postman.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;

TEST(OpenApiCollection, BaseUrlAndServerNotes)
{
    struct Case {
        const char* servers;
        const char* base;
        bool no_server_note;
    } cases[] = {
        {"null", "", true},
        {R"([{"url": "/api"}])", "/api", true},
        {R"([{"url": "https://{host}:{port}/v1/", "variables": {"host": {"default": "srv"}, "port": {"default": 8443}}}])",
            "https://srv:8443/v1", false},
        {R"([{"url": "http://{host}/v1", "variables": {"host": {"enum": ["a"]}}}])", "http:///v1", false},
        {R"([{"url": "https://a.test///"}, {"url": "https://b.test"}])", "https://a.test", false},
    };
    for (const auto& c : cases) {
        Json document = {{"openapi", "3.0.0"}, {"servers", json(c.servers)}};
        auto converted = openapi_to_postman(document, "f");
        EXPECT_EQ(converted.collection["variable"][0], (Json {{"key", "baseUrl"}, {"value", c.base}})) << c.servers;
        // The emptiness check must come first, since notes[0] needs an element. The note is also
        // expected at the front of the list.
        bool noted = !converted.notes.empty() && converted.notes[0].kind == NoteKind::NoServer;
        EXPECT_EQ(noted, c.no_server_note) << c.servers;
    }
}

TEST(OpenApiCollection, NamesAndDescription)
{
    // The title is trimmed, while a description with text in it keeps its spaces.
    auto titled = openapi_to_postman(
        json(R"({"openapi": "3.0.0", "info": {"title": "  Pets  ", "description": " d "}})"), "f");
    EXPECT_EQ(titled.collection["info"]["name"], "Pets");
    EXPECT_EQ(titled.collection["info"]["description"], " d ");
    auto blank = openapi_to_postman(
        json(R"({"openapi": "3.0.0", "info": {"title": "   ", "description": "  "}})"), "fallback");
    // Comparing the whole `info` object also proves that a blank description is left out rather
    // than written as empty text.
    EXPECT_EQ(blank.collection["info"], json(R"({"name": "fallback",
        "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"})"));
    // A root that is an array converts like an empty document: no items, and the missing server as
    // the only note.
    auto not_object = openapi_to_postman(json("[1]"), "fallback");
    EXPECT_EQ(not_object.collection["item"], Json::array());
    EXPECT_EQ(not_object.notes, (std::vector<OpenApiNote> {{.kind = NoteKind::NoServer}}));
}

TEST(OpenApiCollection, FoldersFollowDeclaredTagsThenFirstUse)
{
    // In a JSON Pointer `~1` stands for a slash, so `#/paths/~12` is the path `/2`, and `/6`
    // repeats its operation. `/7` points into another document and yields no item. The tag `a` is
    // declared twice to show that the first declaration wins.
    auto converted = openapi_to_postman(json(R"({"openapi": "3.0.0",
        "tags": [{"name": "b", "description": "B"}, {"name": "a"}, {"name": "unused"}, {"name": "a", "description": "second"}, 5],
        "paths": {
          "/1": {"post": {"tags": ["a"], "summary": "post a"}, "get": {"tags": ["a"], "summary": "get a"}},
          "/2": {"get": {"tags": ["b"], "summary": "b"}},
          "/3": {"get": {"tags": ["c"], "summary": "c"}},
          "/4": {"get": {"tags": ["A"], "summary": "A"}},
          "/5": {"get": {"tags": [1, "a"], "summary": "untagged"}},
          "/6": {"$ref": "#/paths/~12"},
          "/7": {"$ref": "other.yaml#/path"}}})"),
        "f");
    const Json& items = converted.collection["item"];
    auto names = [](const Json& list) {
        std::vector<std::string> out;
        for (const auto& item : list)
            out.push_back(item["name"]);
        return out;
    };
    // Declared tags come first (b, a), then undeclared ones by first use (c, A), then operations
    // outside folders. `unused` gets no folder, and `A` is a different tag from `a`. `/5` stays
    // outside although its second tag is `a`, because its first is a number.
    EXPECT_EQ(names(items), (std::vector<std::string> {"b", "a", "c", "A", "untagged"}));
    EXPECT_EQ(items[0]["description"], "B");
    EXPECT_EQ(names(items[0]["item"]), (std::vector<std::string> {"b", "b"}));
    // The document writes post before get, so the order within a path is not that of the text.
    EXPECT_EQ(names(items[1]["item"]), (std::vector<std::string> {"get a", "post a"}));
    EXPECT_FALSE(items[1].contains("description"));
    // The item made through the reference keeps its own path, `/6`, not that of the path it refers
    // to.
    EXPECT_EQ(items[0]["item"][1]["request"]["url"]["raw"], "{{baseUrl}}/6");
}

TEST(OpenApiCollection, NotesInOrderWithoutRepeatedNeighbours)
{
    auto converted = openapi_to_postman(json(R"({"openapi": "3.1.0", "servers": [{"url": "https://x.test"}],
        "components": {"securitySchemes": {"d": {"type": "http", "scheme": "digest"}, "n": {"type": "http", "scheme": "negotiate"}}},
        "paths": {
          "/a": {"servers": [], "get": {"servers": [], "security": [{"d": []}],
                  "callbacks": {"x": {}, "y": {}}}, "put": {"servers": [], "security": [{"d": []}]}},
          "/b": {"get": {"security": [{"n": []}]}, "put": {"security": [{"d": []}]}}},
        "webhooks": {"w1": {}, "w2": {}, "w3": {}}})"),
        "f");
    // The two callbacks of `/a` get give the first count of 2. Its digest note and that of `/a`
    // put are neighbours, so they become one; the digest of `/b` put follows negotiate and is
    // listed again. The three top-level webhooks come last. The empty `servers` lists add nothing.
    std::vector<OpenApiNote> expected = {
        {.kind = NoteKind::Webhooks, .count = 2},
        {.kind = NoteKind::UnappliedAuth, .text = "digest"},
        {.kind = NoteKind::UnappliedAuth, .text = "negotiate"},
        {.kind = NoteKind::UnappliedAuth, .text = "digest"},
        {.kind = NoteKind::Webhooks, .count = 3},
    };
    EXPECT_EQ(converted.notes, expected);
}

TEST(OpenApiCollection, KeptResponseSchemas)
{
    auto converted = openapi_to_postman(json(R"({"openapi": "3.1.0",
        "components": {"schemas": {"Pet": {"type": "object"}}, "responses": {"R": {"content": {"text/plain": {}}}}},
        "paths": {"/p": {"get": {"responses": {"200": {"content": {"application/json": {"schema": {"$ref": "#/components/schemas/Pet"}}}},
                                              "4XX": {"$ref": "#/components/responses/R"}, "default": {}}},
                         "post": {}}}})"),
        "f");
    // The referenced response is replaced by its content, so `components` keeps only the schemas.
    // A media type without a schema, and a response without content, both become an empty object.
    // The post operation documents no responses and is not listed.
    EXPECT_EQ(converted.collection["_larkspire_openapi"], json(R"({"openapi": "3.1.0",
        "components": {"schemas": {"Pet": {"type": "object"}}},
        "operations": [{"method": "GET", "path": "/p", "responses": {
            "200": {"application/json": {"$ref": "#/components/schemas/Pet"}}, "4XX": {"text/plain": {}}, "default": {}}}]})"));
    // With both version members present the value of `openapi` is recorded, yet `definitions` is
    // still read and stored under `schemas`.
    auto swagger = openapi_to_postman(json(R"({"swagger": "2.0", "openapi": "3.0.0", "definitions": {"D": {}},
        "paths": {"/p": {"get": {"responses": {"200": {"description": "ok"}}}}}})"),
        "f");
    EXPECT_EQ(swagger.collection["_larkspire_openapi"]["openapi"], "3.0.0");
    EXPECT_EQ(swagger.collection["_larkspire_openapi"]["components"], json(R"({"schemas": {"D": {}}})"));
    // When no operation documents a response, the member is absent rather than empty.
    EXPECT_FALSE(openapi_to_postman(json(R"({"openapi": "3.0.0", "paths": {"/p": {"get": {}}}})"), "f")
                     .collection.contains("_larkspire_openapi"));
}

TEST(OpenApiCollection, AuthorizationVariablesAreDeclaredOnce)
{
    auto converted = openapi_to_postman(json(R"({"openapi": "3.0.0", "security": [],
        "components": {"securitySchemes": {"b": {"type": "http", "scheme": "bearer"}}},
        "paths": {"/1": {"get": {"security": [{"b": []}]}}, "/2": {"get": {"security": [{"b": []}]}}}})"),
        "f");
    // An empty `security` list at the root is an explicit choice of no authorization, so it is
    // written out.
    EXPECT_EQ(converted.collection["auth"], json(R"({"type": "noauth"})"));
    // Both operations use the same bearer scheme, but its token variable appears once, after
    // baseUrl.
    EXPECT_EQ(converted.collection["variable"], json(R"([{"key": "baseUrl", "value": ""},
        {"key": "bearerToken", "value": "", "type": "secret"}])"));
}

} // namespace
} // namespace lk::openapi
