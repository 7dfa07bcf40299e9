/*
 * Recovers text from a captured HTTP body by undoing what the sender did in reverse: chunked
 * framing first, then content compression, then the charset. decode_capture_body drives these
 * steps, and each one gives either a complete result or none. The first failure ends the attempt
 * and counts the body once as unreadable, so partly decoded text is not returned.
 */
#include "importers/captures/body_decoding.h"

#include <vector>

#include "importers/captures/inflate.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers::captures {

namespace {

// Yields at least one token, since even an empty value gives one blank token; "gzip,,br" gives a
// blank in the middle. Callers have to cope with blanks.
std::vector<std::string_view> comma_tokens(std::string_view value)
{
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    for (;;) {
        auto end = value.find(',', start);
        tokens.push_back(trim_unicode_space(
            value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos)
            return tokens;
        start = end + 1;
    }
}

// Reads hexadecimal digits with an optional leading plus: "1A" becomes 1, then 1 * 16 + 10 = 26.
std::optional<std::uint64_t> chunk_size(std::string_view line)
{
    if (line.starts_with('+'))
        line.remove_prefix(1);
    if (line.empty())
        return std::nullopt;
    std::uint64_t size = 0;
    for (char c : line) {
        int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'       ? c - 'a' + 10
            : c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                         : -1;
        // Tested before multiplying, so the value cannot wrap: sixteen F digits still fit in 64
        // bits, a seventeenth is refused.
        if (digit < 0 || size > (UINT64_MAX >> 4))
            return std::nullopt;
        size = size * 16 + static_cast<std::uint64_t>(digit);
    }
    return size;
}

bool names_chunked(const HeaderLines& headers)
{
    const std::string* coding = find_header(headers, "transfer-encoding");
    if (!coding)
        return false;
    for (auto token : comma_tokens(*coding))
        if (iequals_ascii(token, "chunked"))
            return true;
    return false;
}

std::optional<std::string> undo_content_coding(std::string body, std::string_view coding)
{
    auto tokens = comma_tokens(coding);
    // Codings are listed in the order they were applied, so the last is undone first: "deflate,
    // gzip" is gunzipped and then inflated.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (it->empty())
            continue;
        auto token = ascii_lower(*it);
        if (token == "identity")
            continue;
        std::optional<std::string> decoded;
        if (token == "gzip" || token == "x-gzip") {
            decoded = inflate_bounded(body, Compression::Gzip, max_decoded_body);
        } else if (token == "deflate") {
            decoded = inflate_bounded(body, Compression::Zlib, max_decoded_body);
            // Some servers send bare deflate data under this name without the zlib wrapper, so the
            // same bytes get a second try.
            if (!decoded)
                decoded = inflate_bounded(body, Compression::RawDeflate, max_decoded_body);
        }
        // Codings not handled above, such as br, end here too, so their compressed bytes are not
        // passed on as text.
        if (!decoded)
            return std::nullopt;
        body = std::move(*decoded);
    }
    return body;
}

// Control codes that text does not normally hold. Tab, line feed and carriage return (0x09, 0x0A,
// 0x0D) are left out of the ranges and so remain allowed.
bool is_binary_code(char32_t code)
{
    return (code <= 0x08) || code == 0x0B || code == 0x0C || (code >= 0x0E && code <= 0x1F) ||
        (code >= 0x7F && code <= 0x9F);
}

} // namespace

// Traced on "4\r\nWiki\r\n0\r\n\r\n": the size line gives 4, "Wiki" is appended, its line break is
// skipped, and the size 0 ends the loop. Trailers after the zero chunk are not read.
std::optional<std::string> dechunk(std::string_view body)
{
    std::string out;
    std::size_t at = 0;
    for (;;) {
        auto line_end = body.find('\n', at);
        if (line_end == std::string_view::npos)
            return std::nullopt;
        auto line = body.substr(at, line_end - at);
        if (!is_valid_utf8(line))
            return std::nullopt;
        // Cuts off a chunk extension, so "4;name=x" reads as 4; the trim removes the carriage
        // return left before the line feed.
        auto size = chunk_size(trim_unicode_space(line.substr(0, line.find(';'))));
        if (!size)
            return std::nullopt;
        if (*size == 0)
            return out;
        at = line_end + 1;
        // `at` is at most the body's size here, so the subtraction cannot wrap, whereas adding a
        // huge chunk size to `at` could.
        if (*size > body.size() - at)
            return std::nullopt;
        out.append(body.substr(at, *size));
        at += *size;
        if (body.size() - at >= 2 && body.substr(at, 2) == "\r\n")
            at += 2;
        else if (at < body.size() && body[at] == '\n')
            at += 1;
        else
            return std::nullopt;
        // Data that stops after a full chunk has no closing zero chunk, so the body counts as cut
        // off.
        if (at == body.size())
            return std::nullopt;
    }
}

std::optional<std::string> body_as_text(std::string bytes, std::string_view content_type)
{
    std::string text;
    if (ascii_lower(content_type).find("charset=iso-8859-1") != std::string::npos) {
        text.reserve(bytes.size());
        for (unsigned char byte : bytes) {
            if (byte < 0x80) {
                text.push_back(static_cast<char>(byte));
            } else {
                // Each Latin-1 byte equals its code point, so high bytes become two UTF-8 bytes:
                // 0xE9 gives 0xC3 0xA9. Bytes 0x80 to 0x9F become control codes, which the check
                // below rejects.
                text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
                text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
            }
        }
    } else if (is_valid_utf8(bytes)) {
        text = std::move(bytes);
    } else {
        return std::nullopt;
    }
    // Both branches above leave valid UTF-8, which this walk needs to advance by whole sequences.
    // One binary code rejects the whole text.
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        auto length = utf8_sequence(text, i, &code);
        if (is_binary_code(code))
            return std::nullopt;
        i += length;
    }
    return text;
}

std::optional<std::string> decode_capture_body(const RawHttpMessage& message, std::uint64_t& unreadable)
{
    if (message.body.empty())
        return std::nullopt;
    auto give_up = [&]() -> std::optional<std::string> {
        ++unreadable;
        return std::nullopt;
    };
    std::string body;
    if (names_chunked(message.headers)) {
        auto dechunked = dechunk(message.body);
        if (!dechunked)
            return give_up();
        body = std::move(*dechunked);
    } else {
        body = std::string(message.body);
    }
    const std::string* coding = find_header(message.headers, "content-encoding");
    // Without the header the coding is one blank token, which is skipped, and the body comes back
    // unchanged. The temporary string lives until the call returns, long enough for the view made
    // from it.
    auto decoded = undo_content_coding(std::move(body), coding ? *coding : std::string());
    if (!decoded)
        return give_up();
    const std::string* type = find_header(message.headers, "content-type");
    auto text = body_as_text(std::move(*decoded), type ? *type : std::string());
    if (!text)
        return give_up();
    // May be an empty string rather than none, for example when a chunked body holds just the zero
    // chunk.
    return text;
}

} // namespace lk::importers::captures
