/*
 * Pins the JSON text of socket events, member order included, and checks that reading the text
 * back and writing it again changes nothing. `written` puts a fixed time stamp into its copy of
 * the event, so whole strings can be compared.
 */
#include <gtest/gtest.h>

#include "websocket/socket_events.h"

namespace lk::websocket {
namespace {

// The event as the page receives it, stamped at 7 ms.
std::string written(SocketEvent event)
{
    event.at = 7;
    return write_json_text(event);
}

TEST(SocketEvents, EachTypeHasTheMembersThePageReadsInOrder)
{
    struct Case {
        SocketEvent event;
        const char* json;
    };
    // `size` counts bytes, so "hé" has 3 in UTF-8. Binary content appears as hex under `head` in
    // place of `text`. A close without a code is written as null, and a handshake error keeps its
    // `headers` member even when the list is empty, while a plain error has neither `status` nor
    // `headers`.
    const Case cases[] = {
        {connected_event(12, 101, {{"Upgrade", "websocket"}, {"X-Twice", "1"}}, "chat"),
            R"({"type":"connected","at":7,"ms":12,"status":101,"headers":[["Upgrade","websocket"],["X-Twice","1"]],"protocol":"chat"})"},
        {message_event(true, false, "hé"),
            R"({"type":"message","at":7,"out":true,"binary":false,"size":3,"text":"hé","cut":false})"},
        {message_event(false, true, std::string("\0\xff", 2)),
            R"({"type":"message","at":7,"out":false,"binary":true,"size":2,"head":"00ff","cut":false})"},
        {message_event(false, false, ""),
            R"({"type":"message","at":7,"out":false,"binary":false,"size":0,"text":"","cut":false})"},
        {error_event("broke"), R"({"type":"error","at":7,"message":"broke"})"},
        {handshake_error_event("declined", 403, {}),
            R"({"type":"error","at":7,"message":"declined","status":403,"headers":[]})"},
        {closed_event(std::nullopt, "", true), R"({"type":"closed","at":7,"code":null,"reason":"","byServer":true})"},
        {closed_event(1000, "bye", false), R"({"type":"closed","at":7,"code":1000,"reason":"bye","byServer":false})"},
    };
    for (const auto& c : cases) {
        std::string text = written(c.event);
        EXPECT_EQ(text, c.json);
        auto read = read_json_text<SocketEvent>(text);
        ASSERT_TRUE(read.ok()) << text << ": " << read.error().display();
        EXPECT_EQ(write_json_text(read.value()), text);
    }
}

} // namespace
} // namespace lk::websocket
