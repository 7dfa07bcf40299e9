/*
 * Checks the exact text that write_json, append_json_string, json_found and json_invalid_type
 * produce: the form of numbers, escaping, replacement of bytes that are not UTF-8, and the wording
 * of failures. The inputs are Json values and plain strings built in each test, and the test on
 * long strings also reads its output back through parse_json.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/json.h"

namespace lk {
namespace {

TEST(JsonWriter, FloatsAsThePagePrintsThemWithAFractionKept)
{
    struct Case {
        double value;
        const char* written;
    };
    // Nonzero values use plain digits from 0.000001 up to just below 1e21 and an exponent outside
    // that range, the same bounds as in JavaScript. Whole values in plain form get .0, so they
    // read back as floats. 0.1 + 0.2 needs all 17 digits to give the same double again. JSON has
    // no NaN or infinity, so both become null.
    const Case cases[] = {
        {.value = 1.0, .written = "1.0"},
        {.value = 0.1, .written = "0.1"},
        {.value = 100.0, .written = "100.0"},
        {.value = 123.456, .written = "123.456"},
        {.value = -2.5, .written = "-2.5"},
        {.value = 1e20, .written = "100000000000000000000.0"},
        {.value = 1e21, .written = "1e+21"},
        {.value = 1.5e300, .written = "1.5e+300"},
        {.value = 0.000001, .written = "0.000001"},
        {.value = 1.25e-7, .written = "1.25e-7"},
        {.value = -1e-7, .written = "-1e-7"},
        {.value = 5e-324, .written = "5e-324"},
        {.value = 0.1 + 0.2, .written = "0.30000000000000004"},
        {.value = -0.0, .written = "-0.0"},
        {.value = std::numeric_limits<double>::quiet_NaN(), .written = "null"},
        {.value = std::numeric_limits<double>::infinity(), .written = "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_json(Json(c.value)), c.written) << c.value;
}

TEST(JsonWriter, CompactWithFixedEscapes)
{
    Json value = Json::object();
    value["z"] = "tab\there \"q\" back\\slash /slash \x01\x1f\x7f \xc3\xa9";
    value["a"] = Json::array({1, -1, true, nullptr, Json::object(), Json::array()});
    value["n"] = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(write_json(value),
        "{\"z\":\"tab\\there \\\"q\\\" back\\\\slash /slash \\u0001\\u001f\x7f \xc3\xa9\","
        "\"a\":[1,-1,true,null,{},[]],\"n\":18446744073709551615}");
}

TEST(JsonWriter, BytesThatAreNotUtf8BecomeReplacementCharactersAsAWebDecoderReadsThem)
{
    struct Case {
        const char* text;
        const char* written; // inside the quotes
    };
// A macro, because adjacent string literals join, and so the three bytes of U+FFFD can be put
// anywhere in an expected text.
#define FFFD "\xEF\xBF\xBD"
    // A sequence that breaks off after a valid start gets one replacement, as E2 82 before the
    // parenthesis. Where the second byte can never follow the first, as in E0 80 or the encoded
    // surrogate ED A0 80, each byte gets its own. The character after the bad bytes is handled as
    // usual, so the quote after FF FE is still escaped.
    const Case cases[] = {
        {.text = "Caf\xE9", .written = "Caf" FFFD},
        {.text = "\xE9t\xE9!", .written = FFFD "t" FFFD "!"},
        {.text = "\xE2\x82(", .written = FFFD "("},
        {.text = "\xF0\x9F\x98x", .written = FFFD "x"},
        {.text = "\xE0\x80", .written = FFFD FFFD},
        {.text = "\xC0\xAF", .written = FFFD FFFD},
        {.text = "\xED\xA0\x80", .written = FFFD FFFD FFFD},
        {.text = "\xF4\x90\x80\x80", .written = FFFD FFFD FFFD FFFD},
        {.text = "\x80\xBF", .written = FFFD FFFD},
        {.text = "\xFF\xFE\"", .written = FFFD FFFD "\\\""},
        {.text = "\xF0\x9F\x98\x80 \xC3\xA9 \xEF\xBF\xBD", .written = "\xF0\x9F\x98\x80 \xC3\xA9 " FFFD},
    };
#undef FFFD
    for (const auto& c : cases) {
        EXPECT_EQ(write_json(Json(c.text)), std::string("\"") + c.written + "\"") << c.text;
        // Keys too.
        Json object = Json::object();
        object[c.text] = 1;
        EXPECT_EQ(write_json(object), std::string("{\"") + c.written + "\":1}") << c.text;
    }
}

// Every special byte at every place of a word-long plain run, written as the JSON
// library writes it and read back the same.
TEST(JsonWriter, SpecialBytesAnywhereInLongTextsAreEscaped)
{
    for (std::string special : {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xf0\x9f\x98\x80"})
        for (std::size_t at = 0; at < 20; ++at) {
            // The plain letters number 19 in total, so the special character moves through every
            // place from the first to the last.
            std::string text = std::string(at, 'a') + special + std::string(19 - at, 'b');
            std::string written;
            append_json_string(written, text);
            // The quotes around the text are written by append_json_string as well, as dump()
            // does.
            EXPECT_EQ(written, Json(text).dump()) << at;
            EXPECT_EQ(parse_json(written).value().get<std::string>(), text) << at;
        }
}

TEST(JsonWriter, FoundValuesAsFailuresNameThem)
{
    // Scalars are named with their value and containers by kind alone. The string is shown quoted
    // and escaped as in JSON.
    EXPECT_EQ(json_found(Json(nullptr)), "null");
    EXPECT_EQ(json_found(Json(true)), "boolean `true`");
    EXPECT_EQ(json_found(Json(-3)), "integer `-3`");
    EXPECT_EQ(json_found(Json(2.0)), "floating point `2.0`");
    EXPECT_EQ(json_found(Json("a\"b")), "string \"a\\\"b\"");
    EXPECT_EQ(json_found(Json::array()), "sequence");
    EXPECT_EQ(json_found(Json::object()), "map");
    EXPECT_EQ(json_invalid_type(Json(nullptr), "a string"), "invalid type: null, expected a string");
}

} // namespace
} // namespace lk
