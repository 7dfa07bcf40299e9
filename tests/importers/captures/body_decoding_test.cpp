/*
 * Checks how a captured body becomes text: chunk framing is removed, content codings are undone,
 * and the result is accepted only if it reads as text. The decode helper wraps a body and its
 * headers in a message and returns the text together with the count of unreadable bodies. Most
 * cases are tables that expect either a text and a count of 0, or no text and a count of 1.
 */
#include <gtest/gtest.h>

#include "importers/captures/body_decoding.h"
#include "importers/captures/compress.h"

namespace lk::importers::captures {
namespace {

using testing::compress_bytes;

// An absent text with a count of 0 means there was no body at all; an absent text with a count of
// 1 means one was there but could not be used.
struct Decoded {
    std::optional<std::string> text;
    std::uint64_t unreadable = 0;
};

Decoded decode(std::string_view body, HeaderLines headers)
{
    Decoded out;
    RawHttpMessage message {"POST / HTTP/1.1", std::move(headers), body};
    out.text = decode_capture_body(message, out.unreadable);
    return out;
}

TEST(BodyDecoding, ChunkedBodies)
{
    // The odd spacing and capitals check that "chunked" is found in a list of codings whatever its
    // case.
    HeaderLines chunked {{"Transfer-Encoding", "gzip , Chunked"}};
    // Sizes are hexadecimal, so "50" asks for 80 bytes and runs past the end. The 17 digits of the
    // "too large" case do not fit in 64 bits. A body without its last chunk is refused even though
    // its data is whole.
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> text;
    } cases[] = {
        {"crlf", "5\r\nhello\r\n0\r\n\r\n", "hello"},
        {"lf with extension", "5;ext=1\nhello\n0\n", "hello"},
        {"only the last chunk", "0\r\n\r\n", ""},
        {"no last chunk", "5\r\nhello\r\n", std::nullopt},
        {"stray byte after data", "5\r\nhelloX0\r\n", std::nullopt},
        {"size past the end", "50\r\nhello\r\n0\r\n", std::nullopt},
        {"not hex", "zz\r\nhello\r\n0\r\n", std::nullopt},
        {"lone plus", "+\r\n", std::nullopt},
        {"too large", "1ffffffffffffffff\r\nx\r\n0\r\n", std::nullopt},
        {"no line end", "5", std::nullopt},
    };
    for (const auto& c : cases) {
        // gzip named before chunked in the transfer coding is not undone: only the content coding is.
        auto out = decode(c.body, chunked);
        EXPECT_EQ(out.text, c.text) << c.name;
        EXPECT_EQ(out.unreadable, c.text ? 0u : 1u) << c.name;
    }
}

TEST(BodyDecoding, ContentCodings)
{
    const std::string text = "{\"a\":1}";
    // Codings are listed in the order they were applied, so they are undone from the right:
    // "deflate, gzip" is unzipped first. Gzip members in a row are joined, here into the whole
    // JSON text. Twelve bytes of a gzip stream reach just past its 10-byte header.
    struct Case {
        const char* name;
        std::string body;
        std::string coding;
        bool decodes;
    } cases[] = {
        {"gzip, identity", compress_bytes(text, 31), "gzip, identity", true},
        {"x-gzip", compress_bytes(text, 31), "X-GZIP", true},
        {"two gzip members", compress_bytes("{\"a\"", 31) + compress_bytes(":1}", 31), "gzip", true},
        {"deflate with zlib header", compress_bytes(text, 15), "deflate", true},
        {"deflate without header", compress_bytes(text, -15), "deflate", true},
        {"deflate then gzip", compress_bytes(compress_bytes(text, 15), 31), "deflate, gzip", true},
        {"brotli", text, "br", false},
        {"truncated gzip", compress_bytes(text, 31).substr(0, 12), "gzip", false},
        {"not gzip", text, "gzip", false},
    };
    for (const auto& c : cases) {
        auto out = decode(c.body, {{"Content-Encoding", c.coding}, {"Content-Type", "application/json"}});
        EXPECT_EQ(out.text, c.decodes ? std::optional(text) : std::nullopt) << c.name;
        EXPECT_EQ(out.unreadable, c.decodes ? 0u : 1u) << c.name;
    }
}

TEST(BodyDecoding, ADecompressionBombIsGivenUp)
{
    // Nine million equal bytes shrink to under 20,000, so only a limit on the output can stop
    // them. A body of exactly max_decoded_body bytes still passes.
    auto bomb = compress_bytes(std::string(9'000'000, 'a'), 31);
    ASSERT_LT(bomb.size(), 20'000u);
    auto out = decode(bomb, {{"Content-Encoding", "gzip"}});
    EXPECT_FALSE(out.text);
    EXPECT_EQ(out.unreadable, 1u);
    auto exact = decode(compress_bytes(std::string(max_decoded_body, 'a'), 31), {{"Content-Encoding", "gzip"}});
    ASSERT_TRUE(exact.text);
    EXPECT_EQ(exact.text->size(), max_decoded_body);
}

TEST(BodyDecoding, TextOrBinary)
{
    EXPECT_EQ(body_as_text("a\tb\r\nc", ""), "a\tb\r\nc");
    // The length is given because a plain literal would end at the zero byte.
    EXPECT_FALSE(body_as_text(std::string("a\0b", 3), "text/plain"));
    EXPECT_FALSE(body_as_text("a\xC2\x85", "text/plain"));
    // Byte E9 becomes the UTF-8 pair C3 A9. The letter A is written as \x41 since a hex escape
    // would swallow a following "A".
    EXPECT_EQ(body_as_text("\xE9\x41", "text/plain; Charset=ISO-8859-1"), "\xC3\xA9\x41");
    // The charset name latin1 is not taken as an alias, and E9 41 is not valid UTF-8.
    EXPECT_FALSE(body_as_text("\xE9\x41", "text/plain; charset=latin1"));
    // 85 maps to the control character U+0085, refused here as in its UTF-8 form above.
    EXPECT_FALSE(body_as_text("\x85", "text/plain; charset=iso-8859-1"));
    Decoded empty = decode("", {});
    EXPECT_FALSE(empty.text);
    EXPECT_EQ(empty.unreadable, 0u);
}

} // namespace
} // namespace lk::importers::captures
