#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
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

// Gathers the events of one stream from the transfer's thread. The first
// events after a quiet spell go to the sink at once; later ones wait until 50 ms
// have passed since the last batch, and the flusher sends them together then.
// `finish` sends the rest, after any batch already on its way, and the stream
// leaves the flusher.
class EventBatcher {
public:
    static std::unique_ptr<EventBatcher> start(EventSink sink, std::shared_ptr<EventFlusher> flusher);
    ~EventBatcher();
    EventBatcher(const EventBatcher&) = delete;
    EventBatcher& operator=(const EventBatcher&) = delete;

    void push(StreamBatch events);
    void finish();

    static constexpr std::chrono::milliseconds period {50};

private:
    friend class EventFlusher;
    struct Shared {
        EventSink sink;
        // Held while a batch is taken and sent, so batches leave in order.
        std::mutex sending;
        std::mutex mutex;
        StreamBatch pending;
        std::chrono::steady_clock::time_point last_sent {};
        // The flusher holds a due time for the pending events.
        bool due = false;
    };
    static void flush(Shared& shared);

    EventBatcher() = default;
    std::shared_ptr<Shared> m_shared;
    // Shared: a stream that ends after the engine still finishes on a live flusher.
    std::shared_ptr<EventFlusher> m_flusher;
};

// The one thread that sends the events that had to wait, each stream's when
// its 50 ms are over; it sleeps while nothing waits.
class EventFlusher {
public:
    EventFlusher();
    ~EventFlusher();
    EventFlusher(const EventFlusher&) = delete;
    EventFlusher& operator=(const EventFlusher&) = delete;

    std::size_t streams() const;

private:
    friend class EventBatcher;
    using Clock = std::chrono::steady_clock;
    void add(const EventBatcher::Shared* shared);
    void remove(const EventBatcher::Shared* shared);
    void send_at(Clock::time_point when, std::shared_ptr<EventBatcher::Shared> shared);
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::size_t m_streams = 0;
    std::multimap<Clock::time_point, std::shared_ptr<EventBatcher::Shared>> m_due;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace lk::http
