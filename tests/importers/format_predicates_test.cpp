/*
 * Runs small JSON literals through the checks that decide which format an imported document has.
 * Table tests print the failing row's own text, so a new case needs no name.
 */
#include <gtest/gtest.h>

#include "importers/format_detection.h"
#include "importers/v3_import.h"

namespace lk::importers {
namespace {

TEST(FormatPredicates, PostmanV2Collections)
{
    // A missing schema passes when item is an array, and a schema text can pass without any item.
    // A v1 schema is refused even beside a valid item array.
    struct Case {
        const char* json;
        bool collection;
    } cases[] = {
        {R"({"info":{"schema":"https://schema.getpostman.com/json/collection/v1.0.0/collection.json"},"item":[]})",
            false},
        {R"({"info":{},"item":[]})", true},
        {R"({"info":{"schema":"my collection"}})", true},
        {R"({"info":{"schema":5},"item":{}})", false},
        {R"({"info":"text","item":[]})", false},
        {R"([1])", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_postman_v2_collection(Json::parse(c.json)), c.collection) << c.json;
}

TEST(FormatPredicates, OpenApiVersionLabels)
{
    // The openapi text "2.0" gives way to the swagger field. A numeric swagger is cut to its major
    // version, so 2.9 gives "Swagger 2.0", while the text "2.1" is kept.
    struct Case {
        const char* json;
        std::optional<std::string> label;
    } cases[] = {
        {R"({"openapi":"3.1.0"})", "OpenAPI 3.1.0"},
        {R"({"openapi":"2.0","swagger":"2.0"})", "Swagger 2.0"},
        {R"({"swagger":2})", "Swagger 2.0"},
        {R"({"swagger":2.9})", "Swagger 2.0"},
        {R"({"swagger":3})", std::nullopt},
        {R"({"openapi":""})", std::nullopt},
        {R"({"openapi":3,"swagger":"2.1"})", "Swagger 2.1"},
        {R"("3.0")", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(openapi_version_label(Json::parse(c.json)), c.label) << c.json;
}

TEST(FormatPredicates, VariableScopes)
{
    // The scope is compared with its case: "Globals" falls back to an environment, as a missing
    // scope does.
    EXPECT_EQ(detect_import_format(Json::parse(R"({"values":[],"_postman_variable_scope":"globals"})")).kind,
        DocumentKind::PostmanGlobals);
    EXPECT_EQ(detect_import_format(Json::parse(R"({"values":[],"_postman_variable_scope":"Globals"})")).kind,
        DocumentKind::PostmanEnvironment);
    EXPECT_EQ(detect_import_format(Json::parse(R"({"values":[]})")).kind, DocumentKind::PostmanEnvironment);
}

TEST(FormatPredicates, RequestKindLabels)
{
    // Even a doubled "-request" suffix is removed. Known names match in exact case, so "grpc"
    // becomes "gRPC" but "GRPC" stays as written.
    struct Case {
        const char* kind;
        const char* label;
    } cases[] = {{"websocket-request", "websocket"}, {"graphql", "GraphQL"}, {"GRPC-request", "GRPC"},
        {"grpc-request-request", "gRPC"}, {"-request", ""}, {"socket.io-request", "Socket.IO"},
        {"mqtt-request", "MQTT"}};
    for (const auto& c : cases)
        EXPECT_EQ(request_kind_label(c.kind), c.label) << c.kind;
}

} // namespace
} // namespace lk::importers
