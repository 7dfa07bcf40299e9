/*
 * Turns the bytes of a server-sent event stream into events, whatever the chunk boundaries.
 * `parse` collects a line in `m_line`, `process_line` stores its field in the members, and a blank
 * line makes `dispatch` build an event from them. As unfinished lines and events stay in the
 * members between calls, one parser must receive one stream's chunks in order.
 */
#include "http/sse_parser.h"

#include <cstring>

#include "support/clock.h"
#include "support/utf8.h"

namespace lk::http {

StreamBatch SseParser::parse(std::string_view chunk)
{
    StreamBatch out;
    if (!m_bom_checked && !chunk.empty()) {
        m_bom_checked = true;
        if (chunk.size() >= 3 && chunk.substr(0, 3) == "\xEF\xBB\xBF")
            chunk.remove_prefix(3);
    }
    const char* p = chunk.data();
    const char* end = p + chunk.size();
    while (p < end) {
        // The CR has already ended the line. Its LF, even when it opens the next chunk, must not
        // count as a second, blank line, which would dispatch the event too early.
        if (m_after_cr && *p == '\n') {
            m_after_cr = false;
            ++p;
            continue;
        }
        // Take a whole run up to the next line end at once.
        const char* stop = p;
        while (stop < end && *stop != '\n' && *stop != '\r')
            ++stop;
        if (stop > p) {
            m_after_cr = false;
            m_line.append(p, stop);
            p = stop;
            continue;
        }
        m_after_cr = (*p == '\r');
        ++p;
        process_line(out);
    }
    return out;
}

void SseParser::process_line(StreamBatch& out)
{
    // The line buffer keeps its capacity from line to line.
    struct Clear {
        // Clearing in a destructor covers each of the early returns below; a leftover line would
        // run into the next one.
        std::string& line;
        ~Clear() { line.clear(); }
    } clear {m_line};
    if (m_line.empty()) {
        dispatch(out);
        return;
    }
    if (m_line[0] == ':')
        return;
    std::string replaced;
    std::string_view view = m_line;
    if (!is_valid_utf8(view)) {
        replaced = lossy_utf8(view);
        view = replaced;
    }
    std::string_view name = view;
    std::string_view value;
    if (auto colon = view.find(':'); colon != std::string_view::npos) {
        name = view.substr(0, colon);
        value = view.substr(colon + 1);
        if (!value.empty() && value[0] == ' ')
            value.remove_prefix(1);
    }
    if (name == "data") {
        m_data.append(value);
        m_data.push_back('\n');
        m_has_data = true;
    } else if (name == "event") {
        m_event_type = std::string(value);
    } else if (name == "id") {
        // An id containing a NUL is ignored and the earlier one stays.
        if (value.find('\0') == std::string_view::npos)
            m_id = std::string(value);
    } else if (name == "retry") {
        bool digits = !value.empty();
        for (char c : value)
            digits = digits && c >= '0' && c <= '9';
        if (digits) {
            std::uint64_t number = 0;
            bool overflow = false;
            for (char c : value) {
                std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
                // Tests before multiplying, so `number` cannot wrap around. A number too large for
                // 64 bits clears the retry value.
                if (number > (UINT64_MAX - digit) / 10) {
                    overflow = true;
                    break;
                }
                number = number * 10 + digit;
            }
            m_retry = overflow ? std::nullopt : std::optional<std::uint64_t>(number);
        }
    }
}

void SseParser::dispatch(StreamBatch& out)
{
    auto retry = m_retry;
    m_retry.reset();
    if (!m_has_data) {
        m_data.clear();
        m_event_type.clear();
        return;
    }
    // Each data line added a newline; removing the last one turns the lines a and b into "a\nb".
    m_data.pop_back();
    StreamEvent event;
    event.size = m_data.size();
    if (m_data.size() > max_data) {
        // With a limit of 4, the five bytes of "abcé" would be split inside é, so the cut moves
        // back to 3 and leaves "abc"; `size` remains 5.
        std::size_t cut = max_data;
        // Back up to the start of a character.
        while (cut > 0 && (static_cast<unsigned char>(m_data[cut]) & 0xC0) == 0x80)
            --cut;
        m_data.resize(cut);
        event.cut = true;
    }
    event.event = m_event_type.empty() ? "message" : m_event_type;
    event.data = std::move(m_data);
    event.id = std::move(m_id);
    m_id.reset();
    event.retry = retry;
    event.at = now_unix_ms();
    out.push_back(std::move(event));
    // The move above leaves the string's content unspecified, so it is cleared before the next
    // event.
    m_data.clear();
    m_has_data = false;
    m_event_type.clear();
}

} // namespace lk::http
