/*
 * Covers the text passed between page and shell, the addresses a frame may load, and the store of
 * byte answers waiting to be fetched. A call is first split into token, command and argument text;
 * the arguments are then parsed with the command's name, which appears in the failure message.
 * Answers go back as JSON envelopes, either with the value inside or with an address for bytes.
 */
#include <gtest/gtest.h>

#include "shell/gtk/bridge_wire.h"
#include "shell/gtk/navigation_policy.h"
#include "shell/gtk/pending_bytes.h"

namespace lk::shell::gtk {
namespace {

// Gives a zero inside `levels` arrays: `nested(2)` is `[[0]]`.
std::string nested(int levels)
{
    return std::string(static_cast<std::size_t>(levels), '[') + "0" +
        std::string(static_cast<std::size_t>(levels), ']');
}

TEST(BridgeWireTest, a_call_is_token_command_and_arguments_on_their_own_lines)
{
    // Only the first two newlines separate parts; everything after them, the last newline
    // included, is the arguments. The `\\n` inside the JSON is a two-character escape, not a line
    // break. With a single newline there is no arguments part and so no call.
    auto call = split_bridge_call("abc\nsave_request\n{\"data\":\"two\\nlines\"}\n");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->token, "abc");
    EXPECT_EQ(call->command, "save_request");
    EXPECT_EQ(call->arguments, "{\"data\":\"two\\nlines\"}\n");
    EXPECT_FALSE(split_bridge_call("abc\napp_info"));
    EXPECT_FALSE(split_bridge_call(""));
}

TEST(BridgeWireTest, arguments_nest_as_deep_as_a_document_inside_the_argument_object)
{
    struct Case {
        std::string text;
        std::string failure; // empty: read
    };
    const Case cases[] = {
        {"{\"value\":" + nested(127) + "}", ""},
        {"{\"value\":" + nested(128) + "}",
            "invalid args for command `echo`: recursion limit exceeded at line 1 column 137"},
        {"{\"value\":" + nested(100000) + "}",
            "invalid args for command `echo`: recursion limit exceeded at line 1 column 137"},
        {"{\"value\":\"\\ud800\"}",
            "invalid args for command `echo`: unexpected end of hex escape at line 1 column 17"},
        {"[1]", "invalid args for command `echo`: the arguments are not an object"},
        {"{} x", "invalid args for command `echo`: trailing characters at line 1 column 4"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_call_arguments("echo", c.text);
        if (c.failure.empty())
            EXPECT_TRUE(parsed.ok()) << parsed.error();
        else
            EXPECT_EQ(parsed.is_error() ? parsed.error() : "read", c.failure) << c.text.substr(0, 40);
    }
}

TEST(BridgeWireTest, answers_are_envelopes_of_json_text_that_keep_member_order)
{
    // `z` is inserted before `a`, so an object that sorted its keys would fail the comparison.
    Json value = Json::object();
    value["z"] = 1;
    value["a"] = Json::array({Json {{"y", 1}, {"b", 2}}});
    EXPECT_EQ(success_answer(value), R"({"ok":true,"value":{"z":1,"a":[{"y":1,"b":2}]}})");
    EXPECT_EQ(failure_answer(Json("Not found: request")), R"({"ok":false,"error":"Not found: request"})");
    EXPECT_EQ(bytes_answer("ipc://localhost/bytes/1"), R"({"ok":true,"bytes":"ipc://localhost/bytes/1"})");
    // A lone `E9` byte is not valid UTF-8; it is written as U+FFFD, the bytes `EF BF BD`, so the
    // envelope stays valid text.
    EXPECT_EQ(success_answer(Json("Caf\xE9")), "{\"ok\":true,\"value\":\"Caf\xEF\xBF\xBD\"}");
}

TEST(NavigationPolicyTest, frames_load_only_what_the_page_frames)
{
    EXPECT_TRUE(is_app_address("larkspire://localhost/index.html"));
    // The host must end where the app's host ends: a plain prefix match without the slash would
    // accept this address.
    EXPECT_FALSE(is_app_address("larkspire://localhostevil/index.html"));
    EXPECT_FALSE(is_app_address("https://larkspire://localhost/"));
    for (const char* uri : {"larkspire://localhost/index.html", "lkviz://localhost/ab", "blob:larkspire://localhost/1",
             "about:blank", "about:srcdoc"})
        EXPECT_TRUE(may_load_in_frame(uri)) << uri;
    // `about:config` is refused although two other `about:` addresses pass, so the scheme alone
    // does not decide.
    for (const char* uri : {"https://example.com/", "http://127.0.0.1/", "file:///etc/passwd", "data:text/html,x",
             "javascript:alert(1)", "about:config"})
        EXPECT_FALSE(may_load_in_frame(uri)) << uri;
}

TEST(PendingBytesTest, each_answer_is_given_once_and_only_within_its_lifetime)
{
    PendingBytes pending;
    // Times are passed in rather than read from a clock, so expiry is tested without sleeping.
    auto start = PendingBytes::Clock::time_point {};
    auto first = pending.put("first", start);
    auto second = pending.put("second", start + std::chrono::seconds(10));
    EXPECT_NE(first, second);
    EXPECT_EQ(pending.take(first, start + std::chrono::seconds(1)), "first");
    EXPECT_EQ(pending.take(first, start + std::chrono::seconds(1)), std::nullopt);
    // Put at 20 s, against 10 s for the second. At lifetime + 10 s the second is exactly one
    // lifetime old, which already counts as expired, while the third is 10 s short of it.
    auto third = pending.put("third", start + std::chrono::seconds(20));
    // The second has lived its time; the third has not.
    pending.expire(start + PendingBytes::lifetime + std::chrono::seconds(10));
    EXPECT_EQ(pending.take(second, start + PendingBytes::lifetime + std::chrono::seconds(10)), std::nullopt);
    EXPECT_EQ(pending.take(third, start + PendingBytes::lifetime + std::chrono::seconds(10)), "third");
    pending.put("fourth", start);
    pending.clear();
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(pending.take("unknown", start), std::nullopt);
}

} // namespace
} // namespace lk::shell::gtk
