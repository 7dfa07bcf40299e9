/*
 * Holds 64 transfers open at once and checks that other commands still answer and that a cancel
 * ends one transfer alone. Server handlers count connections in shared tallies, and the test waits
 * on those counts rather than on fixed sleeps. Sends start through the dispatcher with a callback,
 * so the test keeps a future for each and reads it when that transfer ends.
 */
#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "dispatch/dispatcher.h"
#include "http/http_state.h"
#include "http/http_test_support.h"

namespace lk::testing {
namespace {

using namespace std::chrono_literals;

// Connections a server has seen open and seen closed by the client.
class Tally {
public:
    void opened()
    {
        change([this] { ++m_opened; });
    }
    void closed()
    {
        change([this] { ++m_closed; });
    }
    // Waits for the condition; the bound only keeps a broken build from hanging.
    bool wait_for(std::function<bool(int opened, int closed)> condition)
    {
        // The condition runs with the mutex held, so it must judge by its two arguments and not
        // call back into this object. A timeout shows as false.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 60s, [&] { return condition(m_opened, m_closed); });
    }

private:
    void change(const std::function<void()>& step)
    {
        {
            std::lock_guard lock(m_mutex);
            step();
        }
        // Notified after the inner block has released the mutex, so a woken waiter does not run
        // into a lock still held here.
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_opened = 0;
    int m_closed = 0;
};

// An event stream that goes on until the client closes the connection.
TestServer::Handler endless_stream(Tally& tally)
{
    return [&tally](PeerConnection& connection) {
        if (!read_request(connection))
            return;
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n");
        tally.opened();
        // A failed write is what ends the loop, so a close is noticed some time after the client
        // made it. Tests have to wait for the closed count instead of reading it at once.
        for (int i = 0; connection.write("data: " + std::to_string(i) + "\n\n"); ++i)
            std::this_thread::sleep_for(20ms);
        tally.closed();
    };
}

// Takes the request and never answers; notes when the client goes away.
TestServer::Handler never_answers(Tally& tally)
{
    return [&tally](PeerConnection& connection) {
        if (!read_request(connection))
            return;
        tally.opened();
        char buffer[256];
        while (connection.read_some(buffer, sizeof buffer) > 0) {
        }
        tally.closed();
    };
}

std::future<dispatch::CommandResult> start_call(TestApp& app, const std::string& name, Json args)
{
    // The callback shares ownership of the promise, because this function can return before the
    // answer comes and a local promise would be gone by then.
    auto promise = std::make_shared<std::promise<dispatch::CommandResult>>();
    auto future = promise->get_future();
    dispatch::dispatch(app.app(), dispatch::Call {name, std::move(args), [promise](dispatch::CommandResult result) {
                                                      promise->set_value(std::move(result));
                                                  }});
    return future;
}

bool answered(const std::future<dispatch::CommandResult>& future)
{
    // A zero wait just polls. The future must still hold its state, so one already read with get()
    // may not be passed here.
    return future.wait_for(0s) == std::future_status::ready;
}

// Futures are stored streams first, so stream-i sits at index i and silent-i at streams + i:
// silent-3 is at 32 + 3 = 35.
constexpr int streams = 32;
constexpr int silent = 32;

TEST(SendConcurrency, SixtyFourSlowTransfersStarveNothingAndEachCancelEndsItsOwn)
{
    // The handlers keep references to the tallies, so these are declared before the servers and
    // destroyed after them.
    Tally stream_tally;
    Tally silent_tally;
    TestServer stream_server(endless_stream(stream_tally));
    TestServer silent_server(never_answers(silent_tally));
    TestServer quick(http_router(
        {{"/", [](const PeerRequest&, PeerConnection& c) { c.write(http_response(200, "OK", {}, "quick")); }}}));
    TestApp app;
    auto http = app.app().states().find<http::HttpState>();

    std::vector<std::future<dispatch::CommandResult>> sends;
    for (int i = 0; i < streams; ++i) {
        Json args = request_args(stream_server.url("/events"));
        args["request"]["execId"] = "stream-" + std::to_string(i);
        args["onEvents"] = Json {{"channel", 100 + i}};
        sends.push_back(start_call(app, "send_request", args));
    }
    for (int i = 0; i < silent; ++i) {
        Json args = request_args(silent_server.url("/wait"));
        args["request"]["execId"] = "silent-" + std::to_string(i);
        sends.push_back(start_call(app, "send_request", args));
    }
    // Both waits must come before the in-flight count, since start_call does not wait and some
    // transfers could still be connecting.
    ASSERT_TRUE(stream_tally.wait_for([](int opened, int) { return opened == streams; }));
    ASSERT_TRUE(silent_tally.wait_for([](int opened, int) { return opened == silent; }));
    EXPECT_EQ(http->engine().in_flight(), 64u);
    for (int i = 0; i < streams; ++i)
        ASSERT_TRUE(app.shell().wait_for_channel(100 + i, 1, 60000));
    EXPECT_EQ(http->engine().event_flusher()->streams(), static_cast<std::size_t>(streams));

    // Other commands, and a new send, answer while all 64 stay open.
    EXPECT_TRUE(app.call("load_workspace").ok);
    EXPECT_TRUE(app.call("history_list").ok);
    auto fresh = app.call("send_request", request_args(quick.url("/")));
    ASSERT_TRUE(fresh.ok) << fresh.failure_text();
    EXPECT_EQ(fresh.value["status"], 200);
    for (const auto& send : sends)
        EXPECT_FALSE(answered(send));

    // A cancel ends that transfer: the server sees its connection close, the others go on.
    EXPECT_EQ(app.call("cancel_request", Json {{"execId", "silent-3"}}).value, true);
    // get() empties the future, which is why the loops below leave out indexes 35 and 5 or ask
    // valid() first.
    auto cancelled = sends[streams + 3].get();
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().value()["kind"], "cancelled");
    ASSERT_TRUE(silent_tally.wait_for([](int, int closed) { return closed == 1; }));

    EXPECT_EQ(app.call("cancel_request", Json {{"execId", "stream-5"}}).value, true);
    // A stream cut short by a cancel counts as a success that notes how it ended, whereas the
    // silent transfer, with no response yet, fails as cancelled.
    auto stopped = sends[5].get();
    ASSERT_TRUE(stopped.ok()) << stopped.error().message();
    EXPECT_EQ(stopped.value().json()["stream"]["end"], "stopped");
    ASSERT_TRUE(stream_tally.wait_for([](int, int closed) { return closed == 1; }));

    for (std::size_t i = 0; i < sends.size(); ++i) {
        if (i != 5 && i != streams + 3) {
            EXPECT_FALSE(answered(sends[i])) << i;
        }
    }
    EXPECT_EQ(http->engine().in_flight(), 62u);

    // Cancelling the rest ends every one of them.
    for (int i = 0; i < streams; ++i)
        app.call("cancel_request", Json {{"execId", "stream-" + std::to_string(i)}});
    for (int i = 0; i < silent; ++i)
        app.call("cancel_request", Json {{"execId", "silent-" + std::to_string(i)}});
    for (auto& send : sends) {
        if (send.valid())
            send.wait();
    }
    // Closed counts add up over the whole test, so the connection ended earlier is part of the 32.
    EXPECT_TRUE(stream_tally.wait_for([](int, int closed) { return closed == streams; }));
    EXPECT_TRUE(silent_tally.wait_for([](int, int closed) { return closed == silent; }));
    EXPECT_EQ(http->engine().in_flight(), 0u);
}

} // namespace
} // namespace lk::testing
