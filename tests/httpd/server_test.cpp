/*
 * Runs a real HTTP server on loopback and drives it from outside, with the curl program or a raw
 * socket, then compares the text that comes back. The server passes its requests to the fixture's
 * virtual handle, so a derived fixture changes how they are answered. Handlers run on the
 * fixture's two io threads; tests that must know a handler was reached wait on promises it sets.
 * TearDown joins those threads before the members they use are destroyed. The last test checks the
 * Host header rule without a server.
 */
#include <future>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "httpd/server.h"
#include "testing/command_output.h"
#include "testing/temp_dir.h"

namespace lk::httpd {
namespace {

namespace net = boost::asio;

// A server whose answers describe the request: method, target, body size and
// whether an Expect header came along.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide; url()
        // reads the chosen port back from the server.
        auto listeners = bind_loopback(io, 0);
        ASSERT_TRUE(listeners.ok());
        ServerOptions options;
        // The limit lies between the two body sizes the tests send: 3000 bytes pass, 5000 do not.
        options.body_limit = [] { return std::uint64_t(4096); };
        server = Server::start(io, listeners.release_value(), options,
            [this](Request request, Responder respond) { handle(std::move(request), std::move(respond)); });
        // The threads start only once server is set. The work guard keeps run() from returning
        // while no request is pending.
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([this] { io.run(); });
    }

    void TearDown() override
    {
        // The server is stopped while the io threads still run. Resetting the guard and stopping
        // io then lets run() return, and the joins must come before destruction, because a handler
        // may still touch members of a derived fixture.
        server->stop();
        work.reset();
        io.stop();
        for (auto& thread : threads)
            thread.join();
    }

    // Echoes what the server parsed, so a test can compare one string: three body bytes posted to
    // /second give "POST /second 3". The marks " incomplete" and " expect" follow in that order
    // when they apply.
    virtual void handle(Request request, Responder respond)
    {
        std::string description = request.method + " " + request.target + " " + std::to_string(request.body.size()) +
            (request.body_complete ? "" : " incomplete") + (request.header("expect") ? " expect" : "");
        respond(Answer {200, {{"content-type", "text/plain"}}, description});
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(server->port()) + path;
    }

    net::io_context io;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work {net::make_work_guard(io)};
    std::vector<std::thread> threads;
    std::shared_ptr<Server> server;
};

// A failed command becomes the text "curl failed", so it shows up as a plain mismatch in the
// comparison. Callers put URLs in single quotes to keep characters such as "?" from the shell.
std::string curl(const std::string& arguments)
{
    return testing::command_output("/usr/bin/curl --http1.1 -sS " + arguments).value_or("curl failed");
}

TEST_F(ServerTest, AnswersOnBothLoopbackAddresses)
{
    EXPECT_EQ(curl("'" + url("/a?b=1") + "'"), "GET /a?b=1 0");
    EXPECT_EQ(curl("'http://[::1]:" + std::to_string(server->port()) + "/six'"), "GET /six 0");
}

TEST_F(ServerTest, KeepsTheConnectionForTheNextRequest)
{
    // num_connects counts the new connections of each transfer: 1 for the first URL, then 0
    // because the second reuses the connection.
    auto out = curl("-w ' %{num_connects}\\n' '" + url("/one") + "' '" + url("/two") + "'");
    EXPECT_EQ(out, "GET /one 0 1\nGET /two 0 0\n");
}

TEST_F(ServerTest, TakesAnyMethodTokenAsSent)
{
    EXPECT_EQ(curl("-X patch '" + url("/p") + "'"), "patch /p 0");
    EXPECT_EQ(curl("-X PURGE '" + url("/p") + "'"), "PURGE /p 0");
}

// Both bodies stay under the limit, and the size of 3000 shows that chunk framing is not counted.
// The 600-second timeout makes curl wait for the interim answer instead of soon sending the body
// anyway, so a server that never sends it cannot pass unnoticed.
TEST_F(ServerTest, ReadsChunkedAndContinuedBodies)
{
    testing::TempDir dir;
    auto file = dir / "body";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::string body(3000, 'x');
    std::fwrite(body.data(), 1, body.size(), out);
    std::fclose(out);
    EXPECT_EQ(curl("-H 'Transfer-Encoding: chunked' --data-binary @" + file.string() + " '" + url("/c") + "'"),
        "POST /c 3000");
    // curl 7.88 asks for "100 Continue" by itself only over 1 MiB, so the header is given.
    EXPECT_EQ(curl("-H 'Expect: 100-continue' --expect100-timeout 600 --data-binary @" + file.string() + " '" +
                  url("/e") + "'"),
        "POST /e 3000 expect");
}

