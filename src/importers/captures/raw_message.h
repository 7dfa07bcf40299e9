#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"

namespace lk::importers::captures {

struct HeaderLine {
    std::string name;
    std::string value;
};
using HeaderLines = std::vector<HeaderLine>;

// One HTTP message cut from its bytes; the body is a view into them.
struct RawHttpMessage {
    std::string start_line;
    HeaderLines headers;
    std::string_view body;
};

// None when the head is empty.
std::optional<RawHttpMessage> split_http_message(std::string_view bytes);

struct StatusLine {
    std::uint16_t status = 0;
    std::string reason;
};
std::optional<StatusLine> read_status_line(std::string_view line);

// The value of the first header of that name (ASCII case ignored).
const std::string* find_header(const HeaderLines& headers, std::string_view name);

// HAR header objects, leaving out the headers of the connection and the framing.
Json har_header_list(const HeaderLines& headers);

Json har_response_json(std::uint16_t status, std::string reason, std::string mime_type, std::string text, Json headers);

} // namespace lk::importers::captures
