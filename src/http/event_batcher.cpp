/*
 * Spaces out one stream's events so that bursts reach the sink as batches, while the first event
 * after a quiet spell leaves without delay. push either flushes on the caller's thread or leaves a
 * due time with EventFlusher, whose own thread flushes later; both paths meet in
 * EventBatcher::flush. The shared_ptr to Shared keeps the state alive for a flush still running
 * when the batcher ends.
 */
#include "http/event_batcher.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace lk::http {

EventSink channel_event_sink(shell::ChannelPtr channel)
{
    return std::make_shared<const std::function<void(const StreamBatch&)>>(
        [channel = std::move(channel)](const StreamBatch& batch) {
            try {
                channel->send(write_json_value(batch));
            } catch (...) {
                // A lost batch never disturbs the transfer.
            }
        });
}

std::unique_ptr<EventBatcher> EventBatcher::start(EventSink sink, std::shared_ptr<EventFlusher> flusher)
{
    std::unique_ptr<EventBatcher> batcher(new EventBatcher());
    batcher->m_shared = std::make_shared<Shared>();
    batcher->m_shared->sink = std::move(sink);
    flusher->add(batcher->m_shared.get());
    batcher->m_flusher = std::move(flusher);
    return batcher;
}

EventBatcher::~EventBatcher() { finish(); }

void EventBatcher::push(StreamBatch events)
{
    auto now = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> wait_until;
    {
        std::lock_guard lock(m_shared->mutex);
        // If events are pending or a due time is set, a flush is already coming and will take
        // these along.
        bool quiet = m_shared->pending.empty() && !m_shared->due;
        for (auto& event : events)
            m_shared->pending.push_back(std::move(event));
        if (!quiet)
            return;
        auto next = m_shared->last_sent + period;
        // With a last batch at 1000 ms, a push at 1020 waits until 1050, while one at 1070 is sent
        // at once.
        if (next > now) {
            m_shared->due = true;
            wait_until = next;
        }
    }
    if (wait_until)
        return m_flusher->send_at(*wait_until, m_shared);
    flush(*m_shared);
}

void EventBatcher::finish()
{
    // A null flusher means finish has already run; the destructor calls it again after an explicit
    // call.
    if (!m_flusher)
        return;
    // Dropping the due entry first keeps the flusher from starting another batch for it; the flush
    // below then waits on the sending mutex for one under way.
    m_flusher->remove(m_shared.get());
    m_flusher.reset();
    flush(*m_shared);
    // The sink's handle goes with the stream: the channel may end now.
    m_shared->sink.reset();
}

void EventBatcher::flush(Shared& shared)
{
    // Lock order is sending, then mutex. The inner lock ends before the sink runs, so push can add
    // events during a slow send.
    std::lock_guard sending(shared.sending);
    StreamBatch taken;
    {
        std::lock_guard lock(shared.mutex);
        taken.swap(shared.pending);
        shared.due = false;
        if (!taken.empty())
            shared.last_sent = std::chrono::steady_clock::now();
    }
    if (!taken.empty() && shared.sink && *shared.sink)
        (*shared.sink)(taken);
}

// The thread starts using the other members at once, so m_thread has to stay the last one
// declared.
EventFlusher::EventFlusher() : m_thread([this] { run(); }) { }

EventFlusher::~EventFlusher()
{
    {
        // Set under the mutex, the flag cannot change between run's test and its wait, which would
        // lose the wake-up.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::size_t EventFlusher::streams() const
{
    std::lock_guard lock(m_mutex);
    return m_streams;
}

void EventFlusher::add(const EventBatcher::Shared*)
{
    std::lock_guard lock(m_mutex);
    ++m_streams;
}

void EventFlusher::remove(const EventBatcher::Shared* shared)
{
    std::lock_guard lock(m_mutex);
    --m_streams;
    std::erase_if(m_due, [&](const auto& entry) { return entry.second.get() == shared; });
}

void EventFlusher::send_at(Clock::time_point when, std::shared_ptr<EventBatcher::Shared> shared)
{
    bool earliest = false;
    {
        std::lock_guard lock(m_mutex);
        // Only a new earliest time shortens the thread's sleep; later ones are seen on its next
        // look at the map.
        earliest = m_due.empty() || when < m_due.begin()->first;
        m_due.emplace(when, std::move(shared));
    }
    if (earliest)
        m_wake.notify_all();
}

void EventFlusher::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_due.empty()) {
            m_wake.wait(lock);
            continue;
        }
        // The time is copied because the wait releases the lock, and remove may erase the entry
        // meanwhile.
        auto next = m_due.begin()->first;
        if (Clock::now() < next) {
            m_wake.wait_until(lock, next);
            continue;
        }
        auto shared = std::move(m_due.begin()->second);
        m_due.erase(m_due.begin());
        // The sink runs unlocked so other streams can register meanwhile; shared is released
        // before relocking, so a last reference is not destroyed under the mutex.
        lock.unlock();
        EventBatcher::flush(*shared);
        shared.reset();
        lock.lock();
    }
}

} // namespace lk::http
