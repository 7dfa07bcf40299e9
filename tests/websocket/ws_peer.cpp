/*
 * Starts a Python WebSocket server as a child process and drives the WebSocket commands of a
 * `TestApp`. `WsPeer` picks a free port, launches the process on it and waits for the port, while
 * `WsClient` sends its connect, send and close calls under one connection id. Events do not come
 * back with those calls: they are read from the recording shell's channel, which the wait methods
 * scan again as batches arrive.
 */
#include "websocket/ws_peer.h"

#include "support/uuid.h"

namespace lk::testing {

namespace {

std::vector<std::string> peer_argv(std::uint16_t port, WsPeer::Tls tls)
{
    std::vector<std::string> argv {"/usr/bin/python3", LARKSPIRE_WS_PEER, std::to_string(port)};
    if (tls.on) {
        const auto& ca = TestCa::shared();
        argv.insert(argv.end(), {"--tls", ca.server_cert.string(), ca.server_key.string()});
        if (tls.client_ca)
            argv.insert(argv.end(), {"--client-ca", ca.ca_cert.string()});
    }
    return argv;
}

} // namespace

// `peer_argv` reads `m_port`, so the class must declare `m_port` before `m_process`; members are
// initialized in declaration order.
WsPeer::WsPeer(Tls tls) : m_tls(tls.on), m_port(free_port()), m_process(peer_argv(m_port, tls))
{
    wait_for_port(m_port, 20000);
}

std::string WsPeer::url(const std::string& path) const
{
    return std::string(m_tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

// An empty id is replaced by a fresh UUID; a given one lets a test address a socket that was never
// opened.
WsClient::WsClient(TestApp& app, std::uint64_t channel, std::string conn_id)
    : m_app(app), m_channel(channel), m_conn_id(conn_id.empty() ? new_uuid_v4() : std::move(conn_id))
{
}

CallOutcome WsClient::connect(const std::string& url, Json extra)
{
    Json request = {{"connId", m_conn_id}, {"url", url}, {"headers", Json::array()}, {"protocols", Json::array()},
        {"verifyTls", true}, {"timeoutMs", 0}};
    // Extra members replace the defaults above, so a test names just what differs, such as a
    // `timeoutMs` of 200.
    for (auto& [key, value] : extra.items())
        request[key] = value;
    return m_app.call("ws_connect", Json {{"request", request}, {"onEvent", Json {{"channel", m_channel}}}});
}

CallOutcome WsClient::send_text(const std::string& text)
{
    return m_app.call("ws_send", Json {{"connId", m_conn_id}, {"message", {{"kind", "text"}, {"text", text}}}});
}

CallOutcome WsClient::send_base64(const std::string& base64)
{
    return m_app.call("ws_send", Json {{"connId", m_conn_id}, {"message", {{"kind", "binary"}, {"base64", base64}}}});
}

// Both values are Json so that null can be passed for a close without a code or reason.
CallOutcome WsClient::close(Json code, Json reason)
{
    return m_app.call("ws_close", Json {{"connId", m_conn_id}, {"code", code}, {"reason", reason}});
}

std::vector<Json> WsClient::events() const
{
    // Each channel message is a batch of events; the batches are flattened in the order they are
    // stored.
    std::vector<Json> out;
    for (const auto& batch : m_app.shell().channel_messages(m_channel))
        for (const auto& event : batch)
            out.push_back(event);
    return out;
}

Json WsClient::wait_for(const std::function<bool(const Json&)>& match) const
{
    // Each scan covers all events so far, so one that came before the call counts too. Without a
    // match it asks for one batch more than in the last round. The 60 s limit applies to each such
    // wait, not to the whole call, and a wait that fails gives a null Json.
    for (std::size_t batches = 1;; ++batches) {
        for (const auto& event : events())
            if (match(event))
                return event;
        if (!m_app.shell().wait_for_channel(m_channel, batches, 60000))
            return Json();
    }
}

Json WsClient::wait_for_type(const std::string& type) const
{
    return wait_for([&](const Json& event) { return event["type"] == type; });
}

} // namespace lk::testing
