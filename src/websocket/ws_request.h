#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dispatch/json_arg.h"
#include "http/records.h"
#include "support/json.h"
#include "support/result.h"
#include "websocket/sockets.h"

namespace lk::websocket {

// What the page asks `ws_connect` to open.
struct WsRequest {
    std::string conn_id;
    std::string url;
    std::vector<http::HeaderPair> headers;
    std::vector<std::string> protocols;
    bool verify_tls = true;
    std::uint64_t timeout_ms = 0;
};

Result<WsRequest, ValueError> read_ws_request(const Json& value);
// {kind "text", text} or {kind "binary", base64}.
Result<WsOutgoing, ValueError> read_ws_outgoing(const Json& value);

} // namespace lk::websocket

namespace lk::dispatch {
template <>
struct JsonArg<websocket::WsRequest> {
    static Result<websocket::WsRequest, ValueError> read(const Json& value) { return websocket::read_ws_request(value); }
};
template <>
struct JsonArg<websocket::WsOutgoing> {
    static Result<websocket::WsOutgoing, ValueError> read(const Json& value)
    {
        return websocket::read_ws_outgoing(value);
    }
};
} // namespace lk::dispatch
