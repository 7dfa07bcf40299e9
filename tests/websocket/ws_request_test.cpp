/*
 * Reads JSON into WsRequest and WsOutgoing and pins the exact message for each refused value.
 * Tables of bad input go through value_read_failure, while good input goes through read_json_value
 * so the resulting fields can be checked. Outgoing messages are also written back with
 * write_json_text, which shows what the reader kept.
 */
#include <gtest/gtest.h>

#include "testing/read_failure.h"
#include "websocket/ws_request.h"

namespace lk::websocket {
namespace {

using testing::value_read_failure;

TEST(WsRequestReader, RequiredTextsNullsAsAbsentAndTheCodecsMessages)
{
    const char* nulls =
        R"({"connId":"c","url":"ws://h","headers":null,"protocols":null,"verifyTls":null,"timeoutMs":null})";
    auto read = read_json_value<WsRequest>(parse_json(nulls).value());
    ASSERT_TRUE(read.ok()) << read.error().message;
    // A null flag must act like an absent one: were it read as false, certificate verification
    // would be off without the caller asking for that.
    EXPECT_TRUE(read.value().verify_tls);
    EXPECT_EQ(read.value().timeout_ms, 0u);
    struct Case {
        const char* json;
        const char* failure;
    };
    // A null url gives the same message as an absent one, because a required text has no default
    // to fall back on. A bad header is reported by its own missing field, without its position in
    // the list.
    const Case cases[] = {
        {R"({"url":"ws://h"})", "missing field `connId`"},
        {R"({"connId":"c","url":null})", "missing field `url`"},
        {R"({"connId":"c","url":"ws://h","timeoutMs":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"connId":"c","url":"ws://h","headers":[{"key":"a"}]})", "missing field `value`"},
        {R"("ws://h")", "invalid type: string \"ws://h\", expected struct WsRequest"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_read_failure<WsRequest>(c.json), c.failure) << c.json;
}

TEST(WsOutgoingReader, TextOrBinaryByKind)
{
    struct Case {
        const char* json;
        const char* failure;
    };
    // The kind alone decides which field is required, so a binary message with only a text still
    // fails.
    const Case cases[] = {
        {R"({"kind":"binary","text":"hi"})", "missing field `base64`"},
        {R"({"kind":"text","text":null})", "missing field `text`"},
        {R"({"text":"hi"})", "missing field `kind`"},
        {R"({"kind":"ping"})", "unknown variant `ping`, expected `text` or `binary`"},
        {R"(["text","hi"])", "invalid type: sequence, expected enum WsOutgoing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_read_failure<WsOutgoing>(c.json), c.failure) << c.json;

    // The kind comes second here, so the reader can't depend on key order; the writer puts it
    // first.
    auto text = read_json_value<WsOutgoing>(parse_json(R"({"text":"hi","kind":"text"})").value());
    ASSERT_TRUE(text.ok()) << text.error().message;
    EXPECT_FALSE(text.value().binary);
    EXPECT_EQ(write_json_text(text.value()), R"({"kind":"text","text":"hi"})");
    // The field of the other kind is dropped, not refused, and doesn't show up when the message is
    // written.
    auto binary = read_json_value<WsOutgoing>(
        parse_json(R"({"kind":"binary","base64":"AAE=","text":"ignored"})").value());
    ASSERT_TRUE(binary.ok()) << binary.error().message;
    EXPECT_TRUE(binary.value().binary);
    EXPECT_EQ(write_json_text(binary.value()), R"({"kind":"binary","base64":"AAE="})");
}

} // namespace
} // namespace lk::websocket
