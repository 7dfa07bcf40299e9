/*
 * Runs an EventBatcher against a recording sink and the real steady clock, checking how events are
 * grouped and how far apart the groups arrive. The sink notes the arrival time and size of a batch
 * under a mutex and signals a condition variable, so a test can push from its own thread and block
 * until a running total of events is reached. Both tests take that mutex again before they read
 * the recorded data directly.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "http/event_batcher.h"

namespace lk::http {
namespace {

using Clock = std::chrono::steady_clock;

// Every batch the sink got, with when it got it.
struct SeenBatches {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<Clock::time_point, std::size_t>> batches;
    std::size_t events = 0;

    // The returned function holds a plain this, so the object must outlive the batcher that calls
    // it. The tests declare it first for that reason.
    EventSink sink()
    {
        return std::make_shared<const std::function<void(const StreamBatch&)>>([this](const StreamBatch& batch) {
            std::lock_guard lock(mutex);
            batches.emplace_back(Clock::now(), batch.size());
            events += batch.size();
            arrived.notify_all();
        });
    }

    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return batches.size();
    }

    bool wait_for_events(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(30), [&] { return events >= count; });
    }
};

StreamBatch events(std::size_t count) { return StreamBatch(count, StreamEvent {1, "message", "x", {}, {}, 1, false}); }

TEST(EventBatcher, SendsTheFirstEventsAtOnceAndLaterOnesAtMostEveryPeriod)
{
    auto flusher = std::make_shared<EventFlusher>();
    SeenBatches seen;
    auto batcher = EventBatcher::start(seen.sink(), flusher);

    // A quiet stream's first event goes out inside the push.
    batcher->push(events(1));
    EXPECT_EQ(seen.count(), 1u);

    // What follows within the period waits and goes together.
    for (int i = 0; i < 30; ++i)
        batcher->push(events(2));
    // 61 is the first event plus 30 pushes of 2. Waiting for them here makes the next 5 start a
    // later batch.
    ASSERT_TRUE(seen.wait_for_events(61));
    batcher->push(events(5));
    ASSERT_TRUE(seen.wait_for_events(66));
    batcher->finish();

    std::lock_guard lock(seen.mutex);
    ASSERT_GE(seen.batches.size(), 2u);
    EXPECT_EQ(seen.batches[0].second, 1u);
    // The flusher's own clock reading comes just before the sink's.
    constexpr auto period_seen = EventBatcher::period - std::chrono::milliseconds(5);
    for (std::size_t i = 1; i < seen.batches.size(); ++i)
        EXPECT_GE(seen.batches[i].first - seen.batches[i - 1].first, period_seen) << "batch " << i;
    // The first event, the 60 after it and the last 5 make three batches; the fourth leaves room
    // for the 60 to be split once.
    EXPECT_LE(seen.batches.size(), 4u);
}

TEST(EventBatcher, FinishSendsWhatWaitsAndTheStreamLeavesTheFlusher)
{
    auto flusher = std::make_shared<EventFlusher>();
    SeenBatches seen;
    auto batcher = EventBatcher::start(seen.sink(), flusher);
    EXPECT_EQ(flusher->streams(), 1u);
    batcher->push(events(1));
    batcher->push(events(3));
    batcher->finish();
    EXPECT_EQ(flusher->streams(), 0u);
    std::lock_guard lock(seen.mutex);
    // The 3 waiting events must have reached the sink by the time finish() returns: 1 + 3 = 4.
    EXPECT_EQ(seen.events, 4u);
}

} // namespace
} // namespace lk::http
