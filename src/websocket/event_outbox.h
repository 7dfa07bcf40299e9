#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/io_context.hpp>

#include "shell/shell.h"
#include "websocket/socket_events.h"

namespace lk::websocket {

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

// Gathers the events of one connection on its strand and sends them as JSON
// arrays on the channel: at once when the last batch left 50 ms ago or more,
// else together when those 50 ms are over.
class EventOutbox : public std::enable_shared_from_this<EventOutbox> {
public:
    static constexpr std::chrono::milliseconds interval {50};

    EventOutbox(Strand strand, shell::ChannelPtr channel) : m_timer(strand), m_channel(std::move(channel)) { }

    void push(SocketEvent event);
    // Sends what is pending now.
    void flush();

private:
    boost::asio::steady_timer m_timer;
    shell::ChannelPtr m_channel;
    std::vector<SocketEvent> m_pending;
    bool m_armed = false;
    std::chrono::steady_clock::time_point m_last_flush {};
};

} // namespace lk::websocket
