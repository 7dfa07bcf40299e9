#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "http/records.h"
#include "support/json_record.h"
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

} // namespace lk::websocket

namespace lk {

// {connId, url, headers?, protocols?, verifyTls?, timeoutMs?}; a null stands for an absent member.
LK_JSON_CODEC(websocket::WsRequest);
// {kind "text", text} or {kind "binary", base64}.
LK_JSON_CODEC(websocket::WsOutgoing);

} // namespace lk
