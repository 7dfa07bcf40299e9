#include "websocket/event_outbox.h"

namespace lk::websocket {

void EventOutbox::push(SocketEvent event)
{
    m_pending.push_back(std::move(event));
    if (m_armed)
        return;
    auto due = m_last_flush + interval;
    if (std::chrono::steady_clock::now() >= due) {
        flush();
        return;
    }
    m_armed = true;
    m_timer.expires_at(due);
    m_timer.async_wait([self = shared_from_this()](const boost::system::error_code&) {
        self->m_armed = false;
        self->flush();
    });
}

void EventOutbox::flush()
{
    if (m_pending.empty())
        return;
    Json batch = write_json_value(m_pending);
    m_pending.clear();
    m_last_flush = std::chrono::steady_clock::now();
    if (m_channel)
        m_channel->send(batch);
}

} // namespace lk::websocket
