#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "dispatch/runtime.h"
#include "http/http_state.h"
#include "http/records.h"
#include "httpd/permits.h"
#include "network/network_settings.h"
#include "httpd/server.h"
#include "mock/mock_types.h"
#include "mock/route_cache.h"
#include "shell/shell.h"
#include "support/message.h"

namespace lk::mock {

// Where and how recording forwards calls: the service's address without a
// trailing "/", the variable written in its place, and the transfer options.
struct Recording {
    std::string target;
    std::optional<std::string> variable;
    http::HttpOptions options;
};

struct RecordedExchange;
struct RecordingOutcome;
// Writes a forwarded exchange into the server's collection.
using Recorder = std::function<Result<RecordingOutcome>(const RecordedExchange&)>;

// The call log of one server. The first entry after a quiet spell goes to the
// page's channel at once, later ones as one batch when 50 ms have passed since
// the last. A batch holds at most `batch_limit` plain entries, the newest; the
// first entry sent counts those left out in "skipped". Entries that recorded
// something are always sent. The channel can be replaced (a reloaded page).
class LogQueue : public std::enable_shared_from_this<LogQueue> {
public:
    static constexpr std::size_t batch_limit = 100;
    static constexpr std::chrono::milliseconds interval {50};

    LogQueue(boost::asio::io_context& io, shell::ChannelPtr channel) : m_timer(io), m_channel(std::move(channel)) { }

    void push(MockLogEntry entry);
    void set_channel(shell::ChannelPtr channel);
    // Sends what is waiting at once and takes no more entries.
    void close();

private:
    void flush();
    void leave_out_oldest_plain();

    std::mutex m_mutex;
    boost::asio::steady_timer m_timer;
    shell::ChannelPtr m_channel;
    std::deque<MockLogEntry> m_batch;
    std::size_t m_plain = 0;
    std::uint64_t m_skipped = 0;
    std::chrono::steady_clock::time_point m_last_flush {};
    bool m_scheduled = false;
    bool m_closed = false;
};

// What every call of one running server reads.
struct MockServerShared {
    MockServerShared(dispatch::Runtime& runtime, db::DbHandle db, std::string collection_id, Lang language,
        shell::ChannelPtr channel, std::uint64_t delay)
        : runtime(runtime), routes(std::move(db), std::move(collection_id)), language(language),
          log(std::make_shared<LogQueue>(runtime.io(), std::move(channel))), delay(delay)
    {
    }

    std::shared_ptr<const Recording> recording() const;
    void set_recording(std::shared_ptr<const Recording> value);

    dispatch::Runtime& runtime;
    RouteCache routes;
    const Lang language;
    std::shared_ptr<LogQueue> log;
    std::atomic<std::uint64_t> delay;
    std::atomic<std::uint64_t> next_call_id {1};
    std::uint16_t port = 0;
    // What forwarding uses: the shared permits, the transfer engine, the network
    // settings and whether a port is one of the running mock servers'.
    std::shared_ptr<httpd::PermitPool> forward_permits;
    std::shared_ptr<http::HttpState> http;
    std::shared_ptr<network::NetworkState> network;
    std::function<bool(std::uint16_t)> is_mock_port;
    Recorder recorder;

private:
    mutable std::mutex m_recording_mutex;
    std::shared_ptr<const Recording> m_recording;
};

// One running mock server: its listeners and the record its calls share.
class RunningMock {
public:
    RunningMock(std::shared_ptr<MockServerShared> shared, std::shared_ptr<httpd::Server> server)
        : m_shared(std::move(shared)), m_server(std::move(server))
    {
    }
    ~RunningMock();
    RunningMock(const RunningMock&) = delete;
    RunningMock& operator=(const RunningMock&) = delete;

    std::uint16_t port() const { return m_server->port(); }
    MockServerShared& shared() { return *m_shared; }

private:
    std::shared_ptr<MockServerShared> m_shared;
    std::shared_ptr<httpd::Server> m_server;
};

// The longest delay a server or a call may ask for, in milliseconds.
inline constexpr std::uint64_t max_delay_ms = 60000;

} // namespace lk::mock
