#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "http/records.h"
#include "shell/shell.h"

namespace lk::http {

// Writes each batch as one JSON array message on the channel; failures are ignored.
EventSink channel_event_sink(shell::ChannelPtr channel);

class EventFlusher;

// Gathers the events of one stream from the transfer's thread; the flusher
// hands all that has gathered to the sink at most every 50 ms. `finish` sends
// the rest, after any batch already on its way, and the stream leaves the flusher.
class EventBatcher {
public:
    static std::unique_ptr<EventBatcher> start(EventSink sink, std::shared_ptr<EventFlusher> flusher);
    ~EventBatcher();
    EventBatcher(const EventBatcher&) = delete;
    EventBatcher& operator=(const EventBatcher&) = delete;

    void push(StreamBatch events);
    void finish();

private:
    friend class EventFlusher;
    struct Shared {
        EventSink sink;
        // Held while a batch is taken and sent, so batches leave in order.
        std::mutex sending;
        std::mutex mutex;
        StreamBatch pending;
    };
    static void flush(Shared& shared);

    EventBatcher() = default;
    std::shared_ptr<Shared> m_shared;
    // Shared: a stream that ends after the engine still finishes on a live flusher.
    std::shared_ptr<EventFlusher> m_flusher;
};

// The one thread that flushes every open stream's batcher each 50 ms; it
// sleeps while no stream is open.
class EventFlusher {
public:
    EventFlusher();
    ~EventFlusher();
    EventFlusher(const EventFlusher&) = delete;
    EventFlusher& operator=(const EventFlusher&) = delete;

    std::size_t streams() const;

private:
    friend class EventBatcher;
    void add(std::shared_ptr<EventBatcher::Shared> shared);
    void remove(const EventBatcher::Shared* shared);
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<EventBatcher::Shared>> m_streams;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace lk::http
