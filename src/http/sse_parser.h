#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/records.h"

namespace lk::http {

// Turns an event-stream byte stream, cut anywhere, into events. One per stream.
class SseParser {
public:
    // Consumes the whole chunk; answers the events it completed, in order.
    StreamBatch parse(std::string_view chunk);

    // The longest data an event carries; longer data is cut at a character boundary.
    static constexpr std::size_t max_data = 262144;

private:
    void process_line(StreamBatch& out);
    void dispatch(StreamBatch& out);

    std::string m_line;
    bool m_after_cr = false;
    bool m_bom_checked = false;
    std::string m_event_type;
    std::string m_data;
    bool m_has_data = false;
    std::optional<std::string> m_id;
    std::optional<std::uint64_t> m_retry;
};

} // namespace lk::http
