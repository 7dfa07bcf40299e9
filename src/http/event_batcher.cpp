#include "http/event_batcher.h"

#include <chrono>

namespace lk::http {

EventSink channel_event_sink(shell::ChannelPtr channel)
{
    return std::make_shared<const std::function<void(const StreamBatch&)>>(
        [channel = std::move(channel)](const StreamBatch& batch) {
            try {
                channel->send(stream_batch_json(batch));
            } catch (...) {
                // A lost batch never disturbs the transfer.
            }
        });
}

std::unique_ptr<EventBatcher> EventBatcher::start(EventSink sink)
{
    std::unique_ptr<EventBatcher> batcher(new EventBatcher());
    batcher->m_shared = std::make_shared<Shared>();
    batcher->m_flusher = std::thread(run_flusher, batcher->m_shared, std::move(sink));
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
    if (!m_flusher.joinable())
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->done = true;
    }
    m_shared->wake.notify_all();
    m_flusher.join();
}

void EventBatcher::run_flusher(std::shared_ptr<Shared> shared, EventSink sink)
{
    for (;;) {
        StreamBatch taken;
        bool done;
        {
            std::unique_lock lock(shared->mutex);
            if (!shared->done)
                shared->wake.wait_for(lock, std::chrono::milliseconds(50));
            taken.swap(shared->pending);
            done = shared->done;
        }
        if (!taken.empty() && sink && *sink)
            (*sink)(taken);
        if (done)
            return;
    }
}

} // namespace lk::http
