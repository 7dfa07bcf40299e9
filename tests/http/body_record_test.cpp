/*
 * Checks the JSON form of a request body, an object whose "kind" selects which other fields are
 * read. Bodies are read both from text and from a parsed value, and written back to one canonical
 * text. Failures are compared by message, because they have to name the wrong kind or the missing
 * field.
 */
#include <gtest/gtest.h>

#include "http/records.h"
#include "testing/read_failure.h"

namespace lk::http {
namespace {

TEST(BodyRecord, EveryKindReadsBackFromWhatItWrites)
{
    struct Case {
        const char* read;
        const char* written;
    };
    // The kind may come after its fields on input but is written first. Fields foreign to the kind
    // are dropped, as with the text of "none", and absent fields of a multipart part are written
    // as null.
    const Case cases[] = {
        {R"({"kind":"none","text":"ignored"})", R"({"kind":"none"})"},
        {R"({"text":"a\nb","kind":"text"})", R"({"kind":"text","text":"a\nb"})"},
        {R"({"kind":"file","path":"/tmp/body.bin"})", R"({"kind":"file","path":"/tmp/body.bin"})"},
        {R"({"parts":[{"name":"a","value":"1"},{"name":"f","filePath":"/f","contentType":"text/plain"}],"kind":"multipart"})",
            R"({"kind":"multipart","parts":[{"name":"a","value":"1","filePath":null,"contentType":null},)"
            R"({"name":"f","value":null,"filePath":"/f","contentType":"text/plain"}]})"},
    };
    for (const auto& c : cases) {
        auto from_text = read_json_text<OutBody>(c.read);
        ASSERT_TRUE(from_text.ok()) << c.read << ": " << from_text.error().display();
        EXPECT_EQ(write_json_text(from_text.value()), c.written);
        auto from_value = read_json_value<OutBody>(parse_json(c.read).value());
        ASSERT_TRUE(from_value.ok()) << c.read << ": " << from_value.error().message;
        EXPECT_EQ(write_json_text(from_value.value()), c.written);
        // Reading the written form again must give the same text, so the canonical form is stable.
        auto again = read_json_text<OutBody>(c.written);
        ASSERT_TRUE(again.ok()) << c.written;
        EXPECT_EQ(write_json_text(again.value()), c.written);
    }
}

TEST(BodyRecord, BytesGoOutAsText)
{
    // Bytes have no kind name of their own in JSON, so such a body would read back as text.
    OutBody bytes {.kind = OutBody::Kind::Bytes, .text = std::string("\x01\x02", 2)};
    EXPECT_EQ(write_json_text(bytes), R"({"kind":"text","text":"\u0001\u0002"})");
}

TEST(BodyRecord, FailuresNameTheKindOrTheMissingField)
{
    struct Case {
        const char* json;
        const char* failure;
    };
    // A field of another kind does not stand in for the required one: "file" with "text" still
    // lacks "path".
    const Case cases[] = {
        {R"("text")", "invalid type: string \"text\", expected internally tagged enum OutBody"},
        {R"({"text":"a"})", "missing field `kind`"},
        {R"({"kind":1})", "invalid type: integer `1`, expected a string"},
        {R"({"kind":"raw"})", "unknown variant `raw`, expected one of `none`, `text`, `file`, `multipart`"},
        {R"({"kind":"text"})", "missing field `text`"},
        {R"({"kind":"file","text":"/f"})", "missing field `path`"},
        {R"({"kind":"multipart","parts":[{"value":"1"}]})", "missing field `name`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::value_read_failure<OutBody>(c.json), c.failure) << c.json;
    // Reading from text also gives the error a line, kept apart from the message.
    auto positioned = read_json_text<OutBody>("\n  {\"kind\":\"file\"}");
    ASSERT_TRUE(positioned.is_error());
    EXPECT_EQ(positioned.error().message, "missing field `path`");
    EXPECT_GT(positioned.error().line, 0u);
}

} // namespace
} // namespace lk::http
