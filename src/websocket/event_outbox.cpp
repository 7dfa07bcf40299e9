/*
 * Collects events and sends them in batches, using one timer that is armed again whenever an
 * earlier time is needed. Each arming and each flush advances a generation, which makes older
 * waits harmless. There is no lock, so calls must come on the connection's strand.
 */
#include "websocket/event_outbox.h"

#include <algorithm>

namespace lk::websocket {

void EventOutbox::push(SocketEvent event, Urgency urgency)
{
    m_pending.push_back(std::move(event));
    auto now = Clock::now();
    auto due = m_last_flush + interval;
    if (urgency == Urgency::Now && now >= due) {
        flush();
        return;
    }
    // With the last batch at 0 ms, an event that can wait arms 70 when pushed at 20; an urgent one
    // at 30 then moves the timer to 50.
    auto when = urgency == Urgency::Now ? due : std::max(due, now + interval);
    if (m_armed_for && *m_armed_for <= when)
        return;
    arm(when);
}

void EventOutbox::arm(Clock::time_point when)
{
    m_armed_for = when;
    auto generation = ++m_generation;
    m_timer.expires_at(when);
    m_timer.async_wait([self = shared_from_this(), generation](const boost::system::error_code&) {
        // The generation is checked instead of the error code, since a replaced wait may already
        // have been queued as a success.
        if (generation != self->m_generation)
            return;
        self->flush();
    });
}

void EventOutbox::flush()
{
    // A wait still armed has nothing left to send.
    m_armed_for.reset();
    ++m_generation;
    if (m_pending.empty())
        return;
    Json batch = write_json_value(m_pending);
    m_pending.clear();
    m_last_flush = Clock::now();
    if (m_channel)
        m_channel->send(batch);
}

} // namespace lk::websocket
