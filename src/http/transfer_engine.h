#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

#include <curl/curl.h>

#include "http/ca_bundle.h"
#include "http/ca_store.h"
#include "http/event_batcher.h"
#include "http/proxy_resolution.h"
#include "support/curl_owners.h"
#include "support/unique_fd.h"

namespace lk::http {

// Runs every outgoing HTTP transfer of the program on one libcurl multi handle
// driven by a thread of its own. A transfer is a configured easy handle; its
// callbacks and its completion run on that thread, so both must be short.
// The thread waits in epoll on the sockets libcurl names and acts only on the
// ones that are ready, so many quiet streams cost nothing per send.
class TransferEngine {
public:
    using TransferId = std::uint64_t;
    // Called once on the engine's thread, after the handle has left the engine.
    using Done = std::function<void(CURLcode)>;

    TransferEngine();
    // Ends every transfer still running (each completes with CURLE_ABORTED_BY_CALLBACK).
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // Starts the transfer; the handle must live until `done` has been called.
    TransferId start(CURL* easy, Done done);
    // Ends the transfer at once: its connection is closed and `done` gets
    // CURLE_ABORTED_BY_CALLBACK. Harmless when it has already ended.
    void cancel(TransferId id);

    // Transfers started and not yet done.
    std::size_t in_flight() const;

    // Parsed CA stores, one per distinct bundle, for the handles of this engine.
    CaStores& ca_stores() { return m_ca_stores; }
    // The CA bundles and the proxy choices the handles of this engine share.
    CaBundleCache& ca_bundles() { return m_ca_bundles; }
    ProxyCache& proxies() { return m_proxies; }
    // The thread that hands the events of every open stream to its sink.
    const std::shared_ptr<EventFlusher>& event_flusher() const { return m_event_flusher; }

private:
    struct Start {
        TransferId id;
        CURL* easy;
        Done done;
    };
    struct Cancel {
        TransferId id;
    };
    using Order = std::variant<Start, Cancel>;
    struct Running {
        CURL* easy;
        Done done;
    };

    void run();
    void wake();
    void wait_and_act();
    void take_orders();
    static int on_socket(CURL* easy, curl_socket_t socket, int what, void* engine, void* socket_data);
    static int on_timer(CURLM* multi, long timeout_ms, void* engine);
    void finish_completed();
    void finish(std::map<TransferId, Running>::iterator it, CURLcode code);

    CaStores m_ca_stores;
    CaBundleCache m_ca_bundles;
    ProxyCache m_proxies;
    std::shared_ptr<EventFlusher> m_event_flusher = std::make_shared<EventFlusher>();
    CurlMultiPtr m_multi;
    UniqueFd m_epoll;
    UniqueFd m_wakeup;
    // When libcurl wants to be called for its timeouts; none when it wants no call.
    std::optional<std::chrono::steady_clock::time_point> m_timer_due;

    mutable std::mutex m_mutex;
    std::deque<Order> m_orders;
    TransferId m_next_id = 1;
    std::size_t m_in_flight = 0;
    bool m_stopping = false;

    // Touched by the engine's thread only.
    std::map<TransferId, Running> m_running;
    std::map<CURL*, TransferId> m_ids;

    std::thread m_thread;
};

} // namespace lk::http
