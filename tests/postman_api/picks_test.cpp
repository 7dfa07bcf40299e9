/*
 * Checks how JSON becomes a list of picks and how a globals answer becomes a file's text. Both
 * tests compare whole strings, so member order and the exact wording of errors are part of what
 * they fix.
 */
#include <gtest/gtest.h>

#include "postman_api/api_import.h"
#include "testing/read_failure.h"

namespace lk::postman_api {
namespace {

using Picks = std::vector<PostmanPick>;

TEST(PostmanPicks, ObjectsOrArraysOfTheThreeTexts)
{
    // The object form is matched by name, in any order, and drops the unknown `other`; the array
    // form is positional: kind, uid, name. Both are written back as the same object.
    auto read = read_json_value<Picks>(
        parse_json(R"([{"name":"Team › A","uid":"u-a","kind":"collection","other":1},["collection","u-a","Team › A"]])")
            .value());
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(write_json_text(read.value()),
        R"([{"kind":"collection","uid":"u-a","name":"Team › A"},{"kind":"collection","uid":"u-a","name":"Team › A"}])");
    struct Case {
        const char* json;
        const char* failure;
    };
    // An array must have exactly three elements: two and four fail with different messages. A
    // number is not converted to text, and a missing member is not defaulted.
    const Case cases[] = {
        {R"([["collection","u-a"]])", "invalid length 2, expected struct PostmanPick with 3 elements"},
        {R"([["collection","u-a","A","B"]])", "invalid length 4, expected fewer elements in array"},
        {R"([{"kind":"collection","uid":5,"name":"A"}])", "invalid type: integer `5`, expected a string"},
        {R"([{"kind":"collection","uid":"u-a"}])", "missing field `name`"},
        {R"([7])", "invalid type: integer `7`, expected struct PostmanPick"},
        {R"({"kind":"collection"})", "invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::value_read_failure<Picks>(c.json), c.failure) << c.json;
}

TEST(PostmanGlobals, TheFileKeepsTheAnswersValuesAsTheyAre)
{
    struct Case {
        const char* answer;
        const char* document;
    };
    // Only `values` is carried over, so `id` disappears. An explicit null stays null, while an
    // absent member, or an answer that is an array even with `values` inside it, gives an empty
    // list.
    const Case cases[] = {
        {R"({"id":"w1","values":[{"key":"g","value":"1","enabled":true}]})",
            R"({"name":"Globals","values":[{"key":"g","value":"1","enabled":true}],"_postman_variable_scope":"globals"})"},
        {R"({"other":true})", R"({"name":"Globals","values":[],"_postman_variable_scope":"globals"})"},
        {R"({"values":null})", R"({"name":"Globals","values":null,"_postman_variable_scope":"globals"})"},
        {R"([{"values":[1]}])", R"({"name":"Globals","values":[],"_postman_variable_scope":"globals"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(globals_document(parse_json(c.answer).value()), c.document) << c.answer;
}

} // namespace
} // namespace lk::postman_api
