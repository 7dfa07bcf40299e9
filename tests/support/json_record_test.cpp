/*
 * Checks the framework that turns JSON into C++ records and back through tables of fields. Probe,
 * Needs, Choice and Tagged each pair a struct with static field tables and a JsonCodec
 * specialization that hands those tables to the shared readers and writers. An optional field that
 * the input leaves out keeps the default value of its member. Records are read straight from text,
 * where failures carry a position, and from parsed values, where they do not; writing is checked
 * both as text and as a Json value.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/json_record.h"

namespace lk {

// A small record of every field kind the framework offers.
enum class Shape { Circle, Square };

// The initial values matter as much as the types: tests look for them where the input leaves a
// field out, and the write test expects them in the output for an empty object.
struct Probe {
    std::string name = "unnamed";
    std::uint32_t count = 0;
    std::vector<std::string> tags;
    std::optional<bool> flag;
    std::optional<Json> extra;
    Shape shape = Shape::Circle;
    double weight = 1.5;
};

struct Needs {
    std::string first;
    std::string second;
    bool on = true;
};

// Names are matched with case, so "Circle" is an unknown variant. Failure messages list the names
// in the order they have here, and the expected texts below depend on that.
static constexpr std::array shape_variants {
    std::pair<std::string_view, Shape> {"circle", Shape::Circle},
    std::pair<std::string_view, Shape> {"square", Shape::Square},
};

// A specialization must be declared before any code that would instantiate the same codec, so this
// one stands ahead of the field table that has a Shape member. The codecs below also come before
// the tests that use them.
template <>
struct JsonCodec<Shape> {
    static Result<Shape, JsonError> read(JsonSource& source) { return read_json_variant(source, shape_variants); }
    static void write(JsonSink& sink, Shape shape) { write_json_variant(sink, shape, shape_variants); }
};

// The order is part of the format: members are written in it, and the positional form hands out
// array elements by it, the second going to count. std::array deduces a single element type, so
// json_field has to give the same type for members as different as a string and a vector. An empty
// flag is written as null, while an empty extra is left out because of its mark; shape is left out
// when it is Circle.
static constexpr std::array probe_fields {
    json_field<&Probe::name>("name"),
    json_field<&Probe::count>("count"),
    json_field<&Probe::tags>("tags"),
    json_field<&Probe::flag>("flag"),
    json_field<&Probe::extra>("extra", JsonOmit::WhenEmpty),
    json_field<&Probe::shape>("shape", JsonOmit::WhenEmpty),
    json_field<&Probe::weight>("weight"),
};

template <>
struct JsonCodec<Probe> {
    static Result<Probe, JsonError> read(JsonSource& source)
    {
        return read_json_record(source, "struct Probe", probe_fields);
    }
    static void write(JsonSink& sink, const Probe& probe) { write_json_record(sink, probe, probe_fields); }
};

// Only first and second are required, so an array may stop after two elements, and on then stays
// true.
static constexpr std::array needs_fields {
    json_field<&Needs::first>("first", JsonPresence::Required),
    json_field<&Needs::second>("second", JsonPresence::Required),
    json_field<&Needs::on>("on"),
};

template <>
struct JsonCodec<Needs> {
    static Result<Needs, JsonError> read(JsonSource& source)
    {
        return read_json_record(source, "struct Needs", needs_fields);
    }
    static void write(JsonSink& sink, const Needs& needs) { write_json_record(sink, needs, needs_fields); }
};

// Nulls standing for absent fields, and a map of texts.
struct Choice {
    std::string key;
    bool as_copy = true;
    std::map<std::string, std::string> choices;
};

// The JSON name is independent of the member's name, as asCopy shows. With IsAbsent a null key
// becomes a missing field and a null asCopy keeps its default of true; choices has no such mark,
// so a null there is a failure of type.
static constexpr std::array choice_fields {
    json_field<&Choice::key>("key", JsonPresence::Required, JsonNull::IsAbsent),
    json_field<&Choice::as_copy>("asCopy", JsonPresence::Optional, JsonNull::IsAbsent),
    json_field<&Choice::choices>("choices"),
};

template <>
struct JsonCodec<Choice> {
    static Result<Choice, JsonError> read(JsonSource& source)
    {
        return read_json_record(source, "struct Choice", choice_fields);
    }
    static void write(JsonSink& sink, const Choice& choice) { write_json_record(sink, choice, choice_fields); }
};

// A record tagged by its "kind", with the fields of each kind.
struct Tagged {
    Shape kind = Shape::Circle;
    // Filled from "radius" for a circle and from "side" for a square.
    double size = 0;
    std::string label;
};

// Each kind has its own table, and both fill the same size member under different names. Neither
// lists kind, which reaches the record through the start value given in the codec.
static constexpr std::array circle_fields {json_field<&Tagged::size>("radius")};
static constexpr std::array square_fields {
    json_field<&Tagged::size>("side"), json_field<&Tagged::label>("label", JsonPresence::Required)};

template <>
struct JsonCodec<Tagged> {
    static Result<Tagged, JsonError> read(JsonSource& source)
    {
        // The tag is found first, wherever it stands in the object, and the callback then gets the
        // members together with the Shape the tag named. It picks the table for that kind and
        // passes a Tagged that already holds the kind, since no table would set it. A key of the
        // other kind, such as "side" for a circle, is skipped as unknown. The codec has no write,
        // so a Tagged can be read but not written.
        return read_json_tagged<Tagged>(
            source, "enum Tagged", "kind", shape_variants, [](JsonSource& members, Shape kind) {
                if (kind == Shape::Circle)
                    return read_json_record(members, "enum Tagged", circle_fields, {}, Tagged {.kind = kind});
                return read_json_record(members, "enum Tagged", square_fields, {}, Tagged {.kind = kind});
            });
    }
};

namespace {

struct TextCase {
    std::string text;
    const char* failure; // displayed, with the position
};

// 4294967296 is one past the largest u32 and is an invalid value, whereas 2.0 is an invalid type
// although it is whole. The array of eight elements overruns the seven fields of Probe, and the
// text reader calls the eighth trailing characters. A value under an unknown key is dropped, but
// its syntax is still checked, hence the failures inside "unknown".
TEST(JsonRecordText, FailuresOfRecordsListsAndFields)
{
    // A scalar of the wrong type is reported at its last character: in {"count":-1} the number
    // ends at column 11. A list or map of the wrong type is reported before its opening bracket is
    // consumed, so {"tags":{}} gives 8, the colon, and not 9. A repeated field is reported at its
    // colon, column 19 in the first row, while parse_json reports a repeated key at the closing
    // quote.
    const TextCase cases[] = {
        {.text = "{\"name\":\"a\",\"name\":\"b\"}", .failure = "duplicate field `name` at line 1 column 19"},
        {.text = "{\"name\":null}", .failure = "invalid type: null, expected a string at line 1 column 12"},
        {.text = "{\"name\":5}", .failure = "invalid type: integer `5`, expected a string at line 1 column 9"},
        {.text = "{\"name\":\"x\"} x", .failure = "trailing characters at line 1 column 14"},
        {.text = "{\"count\":-1}", .failure = "invalid value: integer `-1`, expected u32 at line 1 column 11"},
        {.text = "{\"count\":4294967296}",
            .failure = "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
        {.text = "{\"count\":2.0}", .failure = "invalid type: floating point `2.0`, expected u32 at line 1 column 12"},
        {.text = "{\"count\":\"1\"}", .failure = "invalid type: string \"1\", expected u32 at line 1 column 12"},
        {.text = "{\"tags\":null}", .failure = "invalid type: null, expected a sequence at line 1 column 12"},
        {.text = "{\"tags\":{}}", .failure = "invalid type: map, expected a sequence at line 1 column 8"},
        {.text = "{\"tags\":[\"a\",1]}", .failure = "invalid type: integer `1`, expected a string at line 1 column 14"},
        {.text = "{\"flag\":\"true\"}",
            .failure = "invalid type: string \"true\", expected a boolean at line 1 column 14"},
        {.text = "{\"shape\":\"Circle\"}",
            .failure = "unknown variant `Circle`, expected `circle` or `square` at line 1 column 17"},
        {.text = "{\"shape\":null}", .failure = "expected value at line 1 column 10"},
        {.text = "{\"shape\":{\"square\":1}}",
            .failure = "invalid type: integer `1`, expected unit variant at line 1 column 20"},
        {.text = "\"probe\"", .failure = "invalid type: string \"probe\", expected struct Probe at line 1 column 7"},
        {.text = "[\"a\",1,[],null,null,\"circle\",1,2]", .failure = "trailing characters at line 1 column 32"},
        {.text = "[\"a\",1,]", .failure = "trailing comma at line 1 column 8"},
        {.text = "{\"unknown\":[1,}", .failure = "expected value at line 1 column 15"},
        {.text = "{\"unknown\":\"\\q\"}", .failure = "invalid escape at line 1 column 14"},
        {.text = "{\"name\":\"a\"", .failure = "EOF while parsing an object at line 1 column 11"},
    };
    for (const auto& c : cases) {
        auto read = read_json_text<Probe>(c.text);
        ASSERT_TRUE(read.is_error()) << c.text;
        EXPECT_EQ(read.error().display(), c.failure) << c.text;
    }
}

TEST(JsonRecordText, DefaultsUnknownKeysAndPositionalForm)
{
    // An object without members is a valid Probe, because none of its fields is required.
    auto empty = read_json_text<Probe>("{}");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value().name, "unnamed");
    EXPECT_EQ(empty.value().weight, 1.5);

    // Unknown keys are skipped whatever they hold, and keys differ by case.
    auto skipped = read_json_text<Probe>(R"({"Name":"x","other":{"a":[1,{"b":null}],"a":2},"count":7})");
    // The skipped object holds the key "a" twice, which parse_json would refuse. Skipping does not
    // compare keys.
    ASSERT_TRUE(skipped.ok()) << skipped.error().display();
    EXPECT_EQ(skipped.value().name, "unnamed");
    EXPECT_EQ(skipped.value().count, 7u);

    // Six elements fill the first six of the seven fields, and weight keeps 1.5. A variant may
    // also be given as an object whose only key is its name and whose value is null, so
    // {"square":null} reads as Square.
    auto positional = read_json_text<Probe>(R"(["p",3,["t"],true,{"k":[1.0]},{"square":null}])");
    ASSERT_TRUE(positional.ok()) << positional.error().display();
    EXPECT_EQ(positional.value().name, "p");
    EXPECT_EQ(positional.value().tags, std::vector<std::string> {"t"});
    EXPECT_EQ(positional.value().flag, true);
    EXPECT_EQ(write_json(*positional.value().extra), "{\"k\":[1.0]}");
    EXPECT_EQ(positional.value().shape, Shape::Square);
    EXPECT_EQ(positional.value().weight, 1.5);

    // A null empties both optionals, so extra holds nothing rather than a Json null. The integer 2
    // is accepted for weight, though count refuses 2.0: whole numbers may become floats, but not
    // the other way round.
    auto nulls = read_json_text<Probe>(R"({"flag":null,"extra":null,"weight":2})");
    ASSERT_TRUE(nulls.ok());
    EXPECT_FALSE(nulls.value().flag.has_value());
    EXPECT_FALSE(nulls.value().extra.has_value());
    EXPECT_EQ(nulls.value().weight, 2.0);
}

TEST(JsonRecordText, DepthCountsReadValuesButNotSkippedOnes)
{
    // The record is level 1: a free value may open 126 more levels.
    auto extra = [](int levels) {
        return "{\"extra\":" + std::string(static_cast<std::size_t>(levels), '[') +
            std::string(static_cast<std::size_t>(levels), ']') + "}";
    };
    EXPECT_TRUE(read_json_text<Probe>(extra(126)).ok());
    // Together with the record itself, 127 brackets make 128 levels, one over the limit.
    auto too_deep = read_json_text<Probe>(extra(127));
    ASSERT_TRUE(too_deep.is_error());
    EXPECT_EQ(too_deep.error().message, "recursion limit exceeded");

    // Skipping 5000 nested lists must neither reach the limit nor lose its place: name comes after
    // them and is still read.
    std::string deep_unknown = "{\"other\":" + std::string(5000, '[') + std::string(5000, ']') + ",\"name\":\"n\"}";
    auto skipped = read_json_text<Probe>(deep_unknown);
    ASSERT_TRUE(skipped.ok()) << skipped.error().display();
    EXPECT_EQ(skipped.value().name, "n");
}

TEST(JsonRecordText, RequiredFieldsInDeclarationOrder)
{
    struct Case {
        const char* text;
        const char* failure;
    };
    // When several required fields are missing, the first one in the table is named: an empty
    // object lacks both and reports first. In the positional form the message gives the number of
    // elements found instead, and names 3 as the full size although two would do.
    const Case cases[] = {
        {.text = "{}", .failure = "missing field `first`"},
        {.text = "{\"second\":\"b\"}", .failure = "missing field `first`"},
        {.text = "{\"first\":\"a\",\"on\":false}", .failure = "missing field `second`"},
        {.text = "[\"a\"]", .failure = "invalid length 1, expected struct Needs with 3 elements"},
        {.text = "{\"first\":\"a\",\"second\":\"b\"}", .failure = nullptr},
        {.text = "[\"a\",\"b\"]", .failure = nullptr},
    };
    for (const auto& c : cases) {
        auto read = read_json_text<Needs>(c.text);
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.text;
            EXPECT_EQ(read.error().message, c.failure) << c.text;
        } else {
            ASSERT_TRUE(read.ok()) << c.text << ": " << read.error().display();
            // Both rows that read have "b" for second, and a new row without a failure must have
            // it too.
            EXPECT_EQ(read.value().second, "b");
        }
    }
}

TEST(JsonRecordValue, PositionalFormOnlyWhereTheRecordAllowsIt)
{
    struct Case {
        const char* json;
        JsonPositional positional;
        const char* failure;
    };
    // SourceDefault leaves the choice to the source: a parsed value refuses an array for a record,
    // while text accepts one. Always admits the array here as well. Two elements are enough
    // because on is optional, one is too few, and four give an invalid length, where the text
    // reader would speak of trailing characters.
    const Case cases[] = {
        {.json = "[\"a\",\"b\"]",
            .positional = JsonPositional::SourceDefault,
            .failure = "invalid type: sequence, expected struct Needs"},
        {.json = "[\"a\",\"b\"]", .positional = JsonPositional::Always, .failure = nullptr},
        {.json = "[\"a\",\"b\",false]", .positional = JsonPositional::Always, .failure = nullptr},
        {.json = "[\"a\"]",
            .positional = JsonPositional::Always,
            .failure = "invalid length 1, expected struct Needs with 3 elements"},
        {.json = "[\"a\",\"b\",true,1]",
            .positional = JsonPositional::Always,
            .failure = "invalid length 4, expected fewer elements in array"},
        {.json = "[\"a\",2]",
            .positional = JsonPositional::Always,
            .failure = "invalid type: integer `2`, expected a string"},
    };
    for (const auto& c : cases) {
        auto value = parse_json(c.json);
        ASSERT_TRUE(value.ok()) << c.json;
        // The codec of Needs passes no positional setting, so the test builds the source itself
        // and calls read_json_record directly to choose one.
        JsonValueSource source(value.value());
        auto read = read_json_record(source, "struct Needs", needs_fields, c.positional);
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.json;
            EXPECT_EQ(read.error().message, c.failure) << c.json;
        } else {
            ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message;
            EXPECT_EQ(read.value().second, "b");
        }
    }
}

TEST(JsonRecordValue, SameRecordsFromParsedValuesWithoutPositions)
{
    struct Case {
        const char* json;
        const char* failure;
    };
    // The wording is that of the text reader without the position, but a null shape differs: it is
    // an invalid type here and "expected value" in text. A variant given as an object must have
    // exactly one key, so naming both circle and square fails even though each is known.
    const Case cases[] = {
        {.json = "{\"name\":null}", .failure = "invalid type: null, expected a string"},
        {.json = "{\"count\":-1}", .failure = "invalid value: integer `-1`, expected u32"},
        {.json = "{\"count\":2.0}", .failure = "invalid type: floating point `2.0`, expected u32"},
        {.json = "{\"tags\":[null]}", .failure = "invalid type: null, expected a string"},
        {.json = "{\"shape\":\"Http\"}", .failure = "unknown variant `Http`, expected `circle` or `square`"},
        {.json = "{\"shape\":null}", .failure = "invalid type: null, expected string or map"},
        {.json = "{\"shape\":{\"circle\":null,\"square\":null}}",
            .failure = "invalid value: map, expected map with a single key"},
        {.json = "[\"p\"]", .failure = "invalid type: sequence, expected struct Probe"},
        {.json = "7", .failure = "invalid type: integer `7`, expected struct Probe"},
        {.json = "{\"name\":\"p\",\"shape\":{\"square\":null},\"extra\":{\"b\":1,\"a\":2},\"other\":[1]}",
            .failure = nullptr},
    };
    for (const auto& c : cases) {
        auto value = parse_json(c.json);
        // The input has to be sound JSON first, so that a failure below can only come from reading
        // the record.
        ASSERT_TRUE(value.ok()) << c.json;
        auto read = read_json_value<Probe>(value.value());
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.json;
            EXPECT_EQ(read.error().message, c.failure) << c.json;
        } else {
            ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message;
            // These checks fit the single row that reads. Its extra keeps b before a, the order of
            // the input, so a free value is not sorted on the way through.
            EXPECT_EQ(read.value().shape, Shape::Square);
            EXPECT_EQ(write_json(*read.value().extra), "{\"b\":1,\"a\":2}");
        }
    }
    // The temporary that holds the parsed value lives until the end of this statement, so it
    // outlasts the read.
    auto missing = read_json_value<Needs>(parse_json("{\"second\":\"b\"}").value());
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message, "missing field `first`");
}

TEST(JsonRecordWrite, FieldsInOrderEmptyOnesLeftOutOnlyWhereMarked)
{
    struct Case {
        const char* read;
        const char* written;
    };
    const Case cases[] = {
        {.read = "{}", .written = R"({"name":"unnamed","count":0,"tags":[],"flag":null,"weight":1.5})"},
        {.read =
                R"({"weight":2,"shape":"square","extra":null,"flag":false,"tags":["a","\u0001"],"name":"\"q\"","count":7})",
            .written =
                R"({"name":"\"q\"","count":7,"tags":["a","\u0001"],"flag":false,"shape":"square","weight":2.0})"},
        {.read = R"({"extra":{"b":[1.0,{}],"a":"\u00e9"},"weight":1e21})",
            .written = "{\"name\":\"unnamed\",\"count\":0,\"tags\":[],\"flag\":null,\"extra\":{\"b\":[1.0,{}],\"a\":"
                       "\"\xC3\xA9\"},\"weight\":1e+21}"},
    };
    for (const auto& c : cases) {
        auto probe = read_json_text<Probe>(c.read);
        ASSERT_TRUE(probe.ok()) << c.read << ": " << probe.error().display();
        std::string text = write_json_text(probe.value());
        EXPECT_EQ(text, c.written) << c.read;
        // The value form holds the same, and the text reads back to the same text.
        EXPECT_EQ(write_json(write_json_value(probe.value())), text) << c.read;
        auto again = read_json_text<Probe>(text);
        ASSERT_TRUE(again.ok()) << text;
        EXPECT_EQ(write_json_text(again.value()), text);
    }
    // Lists of records, and records appended after other text.
    std::string out = "x";
    // The second record is all defaults, and its required fields are still written, as empty
    // strings: Required is a rule for reading. The text follows the x directly, with no separator.
    append_json_text(out, std::vector<Needs> {{"a", "b", false}, {}});
    EXPECT_EQ(out, R"(x[{"first":"a","second":"b","on":false},{"first":"","second":"","on":true}])");
    // An empty list becomes an empty array and not null.
    EXPECT_EQ(write_json_value(std::vector<Needs> {}), Json::array());
}

TEST(JsonRecordPair, TwoElementsExactly)
{
    using Pair = std::pair<std::string, std::uint32_t>;
    EXPECT_EQ(write_json_text(Pair {"a", 2}), R"(["a",2])");
    struct Case {
        const char* json;
        const char* failure;
    };
    // Unlike a record, a pair has no optional part: a missing second element is a failure and does
    // not fall back to a default, and a third element is refused as well.
    const Case cases[] = {
        {.json = R"(["a",2])", .failure = nullptr},
        {.json = R"(["a"])", .failure = "invalid length 1, expected a tuple of size 2"},
        {.json = R"([])", .failure = "invalid length 0, expected a tuple of size 2"},
        {.json = R"(["a",2,3])", .failure = "invalid length 3, expected fewer elements in array"},
        {.json = R"({"a":2})", .failure = "invalid type: map, expected a tuple of size 2"},
    };
    for (const auto& c : cases) {
        auto read = read_json_value<Pair>(parse_json(c.json).value());
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.json;
            EXPECT_EQ(read.error().message, c.failure) << c.json;
        } else {
            ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message;
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(read.value(), (Pair {"a", 2}));
        }
    }
}

TEST(JsonRecordNull, ANullMarkedAbsentKeepsTheDefaultOrIsMissing)
{
    struct Case {
        const char* json;
        const char* failure;
        // Looked at only in rows that read; the failing rows leave it false.
        bool as_copy;
    };
    const Case cases[] = {
        {.json = R"({"key":"k","asCopy":null})", .failure = nullptr, .as_copy = true},
        {.json = R"({"key":"k","asCopy":false})", .failure = nullptr, .as_copy = false},
        {.json = R"({"key":null})", .failure = "missing field `key`"},
        {.json = R"({"key":"k","asCopy":"no"})", .failure = "invalid type: string \"no\", expected a boolean"},
        {.json = R"({"key":"k","choices":null})", .failure = "invalid type: null, expected a map"},
    };
    for (const auto& c : cases) {
        auto read = read_json_value<Choice>(parse_json(c.json).value());
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.json;
            EXPECT_EQ(read.error().message, c.failure) << c.json;
        } else {
            ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message;
            EXPECT_EQ(read.value().key, "k");
            EXPECT_EQ(read.value().as_copy, c.as_copy) << c.json;
        }
    }
    // A null still counts once among the keys of a text.
    auto twice = read_json_text<Choice>(R"({"asCopy":null,"asCopy":false,"key":"k"})");
    ASSERT_TRUE(twice.is_error());
    EXPECT_EQ(twice.error().message, "duplicate field `asCopy`");
    // The array does have an element for key, so this is no failure of length: the null counts as
    // absent, and key is then reported missing.
    auto positional = read_json_text<Choice>(R"([null])");
    ASSERT_TRUE(positional.is_error());
    EXPECT_EQ(positional.error().message, "missing field `key`");
}

TEST(JsonRecordMap, TextsByKeyFromObjectsOnly)
{
    auto read = read_json_text<Choice>(R"({"key":"k","choices":{"b":"new","a":"old"}})");
    ASSERT_TRUE(read.ok()) << read.error().display();
    // std::map sorts by key, so a is written before b although the input had b first. A Json
    // member would have kept the order of the input.
    EXPECT_EQ(read.value().choices, (std::map<std::string, std::string> {{"a", "old"}, {"b", "new"}}));
    EXPECT_EQ(write_json_text(read.value()), R"({"key":"k","asCopy":true,"choices":{"a":"old","b":"new"}})");
    EXPECT_EQ(write_json(write_json_value(read.value())), write_json_text(read.value()));
    struct Case {
        const char* text;
        const char* failure;
    };
    // The repeated "a" is reported at its colon, column 34, and the list in place of a map at 21,
    // before its bracket is consumed. For a map the message says duplicate key, where a record
    // says duplicate field.
    const Case cases[] = {
        {.text = R"({"key":"k","choices":{"a":"1","a":"2"}})", .failure = "duplicate key `a` at line 1 column 34"},
        {.text = R"({"key":"k","choices":{"a":1}})",
            .failure = "invalid type: integer `1`, expected a string at line 1 column 27"},
        {.text = R"({"key":"k","choices":["a"]})",
            .failure = "invalid type: sequence, expected a map at line 1 column 21"},
    };
    for (const auto& c : cases) {
        auto failed = read_json_text<Choice>(c.text);
        ASSERT_TRUE(failed.is_error()) << c.text;
        EXPECT_EQ(failed.error().display(), c.failure) << c.text;
    }
}

TEST(JsonRecordTagged, TheTagAnywhereThenTheFieldsOfItsVariant)
{
    struct Case {
        const char* json;
        const char* failure;
        double size;
    };
    // In the first row size is 2 and not 9, which shows that "side" was not read for a circle. The
    // label is required of a square alone. An array is refused from text too, although text
    // accepts plain records in positional form.
    const Case cases[] = {
        {.json = R"({"radius":2,"kind":"circle","side":9})", .failure = nullptr, .size = 2},
        {.json = R"({"side":3,"label":"s","kind":"square"})", .failure = nullptr, .size = 3},
        {.json = R"({"side":3,"kind":"square"})", .failure = "missing field `label`"},
        {.json = R"({"radius":2})", .failure = "missing field `kind`"},
        {.json = R"({"kind":1})", .failure = "invalid type: integer `1`, expected a string"},
        {.json = R"({"kind":"oval"})", .failure = "unknown variant `oval`, expected `circle` or `square`"},
        {.json = R"(["circle"])", .failure = "invalid type: sequence, expected enum Tagged"},
    };
    for (const auto& c : cases) {
        auto from_value = read_json_value<Tagged>(parse_json(c.json).value());
        auto from_text = read_json_text<Tagged>(c.json);
        if (c.failure) {
            ASSERT_TRUE(from_value.is_error() && from_text.is_error()) << c.json;
            // Both sources must give the same wording, so message is compared; display() would add
            // the position for the text.
            EXPECT_EQ(from_value.error().message, c.failure) << c.json;
            EXPECT_EQ(from_text.error().message, c.failure) << c.json;
        } else {
            ASSERT_TRUE(from_value.ok() && from_text.ok()) << c.json;
            EXPECT_EQ(from_value.value().size, c.size) << c.json;
            EXPECT_EQ(from_text.value().size, c.size) << c.json;
        }
    }
}

} // namespace
} // namespace lk
