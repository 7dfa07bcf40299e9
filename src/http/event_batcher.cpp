#include "http/event_batcher.h"

#include <algorithm>
#include <chrono>

namespace lk::http {

namespace {
constexpr auto flush_period = std::chrono::milliseconds(50);
}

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
    flusher->add(batcher->m_shared);
    batcher->m_flusher = std::move(flusher);
    return batcher;
}

EventBatcher::~EventBatcher() { finish(); }

void EventBatcher::push(StreamBatch events)
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->pending.empty()) {
        m_shared->pending = std::move(events);
        return;
    }
    for (auto& event : events)
        m_shared->pending.push_back(std::move(event));
}

void EventBatcher::finish()
{
    if (!m_flusher)
        return;
    m_flusher->remove(m_shared.get());
    m_flusher.reset();
    flush(*m_shared);
    // The sink's handle goes with the stream: the channel may end now.
    m_shared->sink.reset();
}

void EventBatcher::flush(Shared& shared)
{
    std::lock_guard sending(shared.sending);
    StreamBatch taken;
    {
        std::lock_guard lock(shared.mutex);
        taken.swap(shared.pending);
    }
    if (!taken.empty() && shared.sink && *shared.sink)
        (*shared.sink)(taken);
}

EventFlusher::EventFlusher() : m_thread([this] { run(); }) { }

EventFlusher::~EventFlusher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::size_t EventFlusher::streams() const
{
    std::lock_guard lock(m_mutex);
    return m_streams.size();
}

void EventFlusher::add(std::shared_ptr<EventBatcher::Shared> shared)
{
    {
        std::lock_guard lock(m_mutex);
        m_streams.push_back(std::move(shared));
    }
    m_wake.notify_all();
}

void EventFlusher::remove(const EventBatcher::Shared* shared)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_streams, [&](const auto& entry) { return entry.get() == shared; });
}

void EventFlusher::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_streams.empty()) {
            m_wake.wait(lock, [&] { return m_stopping || !m_streams.empty(); });
            continue;
        }
        m_wake.wait_for(lock, flush_period, [&] { return m_stopping; });
        auto streams = m_streams;
        lock.unlock();
        for (const auto& shared : streams)
            EventBatcher::flush(*shared);
        lock.lock();
    }
}

} // namespace lk::http
