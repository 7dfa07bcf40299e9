#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/io_context.hpp>

#include "shell/shell.h"
#include "websocket/socket_events.h"

namespace lk::websocket {

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

// Gathers the events of one connection on its strand and sends them as JSON
// arrays on the channel, at most one batch in 50 ms: an event goes at once when
// the last batch left 50 ms ago or more, else together with the others when
// those 50 ms are over. A message of our own is not worth a batch by itself: it
// waits 50 ms for company, and goes with the answer when one comes first.
class EventOutbox : public std::enable_shared_from_this<EventOutbox> {
public:
    static constexpr std::chrono::milliseconds interval {50};
    enum class Urgency { Now, CanWait };

    EventOutbox(Strand strand, shell::ChannelPtr channel) : m_timer(strand), m_channel(std::move(channel)) { }

    void push(SocketEvent event, Urgency urgency = Urgency::Now);
    // Sends what is pending now.
    void flush();

private:
    using Clock = std::chrono::steady_clock;
    void arm(Clock::time_point when);

    boost::asio::steady_timer m_timer;
    shell::ChannelPtr m_channel;
    std::vector<SocketEvent> m_pending;
    // When the armed timer fires; its generation tells a replaced wait from the current one.
    std::optional<Clock::time_point> m_armed_for;
    std::uint64_t m_generation = 0;
    Clock::time_point m_last_flush {};
};

} // namespace lk::websocket
