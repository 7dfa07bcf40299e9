#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "http/test_servers.h"
#include "support/json.h"
#include "testing/test_app.h"

namespace lk::testing {

// The Python WebSocket peer (tests/websocket/ws_server.py) on a port of 127.0.0.1.
class WsPeer {
public:
    struct Tls {
        bool on;
        bool client_ca;
    };
    WsPeer() : WsPeer(Tls {false, false}) { }
    explicit WsPeer(Tls tls);
    std::uint16_t port() const { return m_port; }
    std::string url(const std::string& path) const;

private:
    bool m_tls;
    std::uint16_t m_port;
    ChildProcess m_process;
};

// One connection opened through the real dispatcher, its events read from its channel.
class WsClient {
public:
    WsClient(TestApp& app, std::uint64_t channel, std::string conn_id = {});

    CallOutcome connect(const std::string& url, Json extra = Json::object());
    CallOutcome send_text(const std::string& text);
    CallOutcome send_base64(const std::string& base64);
    CallOutcome close(Json code, Json reason);

    // Every event so far, flattened from the batches.
    std::vector<Json> events() const;
    // Waits until an event matches, however the events were batched; fails after 60 s.
    Json wait_for(const std::function<bool(const Json&)>& match) const;
    Json wait_for_type(const std::string& type) const;
    const std::string& conn_id() const { return m_conn_id; }

private:
    TestApp& m_app;
    std::uint64_t m_channel;
    std::string m_conn_id;
};

} // namespace lk::testing
