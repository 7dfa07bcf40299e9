/*
 * Checks how the mock server limits the calls it forwards while recording. The fixture starts a
 * second HTTP server on its own thread and makes it the recording target; that server hands each
 * request to a HeldService, which keeps the responder until the test releases it. Calls therefore
 * stay open as long as the test wants, and the number in flight is exact. The test thread sends
 * raw socket calls, waits on the service or on the mock's permit queue between steps, and reads
 * the answers last.
 */
#include <chrono>
#include <condition_variable>
#include <thread>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "httpd/server.h"
#include "mock_fixture.h"

namespace lk::testing {
namespace {

namespace net = boost::asio;

// A service that answers nothing until the test lets a call go.
class HeldService {
public:
    // Runs on the server's io thread while the test thread waits, so the mutex guards both lists.
    // Storing the responder instead of calling it is what keeps the call open.
    void arrive(std::string target, httpd::Responder respond)
    {
        std::lock_guard lock(m_mutex);
        m_targets.push_back(std::move(target));
        m_held.push_back(std::move(respond));
        m_arrived.notify_all();
    }

    // Waits until `count` calls have arrived; false when they never did.
    bool wait_for(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(60), [&] { return m_targets.size() >= count; });
    }

    std::vector<std::string> targets()
    {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

    // Answers the oldest call still held, or every one.
    void release(bool all = false)
    {
        // Responders are moved out under the lock but called after it is dropped, so arrive() is
        // never blocked by an answer being sent. With nothing held, count is 0 and the call does
        // nothing.
        std::vector<httpd::Responder> going;
        {
            std::lock_guard lock(m_mutex);
            auto count = all ? m_held.size() : std::min<std::size_t>(1, m_held.size());
            going.assign(std::make_move_iterator(m_held.begin()), std::make_move_iterator(m_held.begin() + count));
            m_held.erase(m_held.begin(), m_held.begin() + count);
        }
        for (auto& respond : going)
            respond(httpd::Answer {200, {{"content-type", "text/plain"}}, "slow"});
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    // Never shortened by release(), so wait_for() counts arrivals since the start, not calls still
    // held.
    std::vector<std::string> m_targets;
    std::vector<httpd::Responder> m_held;
};

// A mock recording into a service slower than its callers.
class MockPermits : public MockFixture {
protected:
    void SetUp() override
    {
        MockFixture::SetUp();
        auto listeners = httpd::bind_loopback(io, 0);
        ASSERT_TRUE(listeners.ok());
        service = httpd::Server::start(
            io, listeners.release_value(), {}, [this](httpd::Request request, httpd::Responder respond) {
                held.arrive(request.target, std::move(respond));
            });
        // The work guard keeps run() from returning when the loop is idle; the server was started
        // first, so its port is known for the recording target below.
        thread = std::thread([this] { io.run(); });
        ok("mock_record",
            {{"collectionId", collection},
                {"recording", {{"target", "http://127.0.0.1:" + std::to_string(service->port())}}}});
    }

    void TearDown() override
    {
        // Held calls are answered before the server stops. The thread must be joined before the
        // members it uses are destroyed, and a std::thread destroyed while still joinable would
        // end the process.
        held.release(true);
        service->stop();
        work.reset();
        io.stop();
        thread.join();
        MockFixture::TearDown();
    }

    // A call sent whole; its answer is read later.
    net::ip::tcp::socket send_call(const std::string& path)
    {
        net::ip::tcp::socket socket(client_io);
        socket.connect({net::ip::address_v4::loopback(), port});
        // "Connection: close" makes the server end the connection after its answer, which is how
        // read_answer() knows where the answer stops.
        auto request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nConnection: close\r\n\r\n";
        net::write(socket, net::buffer(request));
        return socket;
    }

    static std::string read_answer(net::ip::tcp::socket& socket)
    {
        std::string received;
        boost::system::error_code error;
        // Reads until the peer closes. End of stream is reported as an error, so the overload with
        // an error code is used to keep the normal ending from throwing.
        net::read(socket, net::dynamic_buffer(received), error);
        return received;
    }

    // Waits until the forwarding queue holds `count` calls.
    bool queue_holds(std::size_t count)
    {
        const auto& permits = app.app().states().find<mock::MockServers>()->forward_permits();
        return permits->wait_until_waiting(count, std::chrono::seconds(60));
    }

    // Never run, as the client sockets use only blocking calls.
    net::io_context client_io;
    net::io_context io;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work {net::make_work_guard(io)};
    std::thread thread;
    std::shared_ptr<httpd::Server> service;
    HeldService held;
};

TEST_F(MockPermits, TheThirtyThirdCallWaitsForAPermitAndACallerThatLeftTakesNone)
{
    std::vector<net::ip::tcp::socket> first;
    for (int i = 0; i < 32; ++i)
        first.push_back(send_call("/slow/" + std::to_string(i)));
    ASSERT_TRUE(held.wait_for(32));

    // The 33rd waits; when its caller hangs up, it leaves the queue.
    auto gone = send_call("/gone");
    // Waiting here first proves that the call was queued before its caller hangs up; otherwise the
    // later count of 0 could mean it had not arrived yet.
    ASSERT_TRUE(queue_holds(1));
    gone.close();
    ASSERT_TRUE(queue_holds(0));

    auto waiting = send_call("/after");
    ASSERT_TRUE(queue_holds(1));
    EXPECT_EQ(held.targets().size(), 32u);

    // One call of the first 32 ends: its permit goes to the call still waiting.
    held.release();
    ASSERT_TRUE(held.wait_for(33));
    EXPECT_EQ(held.targets().back(), "/after");
    // Answers the 31 left of the first 32 and "/after".
    held.release(true);
    auto answer = read_answer(waiting);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_TRUE(answer.ends_with("slow")) << answer;
    for (auto& socket : first)
        EXPECT_TRUE(read_answer(socket).ends_with("slow"));

    // 32 first calls plus "/after" make 33; the abandoned call is neither logged nor forwarded.
    auto entries = wait_for_entries(33);
    ASSERT_EQ(entries.size(), 33u);
    for (const auto& entry : entries)
        EXPECT_NE(entry["path"], "/gone");
    auto targets = held.targets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/gone"), 0);
}

} // namespace
} // namespace lk::testing
