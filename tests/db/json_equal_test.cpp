/*
 * Compares pairs of JSON values and pairs of body texts, each pair listed with the answer it
 * should give. Values are parsed first, while bodies go in as text and may be no JSON at all.
 */
#include <gtest/gtest.h>

#include "db/json_equal.h"

namespace lk::db {
namespace {

// Throws on bad input, so a mistyped sample fails the test instead of being compared.
Json parsed(const char* text)
{
    auto value = parse_json(text);
    if (value.is_error())
        throw std::runtime_error(value.error().display());
    return value.release_value();
}

TEST(JsonEqual, ValueRules)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // An integer and a floating point number differ even when they are numerically the same, also
    // deep inside arrays. Member order is ignored, array order is not.
    const Case cases[] = {
        {"1", "1", true},
        {"1", "1.0", false},
        {"1.0", "1e0", true},
        {"-1", "-1", true},
        {"1", "-1", false},
        {"18446744073709551615", "18446744073709551615", true},
        {"18446744073709551616", "1.8446744073709552e19", true}, // too big for an integer: floating point
        {"0.0", "-0.0", true},
        {"{\"a\":1,\"b\":2}", "{\"b\":2,\"a\":1}", true},
        {"{\"a\":1}", "{\"a\":1,\"b\":2}", false},
        {"{\"a\":1,\"b\":2}", "{\"a\":1,\"c\":2}", false},
        {"[1,2]", "[2,1]", false},
        {"\"\\u00e9\"", "\"\u00e9\"", true},
        {"null", "false", false},
        {"true", "true", true},
        {"[]", "{}", false},
        {"{\"a\":[{\"x\":1,\"y\":[1.5]}]}", "{\"a\":[{\"y\":[1.5],\"x\":1}]}", true},
        {"{\"a\":[{\"x\":1,\"y\":[1.5]}]}", "{\"a\":[{\"y\":[1.5],\"x\":1.0}]}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_values_equal(parsed(c.a), parsed(c.b)), c.equal) << c.a << " vs " << c.b;
        // The swapped call catches a comparison that walks the members of one side and overlooks
        // extra ones on the other.
        EXPECT_EQ(json_values_equal(parsed(c.b), parsed(c.a)), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(JsonEqual, TextBodies)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // White space at the ends does not count for plain text; if both sides are JSON, inner spacing
    // and member order do not count either.
    const Case cases[] = {
        {"{\"a\":1,\"b\":2}", "{\n  \"b\": 2,\n  \"a\": 1\n}", true},
        {"{\"a\":1}", "{\"a\":1.0}", false},
        {"abc", "abc \n", true},
        {"abc", "abd", false},
        {"", "  ", true},
        {"{", "{ ", true}, // equal once trimmed, JSON or not
        {"{", "{\"a\":1}", false}, // not JSON
        {"[1, 2]", "[1,2]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_bodies_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

} // namespace
} // namespace lk::db
