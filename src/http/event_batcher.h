#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "http/records.h"
#include "shell/shell.h"

namespace lk::http {

// Writes each batch as one JSON array message on the channel; failures are ignored.
EventSink channel_event_sink(shell::ChannelPtr channel);

// Gathers events from the transfer thread; a flusher thread hands all that has
// gathered to the sink at most every 50 ms. `finish` sends the rest and joins.
class EventBatcher {
public:
    static std::unique_ptr<EventBatcher> start(EventSink sink);
    ~EventBatcher();
    EventBatcher(const EventBatcher&) = delete;
    EventBatcher& operator=(const EventBatcher&) = delete;

    void push(StreamBatch events);
    void finish();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        StreamBatch pending;
        bool done = false;
    };

    EventBatcher() = default;
    static void run_flusher(std::shared_ptr<Shared> shared, EventSink sink);

    std::shared_ptr<Shared> m_shared;
    std::thread m_flusher;
};

} // namespace lk::http
