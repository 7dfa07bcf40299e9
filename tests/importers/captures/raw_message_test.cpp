/*
 * Checks the parser of raw HTTP messages held as bytes: cutting head from body, reading header
 * lines and status lines, and writing headers and responses as HAR JSON. The inputs are mostly
 * malformed on purpose, to fix what is repaired, what is dropped and what gives no result.
 */
#include <gtest/gtest.h>

#include "importers/captures/raw_message.h"

namespace lk::importers::captures {
namespace {

TEST(RawMessage, HeadAndBodyAreCutAtTheFirstBlankLine)
{
    std::string bytes = "POST /a HTTP/1.1\r\nHost: a\r\n\r\nbody";
    auto message = split_http_message(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->start_line, "POST /a HTTP/1.1");
    ASSERT_EQ(message->headers.size(), 1u);
    EXPECT_EQ(message->headers[0].name, "Host");
    EXPECT_EQ(message->headers[0].value, "a");
    EXPECT_EQ(message->body, "body");

    // A CRLF blank line is preferred even when a bare LF one comes earlier, so "B: 2" counts as a
    // header and only "rest" is the body.
    auto crlf_wins = split_http_message("GET / HTTP/1.1\nA: 1\n\nB: 2\r\n\r\nrest");
    ASSERT_TRUE(crlf_wins);
    EXPECT_EQ(crlf_wins->body, "rest");
    EXPECT_EQ(crlf_wins->headers.size(), 2u);

    auto all_head = split_http_message("GET / HTTP/1.1\r\nA: 1");
    ASSERT_TRUE(all_head);
    EXPECT_TRUE(all_head->body.empty());
    // Without a start line there is no message, even if a body follows.
    EXPECT_FALSE(split_http_message(""));
    EXPECT_FALSE(split_http_message("\r\n\r\nbody"));
}

TEST(RawMessage, FoldedBadAndColonLines)
{
    // A folded line before the first header has nothing to join and is dropped, as is a line
    // without a colon. Other folds are trimmed and joined with one space. A header is cut at its
    // first colon, and an empty name is kept.
    auto message = split_http_message(
        "GET / HTTP/1.1\r\n  ignored\r\nX: 1\r\n  continued \r\nno colon\r\nY:a:b\r\n: empty\r\n\r\n");
    ASSERT_TRUE(message);
    ASSERT_EQ(message->headers.size(), 3u);
    EXPECT_EQ(message->headers[0].value, "1 continued");
    EXPECT_EQ(message->headers[1].name, "Y");
    EXPECT_EQ(message->headers[1].value, "a:b");
    EXPECT_EQ(message->headers[2].name, "");
}

TEST(RawMessage, StatusLines)
{
    // The number must fill its token, so "200OK" fails. Its only upper bound is 16 bits: 65535
    // passes and 99999 does not. Surrounding spaces are trimmed from the reason.
    struct Case {
        const char* line;
        std::optional<std::uint16_t> status;
        const char* reason;
    } cases[] = {
        {"HTTP/1.1 404", 404, ""},
        {"HTTP/1.1  200  All good  ", 200, "All good"},
        {"HTTP/1.1 +201 Created", 201, "Created"},
        {"HTTP/1.1 200OK", std::nullopt, ""},
        {"HTTP/1.1 99999 Big", std::nullopt, ""},
        {"HTTP/1.1 65535", 65535, ""},
        {"HTTP/1.1", std::nullopt, ""},
        {"HTTP/1.1 -1", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto status = read_status_line(c.line);
        ASSERT_EQ(status.has_value(), c.status.has_value()) << c.line;
        if (status) {
            EXPECT_EQ(status->status, *c.status) << c.line;
            EXPECT_EQ(status->reason, c.reason) << c.line;
        }
    }
}

TEST(RawMessage, FramingHeadersNeverReachHar)
{
    // Names are matched in any case. These headers describe the bytes on the wire and would no
    // longer fit a decoded body; Keep-Alive is not among them.
    HeaderLines headers {{"Content-Length", "4"}, {"TRANSFER-ENCODING", "chunked"}, {"Connection", "close"},
        {"Proxy-Connection", "x"}, {"content-encoding", "gzip"}, {"Keep-Alive", "5"}};
    EXPECT_EQ(har_header_list(headers), Json::parse(R"([{"name":"Keep-Alive","value":"5"}])"));
    // Comparing the dumped text pins the order of the keys as well as their values.
    EXPECT_EQ(har_response_json(200, "OK", "text/plain", "hi", Json::array()).dump(),
        R"({"status":200,"statusText":"OK","headers":[],"content":{"mimeType":"text/plain","text":"hi"}})");
}

} // namespace
} // namespace lk::importers::captures