// With a Content-Length the excess is known from the head; with chunks it shows only while
// reading. In both cases the handler still runs and gets an empty body, not the part that fitted.
TEST_F(ServerTest, ABodyOverTheLimitReachesTheHandlerAsIncomplete)
{
    testing::TempDir dir;
    auto file = dir / "body";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::string body(5000, 'x');
    std::fwrite(body.data(), 1, body.size(), out);
    std::fclose(out);
    EXPECT_EQ(curl("-H 'Expect: 100-continue' --data-binary @" + file.string() + " '" + url("/big") + "'"),
        "POST /big 0 incomplete expect");
    EXPECT_EQ(curl("-H 'Transfer-Encoding: chunked' --data-binary @" + file.string() + " '" + url("/big") + "'"),
        "POST /big 0 incomplete");
}

TEST_F(ServerTest, AnswersPipelinedRequestsInOrder)
{
    net::io_context client_io;
    net::ip::tcp::socket socket(client_io);
    socket.connect({net::ip::address_v4::loopback(), server->port()});
    // All three requests go out in one write. The server must take exactly the three bytes "abc"
    // as the second body, or they would run into the third request line.
    std::string requests = "GET /first HTTP/1.1\r\nHost: x\r\n\r\n"
                           "POST /second HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                           "GET /third HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    net::write(socket, net::buffer(requests));
    std::string received;
    boost::system::error_code error;
    // Reads until the server closes, which "Connection: close" on the third request brings about.
    // The error argument takes the end of stream that would otherwise be thrown.
    net::read(socket, net::dynamic_buffer(received), error);
    auto first = received.find("GET /first 0");
    auto second = received.find("POST /second 3");
    auto third = received.find("GET /third 0");
    ASSERT_NE(first, std::string::npos) << received;
    // A missing answer gives npos, the largest value, so it fails one of these checks too. The
    // last one proves that nothing follows the third body.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(third, received.size() - std::string("GET /third 0").size());
}

TEST_F(ServerTest, AnswersHeadWithTheLengthButNoBody)
{
    auto out = curl("-I '" + url("/h") + "'");
    // The body a GET-like answer would carry is "HEAD /h 0", which is 9 characters long.
    EXPECT_NE(out.find("Content-Length: 9"), std::string::npos) << out;
}

// A server that never answers, to see the stop drop its connections.
class SilentServerTest : public ServerTest {
protected:
    void handle(Request, Responder respond) override
    {
        // The responder is kept so that the request stays unanswered. It is stored before the
        // promise is set, so the waiting test finds it there. A promise can be set once only,
        // hence one request per test.
        held.push_back(std::move(respond));
        arrived.set_value();
    }
    std::vector<Responder> held;
    std::promise<void> arrived;
};

TEST_F(SilentServerTest, StopDropsOpenConnections)
{
    // curl runs on another thread because it blocks until the stop. command_output is called
    // directly, as curl() would turn the missing result expected here into text.
    auto call = std::async(std::launch::async, [this] {
        return testing::command_output("/usr/bin/curl -sS -o /dev/null -w '%{http_code}' '" + url("/wait") + "'");
    });
    arrived.get_future().wait();
    // TearDown calls stop() again, so a second stop has to be harmless.
    server->stop();
    EXPECT_FALSE(call.get().has_value());
}

// A server that holds every request, to see a caller hang up while it waits.
class HoldingServerTest : public ServerTest {
protected:
    void handle(Request request, Responder respond) override
    {
        // The callback is registered before arrived is set; the test closes its socket only after
        // that, so the hang-up cannot come too early.
        request.hangup->on_raise([this] { hung_up.set_value(); });
        held.push_back(std::move(respond));
        arrived.set_value();
    }
    std::vector<Responder> held;
    std::promise<void> arrived;
    std::promise<void> hung_up;
};

TEST_F(HoldingServerTest, ACallerThatClosesWhileWaitingHangsUp)
{
    net::io_context client_io;
    net::ip::tcp::socket socket(client_io);
    socket.connect({net::ip::address_v4::loopback(), server->port()});
    net::write(socket, net::buffer(std::string("GET /wait HTTP/1.1\r\nHost: x\r\n\r\n")));
    arrived.get_future().wait();
    socket.close();
    hung_up.get_future().wait();
    // The answer of a caller that left goes nowhere.
    held.front()(Answer {200, {}, "late"});
}

TEST(LoopbackHost, AcceptsOnlyThisComputerAtThePort)
{
    struct Case {
        const char* host;
        bool accepted;
    };
    for (auto [host, accepted] : std::vector<Case> {{"localhost:4010", true}, {"LocalHost:4010", true},
             {"127.0.0.1:4010", true}, {"[::1]:4010", true}, {"localhost:4011", false}, {"localhost", false},
             {"evil.example:4010", false}, {"127.0.0.2:4010", false}, {"localhost.evil.example:4010", false},
             {"[::1]", false}, {"localhost:4010x", false}, {"", false}})
        EXPECT_EQ(host_is_loopback(host, 4010), accepted) << host;
    EXPECT_TRUE(host_is_loopback("localhost", 80));
}

} // namespace
} // namespace lk::httpd
