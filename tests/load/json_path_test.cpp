/*
 * Runs JSONPath texts against small documents and compares the selected nodes, or the parse error,
 * as one string. Parsing and evaluation are separate steps: a malformed path is an error, while a
 * valid path that matches nothing selects an empty list.
 */
#include <gtest/gtest.h>

#include "load/answer_judge.h"
#include "load/json_path.h"

namespace lk::load {
namespace {

// The match texts of the nodes a path selects, joined by "|"; or the parse failure.
std::string select(const char* path, const char* document)
{
    auto parsed = parse_json_path(path);
    if (parsed.is_error())
        return "error: " + parsed.error();
    Json json = Json::parse(document);
    std::string out;
    for (const Json* node : eval_json_path(parsed.value(), json))
        out += (out.empty() ? "" : "|") + match_text(*node);
    return out;
}

TEST(JsonPath, TheSubsetSelectsAsWritten)
{
    const char* doc = R"({"data":{"items":[{"id":1},{"id":2.0}]},"list":[10,"b",null],"a.b":"dot","*":"star",
        "x y":"space","it's]":"quoted","a]b":"bracket","id":"own","a":{"b":{"id":"inner"}}})";
    // Negative indexes count from the end, so [-1] of three entries is the null and [-9] selects
    // nothing. The leading $ may be left out. For ..id a node's own member comes before those
    // deeper down, hence “own” first although data stands earlier. After two dots * is a plain
    // name and finds “star”.
    const std::tuple<const char*, const char*> cases[] {
        {"$",
            R"({"data":{"items":[{"id":1},{"id":2.0}]},"list":[10,"b",null],"a.b":"dot","*":"star","x y":"space","it's]":"quoted","a]b":"bracket","id":"own","a":{"b":{"id":"inner"}}})"},
        {"data.items[0]", R"({"id":1})"},
        {"$.data.items[0]", R"({"id":1})"},
        {"$.data.items[*].id", "1|2.0"},
        {"$.list[-1]", "null"},
        {"$.list[+1]", "b"},
        {"$.list[ 2 ]", "null"},
        {"$.list[-9]", ""},
        {"$.list[7]", ""},
        {"$['a.b']", "dot"},
        {"$.a.b", R"({"id":"inner"})"},
        {"$['*']", "star"},
        {"$[\"x y\"]", "space"},
        {"$.x y", "space"},
        {"$['a]b']", "bracket"},
        {"$..id", "own|1|2.0|inner"},
        {".id", "own|1|2.0|inner"},
        {"$..*", "star"},
        {R"($['it\'s]'])", "quoted"},
        {"$.data[0]", ""},
        {"", "error: A name is missing in the JSONPath $."},
        {"$.list[1.5]", "error: “1.5” is not an index in the JSONPath $.list[1.5]"},
        {"$.list[]", "error: “” is not an index in the JSONPath $.list[]"},
        {"$['a", "error: A [ is not closed in the JSONPath $['a"},
        {"$x", "error: Cannot read the JSONPath $x at “x”"},
        {"$.a..", "error: A name is missing in the JSONPath $.a.."},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(select(path, doc), expected) << path;
    EXPECT_EQ(select("[0]", "[5,6]"), "5");
    // Members come in the order written, b before a, so the Json type must not sort its keys.
    EXPECT_EQ(select("$.*", R"({"b":2,"a":1})"), "2|1");
    EXPECT_EQ(select("$", R"("text")"), "text");
}

} // namespace
} // namespace lk::load
