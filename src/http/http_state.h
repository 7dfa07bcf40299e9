#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "http/records.h"
#include "http/transfer_engine.h"

namespace lk::http {

// The shared boolean of one running send; set from any thread.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

struct KeptBody {
    std::string exec_id;
    std::string body_kind;
    SharedBytes body;
};

// The state of sending: the transfer engine every send runs on, the cancel
// registry and the recent response bodies, each behind its own lock, each held
// for one map or queue operation only.
class HttpState {
public:
    TransferEngine& engine() { return m_engine; }

    static constexpr std::size_t max_kept_bodies = 40;
    static constexpr std::uint64_t max_kept_bytes = 536870912;

    CancelFlag register_send(const std::string& exec_id);
    // What else a cancel does once the transfer runs: the engine ends it at once.
    // Runs at once when the flag was already set.
    void on_cancel(const std::string& exec_id, const CancelFlag& flag, std::function<void()> stop);
    void unregister_send(const std::string& exec_id);
    // True when a running send was found and its flag set.
    bool cancel_send(const std::string& exec_id);

    void keep_body(KeptBody entry);
    // The oldest kept body with this id, shared.
    SharedBytes find_kept_body(const std::string& exec_id) const;
    std::size_t kept_count() const;

private:
    struct Running {
        CancelFlag flag;
        std::function<void()> stop;
    };
    mutable std::mutex m_cancel_mutex;
    std::map<std::string, Running> m_cancels;

    mutable std::mutex m_bodies_mutex;
    std::deque<KeptBody> m_bodies;
    std::uint64_t m_kept_bytes = 0;

    // Last: its thread ends before the registry goes.
    TransferEngine m_engine;
};

} // namespace lk::http
