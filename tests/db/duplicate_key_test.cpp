/*
 * Fixes by example when two requests count as the same endpoint. split_endpoint takes method, url
 * and parameter names apart; duplicate_key joins the parts into the text that is compared, and
 * format_duplicate_key into the one that is shown. The last test covers the trimming and case
 * functions for text outside ASCII and for invalid bytes.
 */
#include <gtest/gtest.h>

#include "db/duplicate_key.h"
#include "db/key_text.h"

namespace lk::db {
namespace {

struct KeyCase {
    const char* method;
    const char* url;
    std::vector<std::string> params; // enabled, as the request document gives them
    const char* key;
};

std::string key_of(const KeyCase& c) { return duplicate_key(split_endpoint(c.method, c.url, c.params)); }

TEST(DuplicateKey, TextFormAsSpecifiedByExample)
{
    const KeyCase cases[] = {
        {"get", "Shop:8443/beta/Users/42/Orders?page=2&sort=asc#top", {"page"},
            "GET shop:8443/beta/users/{}/orders?page&sort"},
        {"get", "https://Shop:8443/beta/Users/42/Orders?page=2&sort=asc", {"page"},
            "GET shop:8443/beta/users/{}/orders?page&sort"},
        {"get", "http://me:pw@Shop:8443/beta/Users/42/Orders?sort=asc", {"page"},
            "GET shop:8443/beta/users/{}/orders?page&sort"},
        {"POST", "{{baseUrl}}/Users/:userId/avatar", {}, "POST {{baseUrl}}/users/{}/avatar"},
        {"", "/health/", {}, "GET /health"},
        {"get", "", {}, "GET /"},
        {"put", "api/items/9f86d081?b=1&a=2&a=3", {}, "PUT api/items/{}?a&b"},
        {"  patch\t", "  x.io/a  ", {}, "PATCH x.io/a"},
        {"get", "x.io/a?", {}, "GET x.io/a"},
        {"get", "x.io/a?=1&=2", {}, "GET x.io/a"},
        {"get", "x.io/a?Page=1", {"page"}, "GET x.io/a?Page&page"},
        {"get", "x.io/beta2/2024/deadbeef/deadbee1/{id}/{{userId}}/:x/abc123", {},
            "GET x.io/beta2/{}/deadbeef/{}/{}/{}/{}/abc123"},
        {"get", "x.io/550e8400-e29b-41d4-a716-446655440000", {}, "GET x.io/{}"},
        {"get", "{{BaseUrl}}/a", {}, "GET {{BaseUrl}}/a"},
        {"get", "/a//b/", {}, "GET /a/b"},
        {"get", "HOST.IO", {}, "GET host.io/"},
        {"get", "a/b://c", {}, "GET a/b:/c"},
        // Unicode letter case and white space
        {"get", "\u00a0x.io/\u00c4rger\u3000", {}, "GET x.io/\u00e4rger"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_of(c), c.key) << c.method << " " << c.url;
}

TEST(DuplicateKey, EqualAndDifferentKeys)
{
    struct Pair {
        const char* a;
        const char* b;
        bool equal;
    };
    // Scheme, fragment, parameter order and values, a closing slash and the case of path segments
    // do not separate requests. Host, port, path, parameter names with their case, and the case
    // inside {{ }} do.
    const Pair pairs[] = {
        {"http://x.io/a", "https://x.io/a", true},
        {"x.io/a#one", "x.io/a#two", true},
        {"x.io/a?b=1&a=2", "x.io/a?a=9&b=8", true},
        {"x.io/a/", "x.io/a", true},
        {"x.io/Users/1", "x.io/users/2", true},
        {"x.io:80/a", "x.io:81/a", false},
        {"x.io/a", "y.io/a", false},
        {"x.io/a", "x.io/b", false},
        {"x.io/a?page=1", "x.io/a?limit=1", false},
        {"x.io/a?Page=1", "x.io/a?page=1", false},
        {"{{baseUrl}}/a", "{{BaseUrl}}/a", false},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(key_of({"GET", p.a, {}, ""}) == key_of({"GET", p.b, {}, ""}), p.equal) << p.a << " vs " << p.b;
}

TEST(DuplicateKey, DisplayFormKeepsSegmentCase)
{
    // One set of parts serves both forms, so split_endpoint must keep the case of segments and
    // leave lowering it to duplicate_key.
    auto parts = split_endpoint("get", "{{baseUrl}}/Users/7", {});
    EXPECT_EQ(format_duplicate_key(parts), "GET {{baseUrl}}/Users/{}");
    EXPECT_EQ(duplicate_key(parts), "GET {{baseUrl}}/users/{}");
}

TEST(DuplicateKey, LooksLikeId)
{
    struct Case {
        const char* segment;
        bool id;
    };
    // Digits alone are an id at any length, even beyond 64 bits, so the text is not to be
    // converted to a number. Otherwise hex digits and dashes count if there are enough of them and
    // at least one is a decimal digit: "deadbee1" passes, "deadbeef" and "--------" have no digit,
    // "abc123" is too short, and the g in "1234-abg" is not hex.
    const Case cases[] = {{"", false}, {"0", true}, {"12345678901234567890123", true}, {"abc123", false},
        {"deadbeef", false}, {"deadbee1", true}, {"DEADBEE1", true}, {"--------", false}, {"1234-abc", true},
        {"1234-abg", false}, {"beta2", false}};
    for (const auto& c : cases)
        EXPECT_EQ(looks_like_id(c.segment), c.id) << c.segment;
}

TEST(KeyText, TrimAndCaseAreUnicodeAndLocaleFree)
{
    EXPECT_EQ(trim_unicode_space(" \t\n\u0085\u00a0\u2028x y\u202f\u3000"), "x y");
    EXPECT_EQ(trim_unicode_space("\u200bx"), "\u200bx"); // zero-width space is not white space
    // The space after the invalid byte is still trimmed.
    EXPECT_EQ(trim_unicode_space("\xff "), "\xff"); // invalid bytes stay
    EXPECT_EQ(lower_case_text("ABC \u00c9\u0399\u0416 I"), "abc \u00e9\u03b9\u0436 i");
    EXPECT_EQ(upper_case_text("get \u00e9"), "GET \u00c9");
    // The byte c3 is not followed by a continuation byte, so it is copied as it is and the B after
    // it is still lowered.
    EXPECT_EQ(lower_case_text("A\xc3(B"), "a\xc3(b");
}

} // namespace
} // namespace lk::db
