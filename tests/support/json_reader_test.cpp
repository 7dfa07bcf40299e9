/*
 * Checks parse_json and write_json from both sides: texts that must be refused, with the exact
 * message and place, and texts that must read and come out in a fixed written form. The larger
 * tests feed a table of cases to one loop, and in the syntax table a null failure marks a text
 * that must read. Failures are compared through display() where the position matters and through
 * message where only the wording does. The last test takes its cases from a directory found
 * through an environment variable.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/json.h"

namespace lk {
namespace {

struct SyntaxCase {
    const char* text;
    const char* failure; // the displayed failure, or null when the text reads
};

TEST(JsonReader, SyntaxFailuresNameWhereReadingStopped)
{
    const SyntaxCase cases[] = {
        {.text = "", .failure = "EOF while parsing a value at line 1 column 0"},
        {.text = "  \n", .failure = "EOF while parsing a value at line 2 column 0"},
        {.text = "{", .failure = "EOF while parsing an object at line 1 column 1"},
        {.text = "[", .failure = "EOF while parsing a list at line 1 column 1"},
        {.text = "[1", .failure = "EOF while parsing a list at line 1 column 2"},
        {.text = "{\"a\"", .failure = "EOF while parsing an object at line 1 column 4"},
        {.text = "{\"a\":", .failure = "EOF while parsing a value at line 1 column 5"},
        {.text = "\"abc", .failure = "EOF while parsing a string at line 1 column 4"},
        {.text = "{\"a\" 1}", .failure = "expected `:` at line 1 column 6"},
        {.text = "{\"a\":1 \"b\":2}", .failure = "expected `,` or `}` at line 1 column 8"},
        {.text = "[1 2]", .failure = "expected `,` or `]` at line 1 column 4"},
        {.text = "[}", .failure = "expected value at line 1 column 2"},
        {.text = "nulx", .failure = "expected ident at line 1 column 4"},
        {.text = "nul", .failure = "EOF while parsing a value at line 1 column 3"},
        {.text = "\"\\x\"", .failure = "invalid escape at line 1 column 3"},
        {.text = "\"\\u12G4\"", .failure = "invalid escape at line 1 column 7"},
        {.text = "01", .failure = "invalid number at line 1 column 2"},
        {.text = "1.x", .failure = "invalid number at line 1 column 3"},
        {.text = "-", .failure = "EOF while parsing a value at line 1 column 1"},
        {.text = "-a", .failure = "invalid number at line 1 column 2"},
        {.text = "1e400", .failure = "number out of range at line 1 column 5"},
        {.text = "{1:2}", .failure = "key must be a string at line 1 column 2"},
        {.text = "[1,]", .failure = "trailing comma at line 1 column 4"},
        {.text = "[\n1,\n]", .failure = "trailing comma at line 3 column 1"},
        {.text = "{\"a\":1,}", .failure = "trailing comma at line 1 column 8"},
        {.text = "\"\\udc00\"", .failure = "lone leading surrogate in hex escape at line 1 column 7"},
        {.text = "\"\\ud800\\u0041\"", .failure = "lone leading surrogate in hex escape at line 1 column 13"},
        {.text = "\"a\x01\"",
            .failure = "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {.text = "{}x", .failure = "trailing characters at line 1 column 3"},
        {.text = "{} \n  []", .failure = "trailing characters at line 2 column 3"},
        {.text = "{\"a\":1,\"a\":2}", .failure = "duplicate key `a` at line 1 column 10"},
        {.text = "{\"a\":{\"b\":1},\"b\":{\"b\":2}}", .failure = nullptr},
        {.text = " {\"a\" : [ 1 , 2 ] } \r\n\t", .failure = nullptr},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json(c.text);
        if (c.failure) {
            // An assertion rather than an expectation, because error() is read next. It ends the
            // whole test, so the rows after a text that wrongly reads go unchecked.
            ASSERT_TRUE(parsed.is_error()) << c.text;
            EXPECT_EQ(parsed.error().display(), c.failure) << c.text;
        } else {
            // gtest builds the message only when the check fails, so error() is not called for a
            // text that did read.
            EXPECT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().display();
        }
    }
}

TEST(JsonReader, DuplicateKeysAreFoundInLargeObjects)
{
    // The text stays open, with a comma after the last numbered member, so that each use below can
    // close the object with a final member of its own.
    std::string text = "{";
    for (int i = 0; i < 40; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    auto unique = parse_json(text + "\"last\":0}");
    ASSERT_TRUE(unique.ok());
    EXPECT_EQ(unique.value().size(), 41u);
    // k3 is the fourth of forty keys, so the repeat is found only if the check still looks back
    // over the whole object.
    auto repeated = parse_json(text + "\"k3\":0}");
    ASSERT_TRUE(repeated.is_error());
    EXPECT_EQ(repeated.error().message, "duplicate key `k3`");
}

// Objects inside objects, large and small, each with the other's keys: a key counts
// only against its own object's members, before and after the inner one.
TEST(JsonReader, KeysRepeatOnlyWithinTheirOwnObject)
{
    // Each member ends in a comma, so the caller must add another member after the run before
    // closing the brace.
    auto members = [](int from, int to) {
        std::string text;
        for (int i = from; i < to; ++i)
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        return text;
    };
    for (int size : {3, 40}) {
        // For size 3 the outer object holds k0, inner, k1, k2 and end, which is size + 2 = 5
        // members; inner holds k0, k1, k2 and last, which is size + 1 = 4. The object in the list
        // under last uses k0 to k2 once more.
        std::string inner = "{" + members(0, size) + "\"last\":[{" + members(0, size) + "\"z\":1}]}";
        std::string text = "{" + members(0, size / 2) + "\"inner\":" + inner + "," + members(size / 2, size);
        auto unique = parse_json(text + "\"end\":0}");
        ASSERT_TRUE(unique.ok()) << unique.error().display();
        EXPECT_EQ(unique.value().size(), static_cast<std::size_t>(size + 2));
        EXPECT_EQ(unique.value()["inner"].size(), static_cast<std::size_t>(size + 1));
        EXPECT_EQ(write_json(parse_json(write_json(unique.value())).value()), write_json(unique.value()));
        // inner is complete by the time its name comes again, and the outer object must still know
        // it.
        auto repeated = parse_json(text + "\"inner\":0}");
        ASSERT_TRUE(repeated.is_error()) << size;
        EXPECT_EQ(repeated.error().message, "duplicate key `inner`");
    }
}

TEST(JsonReader, NestsAtMost127Levels)
{
    auto nested = [](int levels, char open, char close) {
        return std::string(static_cast<std::size_t>(levels), open) +
            std::string(static_cast<std::size_t>(levels), close);
    };
    EXPECT_TRUE(parse_json(nested(127, '[', ']')).ok());
    // The 128th opening bracket is refused as soon as it is met, hence column 128.
    auto too_deep = parse_json(nested(128, '[', ']'));
    ASSERT_TRUE(too_deep.is_error());
    EXPECT_EQ(too_deep.error().display(), "recursion limit exceeded at line 1 column 128");

    std::string objects;
    for (int i = 0; i < 128; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(128, '}');
    auto objects_too_deep = parse_json(objects);
    ASSERT_TRUE(objects_too_deep.is_error());
    EXPECT_EQ(objects_too_deep.error().message, "recursion limit exceeded");
}

struct RoundCase {
    const char* text;
    const char* written;
};

TEST(JsonReader, NumbersStringsAndOrderAsWritten)
{
    // A number with a fraction or an exponent reads as a float, so 1e2 is written as 100.0. Whole
    // numbers stay exact from -9223372036854775808 to 18446744073709551615; one below the lower
    // end becomes a float and loses digits. A value too small for a double reads as zero, while
    // 1e400 is refused as out of range. Minus zero has no integer form and becomes -0.0. Escapes
    // are decoded on reading, a surrogate pair into one character.
    const RoundCase cases[] = {
        {.text = "{\"b\":1,\"a\":[true,false,null]}", .written = "{\"b\":1,\"a\":[true,false,null]}"},
        {.text = " [ 1 , -2 , 3.5 ] ", .written = "[1,-2,3.5]"},
        {.text = "1.0", .written = "1.0"},
        {.text = "1e2", .written = "100.0"},
        {.text = "1E+2", .written = "100.0"},
        {.text = "-0", .written = "-0.0"},
        {.text = "0", .written = "0"},
        {.text = "0.000001", .written = "0.000001"},
        {.text = "1e-7", .written = "1e-7"},
        {.text = "1e21", .written = "1e+21"},
        {.text = "1e-400", .written = "0.0"},
        {.text = "18446744073709551615", .written = "18446744073709551615"},
        {.text = "-9223372036854775808", .written = "-9223372036854775808"},
        {.text = "-9223372036854775809", .written = "-9223372036854776000.0"},
        {.text = "123456789012345678901234567890", .written = "1.2345678901234568e+29"},
        {.text = "\"\\u00e9\\ud83d\\ude00\\/\"", .written = "\"\xc3\xa9\xf0\x9f\x98\x80/\""},
        {.text = "\"\\u0001\\u001F\\b\\f\\n\\r\\t\\\"\\\\\"", .written = "\"\\u0001\\u001f\\b\\f\\n\\r\\t\\\"\\\\\""},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().display();
        EXPECT_EQ(write_json(parsed.value()), c.written) << c.text;
    }
}

TEST(JsonReader, IntegersAndFloatsStayApart)
{
    EXPECT_TRUE(parse_json("1").value().is_number_unsigned());
    EXPECT_TRUE(parse_json("-1").value().is_number_integer());
    EXPECT_TRUE(parse_json("1.0").value().is_number_float());
    // One more than the largest unsigned 64-bit value, so it can only be held as a float.
    EXPECT_TRUE(parse_json("18446744073709551616").value().is_number_float());
}

std::string read_file(const std::filesystem::path& path)
{
    // Binary mode keeps carriage returns and other bytes as they are on platforms that translate
    // line ends. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Files named y_* must read (and read back the same after writing); n_* must fail.
TEST(JsonReader, SyntaxSuiteFixtures)
{
    // Without the variable the test fails at once instead of passing with nothing checked.
    const char* source_dir = std::getenv("LARKSPIRE_SOURCE_DIR");
    ASSERT_NE(source_dir, nullptr);
    std::filesystem::path dir = std::filesystem::path(source_dir) / "tests/support/json_fixtures";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        std::string text = read_file(entry.path());
        auto parsed = parse_json(text);
        // Any name without the y_ prefix takes the other branch and must fail to read.
        if (name.starts_with("y_")) {
            ASSERT_TRUE(parsed.ok()) << name << ": " << parsed.error().display();
            std::string written = write_json(parsed.value());
            auto again = parse_json(written);
            ASSERT_TRUE(again.ok()) << name;
            EXPECT_EQ(write_json(again.value()), written) << name;
        } else {
            EXPECT_TRUE(parsed.is_error()) << name << " read as " << write_json(parsed.value());
        }
        ++checked;
    }
    // The count keeps an empty or half-filled directory from passing.
    EXPECT_GE(checked, 40);
}

} // namespace
} // namespace lk
