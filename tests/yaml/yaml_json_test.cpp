/*
 * Checks how loaded YAML becomes JSON, booleans and text. The scalar table calls
 * yaml_scalar_to_json directly; the conversion tests go through the loader, so that quoting, tags
 * and keys take part. Results are compared as JSON text, which makes key order and number spelling
 * count.
 */
#include <gtest/gtest.h>

#include "yaml/yaml_json.h"
#include "yaml/yaml_loader.h"

namespace lk::yaml {
namespace {

struct ScalarCase {
    const char* text;
    const char* json;
};

TEST(YamlScalarToJson, TypesPlainScalars)
{
    // Null and true are accepted in lower, capitalised and upper case only, so `nULL` stays a
    // string. Leading zeros don't mean octal: 007 is 7. One past the largest signed 64-bit integer
    // turns into a floating-point number and loses digits, while 1e999 is too large even for that
    // and stays a string, as do `.inf` and `.nan`.
    const ScalarCase cases[] = {
        {"", "null"},
        {"~", "null"},
        {"null", "null"},
        {"Null", "null"},
        {"NULL", "null"},
        {"nULL", "\"nULL\""},
        {"true", "true"},
        {"True", "true"},
        {"TRUE", "true"},
        {"False", "false"},
        {"tRUE", "\"tRUE\""},
        {"yes", "\"yes\""},
        {"off", "\"off\""},
        {"1", "1"},
        {"+12", "12"},
        {"007", "7"},
        {"-0", "0"},
        {"+", "\"+\""},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9223372036854776000.0"},
        {"1.0", "1.0"},
        {"1e3", "1000.0"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"5.", "5.0"},
        {"-2.5E-3", "-0.0025"},
        {"0x10", "\"0x10\""},
        {"1e999", "\"1e999\""},
        {"1.2.3", "\"1.2.3\""},
        {"1-2", "\"1-2\""},
        {"1e", "\"1e\""},
        {".inf", "\".inf\""},
        {".nan", "\".nan\""},
        {"1_000", "\"1_000\""},
        {"12:30", "\"12:30\""},
        {"~x", "\"~x\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_json(yaml_scalar_to_json(c.text)), c.json) << c.text;
}

// Reports a failed load with EXPECT_TRUE, since ASSERT_TRUE can't be used in a function that
// returns a value, and then hands back a default Json so that the caller's comparison still runs.
Json converted(std::string_view text)
{
    auto loaded = load_yaml(text);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? yaml_to_json(loaded.value()) : Json();
}

TEST(YamlToJson, QuotedBlockAndTaggedScalarsStayStrings)
{
    // Only plain scalars are typed; a quote, a block style or `!!str` keeps the text. The folded
    // block joins its lines y and z with a space.
    EXPECT_EQ(write_json(converted("a: \"1\"\nb: '1'\nc: !!str null\nd: 'null'\ne: |\n  x\nf: >\n  y\n  z\n")),
        R"({"a":"1","b":"1","c":"null","d":"null","e":"x\n","f":"y z\n"})");
}

TEST(YamlToJson, EmptyValuesAndNullsAreNull)
{
    // A key with nothing after it holds an empty plain scalar, which is typed as null like the
    // first row of the table above.
    EXPECT_EQ(write_json(converted("a:\nb: ~\nc: null\n")), R"({"a":null,"b":null,"c":null})");
}

TEST(YamlToJson, RepeatedKeyReplacesInPlace)
{
    // The last value wins but the first position stays, so b comes before a with the value 3.
    EXPECT_EQ(write_json(converted("b: 1\na: 2\nb: 3\n")), R"({"b":3,"a":2})");
}

TEST(YamlToJson, CollectionKeyIsCompactJsonText)
{
    // Keys are stored as strings, so a collection used as a key needs a text form; the items
    // inside it are typed first, which leaves 1 unquoted.
    auto loaded = load_yaml("? [a, 1]\n: v\n");
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded.value().entries.size(), 1u);
    EXPECT_EQ(loaded.value().entries[0].key, R"(["a",1])");
}

TEST(YamlBool, TrimsAndIgnoresAsciiCase)
{
    // Quoting doesn't matter here, unlike in the JSON conversion. Anything but true or false gives
    // nullopt, so a caller can tell an unusable value from a real false.
    auto loaded = load_yaml("a: ' True '\nb: 1\nc: yes\nd: {x: 1}\ne: FALSE\n");
    ASSERT_TRUE(loaded.ok());
    const auto& root = loaded.value();
    EXPECT_EQ(yaml_bool(*root.find("a")), true);
    EXPECT_EQ(yaml_bool(*root.find("b")), std::nullopt);
    EXPECT_EQ(yaml_bool(*root.find("c")), std::nullopt);
    EXPECT_EQ(yaml_bool(*root.find("d")), std::nullopt);
    EXPECT_EQ(yaml_bool(*root.find("e")), false);
}

TEST(YamlText, PlainNullsAreEmptyQuotedNullsAreText)
{
    // An empty text means a plain null, and nullopt is left for collections, which have no text.
    auto loaded = load_yaml("a: ~\nb: \"null\"\nc: [1]\n");
    ASSERT_TRUE(loaded.ok());
    const auto& root = loaded.value();
    EXPECT_EQ(yaml_text(*root.find("a")), "");
    EXPECT_EQ(yaml_text(*root.find("b")), "null");
    EXPECT_EQ(yaml_text(*root.find("c")), std::nullopt);
}

} // namespace
} // namespace lk::yaml
