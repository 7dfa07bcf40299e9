/*
 * Checks the small readers that turn pieces of Postman JSON into text and rows: plain values,
 * descriptions, key-value lists, header lines and URL queries. The cases centre on values of an
 * unexpected JSON kind and on separators that stand alone or repeat.
 */
#include <gtest/gtest.h>

#include "postman/json_texts.h"

namespace lk::postman {
namespace {

using documents::KeyValue;

Json json(std::string_view text) { return parse_json(text).value(); }

TEST(JsonTexts, JsonTextOfEachKind)
{
    EXPECT_EQ(json_text(Json(10)), "10");
    EXPECT_EQ(json_text(Json(false)), "false");
    EXPECT_EQ(json_text(json(R"([1, "a", {"b": null}])")), R"([1,"a",{"b":null}])");
    EXPECT_EQ(json_text(Json(nullptr)), "");
    EXPECT_EQ(json_text(nullptr), "");
    // U+3000 is the ideographic space, so trimming must know Unicode spaces and not just ASCII
    // ones. Blank text gives no value rather than an empty string.
    Json spaces = "  \u3000 ";
    EXPECT_EQ(json_text_trimmed(&spaces), std::nullopt);
    Json padded = " x ";
    EXPECT_EQ(json_text_trimmed(&padded), "x");
    // Zero is a real value and must not be taken for a missing one.
    Json zero = 0;
    EXPECT_EQ(json_text_trimmed(&zero), "0");
}

TEST(JsonTexts, PrettyJsonIndentsTwoSpaces)
{
    EXPECT_EQ(pretty_json(json(R"({"a":[1,{}],"b":{"c":1.5}})")),
        "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": {\n    \"c\": 1.5\n  }\n}");
}

TEST(JsonTexts, Descriptions)
{
    Json no_content = json(R"({"type":"text/plain"})");
    Json number_content = json(R"({"content":5})");
    Json content = json(R"({"content":"d"})");
    // A description object counts through a string "content" alone; a missing or numeric one gives
    // empty text.
    EXPECT_EQ(description_from_postman(&no_content), "");
    EXPECT_EQ(description_from_postman(&number_content), "");
    EXPECT_EQ(description_from_postman(&content), "d");
}

TEST(JsonTexts, KeyValuesSkipNonObjectsAndNeedBooleanDisabled)
{
    // The string "true" does not disable a row; that takes a JSON boolean. The number 1 becomes
    // the text "1", and the bare string and the null give no row.
    Json list = json(R"([{"key":"a","value":1,"disabled":"true"},"a",null,{"key":"b","disabled":true}])");
    auto rows = key_values_from_postman(&list);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (KeyValue {.key = "a", .value = "1", .enabled = true}));
    EXPECT_EQ(rows[1], (KeyValue {.key = "b", .value = "", .enabled = false}));
}

TEST(JsonTexts, HeadersFromLines)
{
    // Both line endings split, and the blank line gives no row. "//" turns B off, C has no colon
    // and so no value, and ":x" keeps its value under an empty key.
    Json lines = "A: 1\r\n//B:2\n\nC\n:x";
    EXPECT_EQ(headers_from_postman(&lines),
        (std::vector<KeyValue> {
            {.key = "A", .value = "1"},
            {.key = "B", .value = "2", .enabled = false},
            {.key = "C"},
            {.key = "", .value = "x"},
        }));
    // A single slash is a key; two are needed to turn a line off.
    Json slash = "/";
    EXPECT_EQ(headers_from_postman(&slash), (std::vector<KeyValue> {{.key = "/"}}));
}

TEST(JsonTexts, QueryParamsFromUrl)
{
    // Each piece is cut at its first equals sign, so c gets "d=e". The empty piece in "&&" is
    // skipped, and y=2 lies in the fragment, after the "#".
    EXPECT_EQ(query_params_from_url("{{u}}/p?a=1&&b=&c=d=e#x&y=2"),
        (std::vector<KeyValue> {
            {.key = "a", .value = "1"},
            {.key = "b"},
            {.key = "c", .value = "d=e"},
        }));
    EXPECT_TRUE(query_params_from_url("{{u}}/p?").empty());
    EXPECT_TRUE(query_params_from_url("{{u}}/p#frag").empty());
}

} // namespace
} // namespace lk::postman
