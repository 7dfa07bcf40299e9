// wrk at 64 connections against one example route of a mock server, then
// against a plain server on the same HTTP code answering the same bytes.
// Prints requests per second and p99 of both, and their ratio.
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "httpd/server.h"
#include "mock/mock_servers.h"
#include "testing/command_output.h"
#include "testing/test_app.h"

namespace {

// Compares an example route of a mock server with a bare handler on the same HTTP code, both
// loaded by wrk over 64 connections for 5 seconds. main imports a collection into a test app,
// looks up its id, starts the mock and measures it; it then serves a fixed answer from an
// io_context run by four threads and measures the same path there. The ratio of the two rates
// shows what the mock layer costs on top of the HTTP code.
struct WrkFigures {
    double requests_per_second = 0;
    std::string p99;
};

WrkFigures run_wrk(const std::string& url)
{
    auto output = lk::testing::command_output("wrk -t4 -c64 -d5s --latency '" + url + "'").value_or("");
    WrkFigures figures;
    std::smatch match;
    if (std::regex_search(output, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        figures.requests_per_second = std::stod(match[1]);
    if (std::regex_search(output, match, std::regex(R"(99%\s+(\S+))")))
        figures.p99 = match[1];
    // Without a rate the figures mean nothing, so wrk's raw output goes to stderr to show what
    // happened.
    if (figures.requests_per_second == 0)
        std::fprintf(stderr, "%s\n", output.c_str());
    return figures;
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main()
{
    lk::testing::TestApp app;
    const char* source_dir = std::getenv("LARKSPIRE_SOURCE_DIR");
    std::string root = source_dir ? source_dir : ".";
    app.call("import_text", {{"text", read_text(root + "/tests/mock/cases/shop.postman_collection.json")}});
    std::string collection;
    {
        // The inner block limits the guard to this query, so it is gone before mock_start is
        // called.
        auto guard = app.db()->lock();
        auto statement = lk::db::Statement::prepare(guard.value().connection(), "SELECT id FROM collections LIMIT 1");
        if (statement.ok() && statement.value().step().value_or(false))
            collection = statement.value().text(0);
    }
    // No port is requested here; the one in use is read from the command's answer below.
    auto started = app.call(
        "mock_start", {{"collectionId", collection}, {"port", nullptr}, {"delay", nullptr}, {"onEvent", nullptr}});
    if (!started.ok) {
        std::fprintf(stderr, "mock_start failed: %s\n", started.failure_text().c_str());
        return 1;
    }
    auto mock_port = started.value["port"].get<int>();
    auto mock = run_wrk("http://127.0.0.1:" + std::to_string(mock_port) + "/users/7");

    // The same answer, written by a handler that does nothing else.
    lk::httpd::Answer fixed {200,
        {{"x-kind", "user"}, {"content-type", "application/json; charset=utf-8"}, {"access-control-allow-origin", "*"}},
        R"({"id": 7, "name": "Ann"})"};
    boost::asio::io_context io;
    auto listeners = lk::httpd::bind_loopback(io, 0);
    // The handler holds fixed by reference, so fixed must outlive the threads that run io.
    auto plain = lk::httpd::Server::start(io, listeners.release_value(), {},
        [&fixed](lk::httpd::Request, lk::httpd::Responder respond) { respond(fixed); });
    // Keeps io.run() from returning in the threads while no work is pending.
    auto work = boost::asio::make_work_guard(io);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&io] { io.run(); });
    auto baseline = run_wrk("http://127.0.0.1:" + std::to_string(plain->port()) + "/users/7");
    // The joins below can finish only after io.run() has returned in each thread, so the server,
    // the work guard and the context are stopped first.
    plain->stop();
    work.reset();
    io.stop();
    for (auto& thread : threads)
        thread.join();

    auto servers = app.app().states().find<lk::mock::MockServers>();
    for (const auto& [id, port] : servers->running())
        servers->stop(id);

    std::printf("mock server:  %10.0f requests/s, p99 %s\n", mock.requests_per_second, mock.p99.c_str());
    std::printf("plain server: %10.0f requests/s, p99 %s\n", baseline.requests_per_second, baseline.p99.c_str());
    if (baseline.requests_per_second > 0)
        std::printf("ratio mock / plain: %.2f\n", mock.requests_per_second / baseline.requests_per_second);
    return 0;
}
