/*
 * Two requests are compared, and the result lists the parts in which they differ. Each case in the
 * table starts from two equal copies of base, changes one or both, and states the expected part
 * names. Examples are passed beside each request as separate lists, left empty in the first test.
 */
#include <functional>

#include <gtest/gtest.h>

#include "db/request_compare.h"

namespace lk::db {
namespace {

using documents::RequestData;

// Holds two headers, so a case can swap them or clear them.
RequestData base()
{
    auto data = documents::default_request_data();
    data.url = "https://x.io/a";
    data.headers = {{.key = "A", .value = "1"}, {.key = "B", .value = "2"}};
    return data;
}

// Gives the bare lists in the table the exact type the result is compared with. The views point at
// string literals, which outlive them.
std::vector<std::string_view> names(std::initializer_list<std::string_view> list) { return list; }

TEST(RequestCompare, PartsThatDiffer)
{
    struct Case {
        const char* name;
        std::function<void(RequestData&)> change_b;
        std::vector<std::string_view> differ;
        // Comes last with a default that does nothing, so a case that changes one side can leave
        // it out.
        std::function<void(RequestData&)> change_a = [](RequestData&) {};
    };
    // The pointers are captured by value, because the parameters are gone by the time the returned
    // function runs.
    auto raw = [](const char* language, const char* text) {
        return [=](RequestData& d) {
            d.body.mode = "raw";
            d.body.language = language;
            d.body.raw = text;
        };
    };
    // White space around a url or a text body does not count, but header order and disabled
    // headers do. The method is not compared. The body mode decides what is looked at: without a
    // body, a leftover raw text of zzz makes no difference.
    const Case cases[] = {
        {"method and name only", [](RequestData& d) { d.method = "POST"; }, {}},
        {"url white space", [](RequestData& d) { d.url = " https://x.io/a\n"; }, {}},
        {"url case", [](RequestData& d) { d.url = "https://x.io/A"; }, names({"url"})},
        {"header order", [](RequestData& d) { std::swap(d.headers[0], d.headers[1]); }, names({"headers"})},
        {"disabled header", [](RequestData& d) { d.headers.push_back({.key = "C", .enabled = false}); },
            names({"headers"})},
        {"path variable", [](RequestData& d) { d.path_variables = {{.key = "id", .value = "1"}}; }, names({"params"})},
        {"json bodies spaced and reordered", raw("json", "{\n \"b\": 2, \"a\": 1\n}"), {},
            raw("json", R"({"a":1,"b":2})")},
        {"json 1 against 1.0", raw("json", R"({"a":1.0})"), names({"body"}), raw("json", R"({"a":1})")},
        {"text trailing space", raw("text", "abc \n"), {}, raw("text", "abc")},
        {"text differs", raw("text", "abd"), names({"body"}), raw("text", "abc")},
        {"language differs", raw("text", "abc"), names({"body"}), raw("json", "abc")},
        {"none against raw", raw("json", ""), names({"body"})},
        {"none with other raw", [](RequestData& d) { d.body.raw = "zzz"; }, {}},
        {"graphql query trimmed",
            [](RequestData& d) {
                d.body.mode = "graphql";
                d.body.graphql_query = " { a } ";
                d.body.graphql_variables = R"({"x": 1})";
            },
            {},
            [](RequestData& d) {
                d.body.mode = "graphql";
                d.body.graphql_query = "{ a }";
                d.body.graphql_variables = R"({"x":1})";
            }},
        {"unknown mode compares everything",
            [](RequestData& d) {
                // For a mode it does not know, the comparison is strict: the trailing space
                // counts, which it would not in a raw text body.
                d.body.mode = "weird";
                d.body.raw = "x ";
            },
            names({"body"}),
            [](RequestData& d) {
                d.body.mode = "weird";
                d.body.raw = "x";
            }},
        {"file body",
            [](RequestData& d) {
                // An empty file name is not the same as no file set.
                d.body.mode = "file";
                d.body.file = "";
            },
            names({"body"}), [](RequestData& d) { d.body.mode = "file"; }},
        {"description trailing break", [](RequestData& d) { d.description = "about\n"; }, {},
            [](RequestData& d) { d.description = "about"; }},
        {"scripts trailing break", [](RequestData& d) { d.scripts.test = "t\n"; }, names({"scripts"}),
            [](RequestData& d) { d.scripts.test = "t"; }},
        {"strictSsl set", [](RequestData& d) { d.settings.strict_ssl = true; }, names({"settings"})},
        {"url, headers and auth",
            [](RequestData& d) {
                // Three changes at once give three names, in the order url, headers, auth.
                d.url = "https://x.io/b";
                d.headers.clear();
                d.auth = documents::new_auth("bearer");
            },
            names({"url", "headers", "auth"})},
        {"auth raw member order", [](RequestData& d) { d.auth.postman_raw = Json::parse(R"({"b":1,"a":[1]})"); }, {},
            [](RequestData& d) { d.auth.postman_raw = Json::parse(R"({"a":[1],"b":1})"); }},
        {"auth raw 1 against 1.0", [](RequestData& d) { d.auth.postman_raw = Json::parse(R"({"a":1.0})"); },
            names({"auth"}), [](RequestData& d) { d.auth.postman_raw = Json::parse(R"({"a":1})"); }},
    };
    for (const auto& c : cases) {
        auto a = base();
        auto b = base();
        c.change_a(a);
        c.change_b(b);
        // Run both ways, as the answer must not depend on which request comes first.
        EXPECT_EQ(request_fields_differ(a, {}, b, {}), c.differ) << c.name;
        EXPECT_EQ(request_fields_differ(b, {}, a, {}), c.differ) << c.name << " (swapped)";
    }
}

TEST(RequestCompare, ExampleLists)
{
    auto a = base();
    // The first two lists differ in member order alone, which does not count; the third has
    // another body value.
    std::vector<Json> one {Json::parse(R"({"name":"x","body":"1"})")};
    std::vector<Json> same {Json::parse(R"({"body":"1","name":"x"})")};
    std::vector<Json> other {Json::parse(R"({"name":"x","body":"2"})")};
    EXPECT_TRUE(request_fields_differ(a, {}, a, {}).empty());
    EXPECT_TRUE(request_fields_differ(a, one, a, same).empty());
    EXPECT_EQ(request_fields_differ(a, one, a, other), names({"examples"}));
    // A list against an empty one differs too.
    EXPECT_EQ(request_fields_differ(a, one, a, {}), names({"examples"}));
}

} // namespace
} // namespace lk::db
