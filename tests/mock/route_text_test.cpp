/*
 * Checks the text helpers that turn saved URLs, bodies and JSON into forms that can be matched
 * against incoming calls. Each test feeds literal text to pure functions, mostly from tables, and
 * needs no server or database.
 */
#include <gtest/gtest.h>

#include "mock/example_choice.h"
#include "mock/route_text.h"

namespace lk::mock {
namespace {

TEST(RouteText, SplitsSavedUrlsIntoPathAndQuery)
{
    struct Case {
        std::string url;
        std::string path;
        Pairs query;
    };
    // Blanks around the URL and the fragment are dropped, and what precedes the first path slash
    // counts as host, so "no-path" has an empty path. A name without "=" gets an empty value, and
    // "+" in a query stays a plus.
    const std::vector<Case> cases = {
        {" {{baseUrl}}/users/{{id}}?page=2#top ", "/users/{{id}}", {{"page", "2"}}},
        {"https://api.example:8443", "", {}},
        {"https://api.example/a/b?x&y=%41+", "/a/b", {{"x", ""}, {"y", "A+"}}},
        {"localhost:3000/api", "/api", {}},
        {"/plain", "/plain", {}},
        {"no-path", "", {}},
    };
    for (const auto& c : cases) {
        auto split = split_route_url(c.url);
        EXPECT_EQ(split.path, c.path) << c.url;
        EXPECT_EQ(split.query, c.query) << c.url;
    }
}

TEST(RouteText, ClassifiesSegments)
{
    // Three placeholder spellings give one kind. "deadbeef-1" is id-like, but "abcdefgh", letters
    // only, stays literal.
    auto segments = route_segments("/files/a%20b/12345/:id/{id}/{{x}}/deadbeef-1/abcdefgh");
    std::vector<SegmentKind> kinds;
    for (const auto& s : segments)
        kinds.push_back(s.kind);
    EXPECT_EQ(kinds,
        (std::vector<SegmentKind> {SegmentKind::Literal, SegmentKind::Literal, SegmentKind::IdLike,
            SegmentKind::Placeholder, SegmentKind::Placeholder, SegmentKind::Placeholder, SegmentKind::IdLike,
            SegmentKind::Literal}));
    EXPECT_EQ(segments[1].text, "a b");
    // Malformed escapes stay as written, while a decoded byte that is not valid UTF-8 becomes
    // U+FFFD.
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("%FF"), "\xEF\xBF\xBD");
}

TEST(RouteText, ReadsBodiesAsJsonOrForms)
{
    // Unlike in a URL query, "+" means a space here.
    auto form = build_body_view("name=a+b&x=%41");
    ASSERT_TRUE(form.form);
    EXPECT_EQ(*form.form, (Pairs {{"name", "a b"}, {"x", "A"}}));
    // The bare {{n}} is not valid JSON, so it is read as a string; placeholders already inside
    // quotes do not disturb parsing.
    auto placeholder = build_body_view(R"({"n": {{n}}, "s": "{{not}} {{quoted}}"})");
    ASSERT_TRUE(placeholder.json);
    EXPECT_EQ((*placeholder.json)["n"], "{{n}}");
    auto markup = build_body_view("<a href=x>");
    EXPECT_FALSE(markup.json);
    EXPECT_FALSE(markup.form);
    // A lone number is valid JSON, yet it gives no JSON view.
    EXPECT_FALSE(build_body_view("42").json);
}

TEST(JsonPattern, ContainsTheCallsValue)
{
    struct Case {
        const char* saved;
        const char* value;
        bool matched;
        std::uint32_t points;
    };
    // Extra members in the call are fine, but a shorter array, a missing null member, 1.0 for 1 or
    // 1 for "1" is not. A placeholder accepts even an array, and an empty object matches with no
    // points.
    const std::vector<Case> cases = {
        {R"({"a": 1})", R"({"a": 1, "b": 2})", true, 1},
        {R"({"a": 1})", R"({"a": 1.0})", false, 0},
        {R"({"a": "{{x}}", "b": [1, true]})", R"({"a": [], "b": [1, true]})", true, 2},
        {R"([1, 2])", R"([1])", false, 0},
        {R"({})", R"({"z": 0})", true, 0},
        {R"({"a": null})", R"({})", false, 0},
        {R"({"a": "1"})", R"({"a": 1})", false, 0},
    };
    for (const auto& c : cases) {
        auto match = match_json_pattern(Json::parse(c.saved), Json::parse(c.value));
        EXPECT_EQ(match.matched, c.matched) << c.saved << " " << c.value;
        if (c.matched) {
            EXPECT_EQ(match.points, c.points) << c.saved << " " << c.value;
        }
    }
}

} // namespace
} // namespace lk::mock
