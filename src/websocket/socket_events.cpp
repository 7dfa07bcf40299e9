#include "websocket/socket_events.h"

#include "support/clock.h"

namespace lk::websocket {

namespace {

Json event(const char* type)
{
    Json out = Json::object();
    out["type"] = type;
    out["at"] = now_unix_ms();
    return out;
}

Json headers_json(const HeaderList& headers)
{
    Json out = Json::array();
    for (const auto& [name, value] : headers)
        out.push_back(Json::array({name, value}));
    return out;
}

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::string_view cut_on_character(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && continuation_byte(text[end]))
        --end;
    return text.substr(0, end);
}

std::string hex_head(std::string_view bytes, std::size_t limit)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

Json connected_event(std::int64_t ms, int status, const HeaderList& headers, std::string_view protocol)
{
    Json out = event("connected");
    out["ms"] = ms;
    out["status"] = status;
    out["headers"] = headers_json(headers);
    out["protocol"] = std::string(protocol);
    return out;
}

Json message_event(bool out_going, bool binary, std::string_view payload)
{
    Json out = event("message");
    out["out"] = out_going;
    out["binary"] = binary;
    out["size"] = payload.size();
    if (binary) {
        out["head"] = hex_head(payload, binary_head_bytes);
        out["cut"] = payload.size() > binary_head_bytes;
    } else {
        std::string_view shown = cut_on_character(payload, shown_text_bytes);
        out["text"] = std::string(shown);
        out["cut"] = shown.size() < payload.size();
    }
    return out;
}

Json error_event(std::string_view message)
{
    Json out = event("error");
    out["message"] = std::string(message);
    return out;
}

Json handshake_error_event(std::string_view message, int status, const HeaderList& headers)
{
    Json out = error_event(message);
    out["status"] = status;
    out["headers"] = headers_json(headers);
    return out;
}

Json closed_event(std::optional<std::uint16_t> code, std::string_view reason, bool by_server)
{
    Json out = event("closed");
    out["code"] = code ? Json(*code) : Json();
    out["reason"] = std::string(reason);
    out["byServer"] = by_server;
    return out;
}

} // namespace lk::websocket
