#include "websocket/ws_request.h"

#include <fmt/format.h>

namespace lk::websocket {

namespace {

ValueError missing(std::string_view field) { return ValueError {fmt::format("missing field `{}`", field)}; }

const Json* member(const Json& object, std::string_view key)
{
    auto it = object.find(std::string(key));
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

template <typename T>
Result<T, ValueError> required(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value)
        return missing(key);
    return dispatch::JsonArg<T>::read(*value);
}

template <typename T>
Result<T, ValueError> optional(const Json& object, std::string_view key, T fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    return dispatch::JsonArg<T>::read(*value);
}

Result<void, ValueError> expect_object(const Json& value, std::string_view record)
{
    if (!value.is_object())
        return ValueError {json_invalid_type(value, record)};
    return {};
}

} // namespace

Result<WsRequest, ValueError> read_ws_request(const Json& value)
{
    TRY(expect_object(value, "struct WsRequest"));
    WsRequest request;
    request.conn_id = TRY(required<std::string>(value, "connId"));
    request.url = TRY(required<std::string>(value, "url"));
    if (const Json* headers = member(value, "headers"))
        request.headers = TRY(http::read_header_pairs(*headers));
    request.protocols = TRY(optional<std::vector<std::string>>(value, "protocols", {}));
    request.verify_tls = TRY(optional<bool>(value, "verifyTls", true));
    request.timeout_ms = TRY(optional<std::uint64_t>(value, "timeoutMs", 0));
    return request;
}

Result<WsOutgoing, ValueError> read_ws_outgoing(const Json& value)
{
    TRY(expect_object(value, "enum WsOutgoing"));
    auto kind = TRY(required<std::string>(value, "kind"));
    if (kind == "text")
        return WsOutgoing {false, TRY(required<std::string>(value, "text"))};
    if (kind == "binary")
        return WsOutgoing {true, TRY(required<std::string>(value, "base64"))};
    return ValueError {fmt::format("unknown variant `{}`, expected `text` or `binary`", kind)};
}

} // namespace lk::websocket
