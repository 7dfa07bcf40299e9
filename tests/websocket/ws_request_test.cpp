#include <gtest/gtest.h>

#include "websocket/ws_request.h"

namespace lk::websocket {
namespace {

TEST(WsRequestReader, RequiredTextsNullsAsAbsentAndTheCodecsMessages)
{
    struct Case {
        const char* json;
        const char* failure;
    };
    const Case cases[] = {
        {R"({"connId":"c","url":"ws://h","headers":null,"protocols":null,"verifyTls":null,"timeoutMs":null})", nullptr},
        {R"({"url":"ws://h"})", "missing field `connId`"},
        {R"({"connId":"c","url":null})", "missing field `url`"},
        {R"({"connId":"c","url":"ws://h","timeoutMs":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"connId":"c","url":"ws://h","headers":[{"key":"a"}]})", "missing field `value`"},
        {R"("ws://h")", "invalid type: string \"ws://h\", expected struct WsRequest"},
    };
    for (const auto& c : cases) {
        auto read = read_json_value<WsRequest>(parse_json(c.json).value());
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.json;
            EXPECT_EQ(read.error().message, c.failure) << c.json;
        } else {
            ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message;
            EXPECT_TRUE(read.value().verify_tls);
            EXPECT_EQ(read.value().timeout_ms, 0u);
        }
    }
}

TEST(WsOutgoingReader, TextOrBinaryByKind)
{
    struct Case {
        const char* json;
        const char* failure;
        bool binary;
        const char* text;
    };
    const Case cases[] = {
        {R"({"text":"hi","kind":"text"})", nullptr, false, "hi"},
        {R"({"kind":"binary","base64":"AAE=","text":"ignored"})", nullptr, true, "AAE="},
        {R"({"kind":"binary","text":"hi"})", "missing field `base64`"},
        {R"({"kind":"text","text":null})", "missing field `text`"},
        {R"({"text":"hi"})", "missing field `kind`"},
        {R"({"kind":"ping"})", "unknown variant `ping`, expected `text` or `binary`"},
        {R"(["text","hi"])", "invalid type: sequence, expected enum WsOutgoing"},
    };
    for (const auto& c : cases) {
        auto read = read_json_value<WsOutgoing>(parse_json(c.json).value());
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.json;
            EXPECT_EQ(read.error().message, c.failure) << c.json;
        } else {
            ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message;
            EXPECT_EQ(read.value().binary, c.binary) << c.json;
            EXPECT_EQ(read.value().text, c.text) << c.json;
            EXPECT_EQ(read_json_text<WsOutgoing>(write_json_text(read.value())).value().text, c.text);
        }
    }
}

} // namespace
} // namespace lk::websocket
