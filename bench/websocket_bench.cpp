// Echo round trips of 64-byte and 64 KiB text messages through the core (ws_connect,
// ws_send and the events on the channel) next to a plain Beast client, both against
// the tests' Python echo server on 127.0.0.1. Run by hand: build/bench/websocket_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "http/test_servers.h"
#include "support/uuid.h"
#include "testing/test_app.h"

using namespace lk;
using Clock = std::chrono::steady_clock;

namespace {

// Round trips are sent one at a time to measure latency; the pipelined messages go out without
// waiting for echoes to measure throughput.
constexpr int round_trips = 200;
constexpr int pipelined = 2000;

struct Figures {
    double median_ms = 0;
    double p99_ms = 0;
    double per_second = 0;
};

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Takes the latencies by value because it sorts them, and needs at least one. With 200 of them the
// median is the element at index 100 and p99 the one at 200 * 99 / 100 = 198. The rate is the
// pipelined count over its time: 2000 messages in 0.5 s make 4000 per second.
Figures summarize(std::vector<double> latencies, double pipelined_seconds)
{
    std::sort(latencies.begin(), latencies.end());
    return {latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], pipelined / pipelined_seconds};
}

// Counts the echoes that came back on the channel, reading only the new batches.
class EchoCounter {
public:
    EchoCounter(testing::TestApp& app, std::uint64_t channel) : m_app(app), m_channel(channel) { }
    // The target is a running total since the counter was made, not a number of new echoes. Sent
    // messages show up on the channel as well, marked `out`, and are not counted.
    void wait_for(std::size_t echoes)
    {
        while (m_echoes < echoes) {
            // Asks for one batch more than has been read, so the loop sleeps until something new
            // arrives. A batch may hold several events or no echo at all, which is why the outer
            // loop checks the count again.
            m_app.shell().wait_for_channel(m_channel, m_batches + 1, 60000);
            auto batches = m_app.shell().channel_messages(m_channel);
            for (; m_batches < batches.size(); ++m_batches)
                for (const auto& event : batches[m_batches])
                    if (event["type"] == "message" && !event["out"].get<bool>())
                        ++m_echoes;
        }
    }

private:
    testing::TestApp& m_app;
    std::uint64_t m_channel;
    // Index of the first unread batch. It stays between calls, so no batch is counted twice.
    std::size_t m_batches = 0;
    std::size_t m_echoes = 0;
};

// Measures the path a page uses: commands go in through the app, echoes come back as events on
// channel 1. Each call has its own app and connection, so the two payload sizes do not share
// state.
Figures through_core(std::uint16_t port, const std::string& payload)
{
    testing::TestApp app;
    std::string conn_id = new_uuid_v4();
    Json request = {{"connId", conn_id}, {"url", "ws://127.0.0.1:" + std::to_string(port) + "/echo"}};
    app.call("ws_connect", Json {{"request", request}, {"onEvent", Json {{"channel", 1}}}});
    Json send = {{"connId", conn_id}, {"message", {{"kind", "text"}, {"text", payload}}}};
    // Waits for the first batch of events before any message is sent, which keeps connecting out
    // of the first latency.
    app.shell().wait_for_channel(1, 1, 60000);
    EchoCounter counter(app, 1);
    std::vector<double> latencies;
    for (int i = 0; i < round_trips; ++i) {
        auto start = Clock::now();
        app.call("ws_send", send);
        counter.wait_for(i + 1);
        latencies.push_back(ms_between(start, Clock::now()));
    }
    auto start = Clock::now();
    for (int i = 0; i < pipelined; ++i)
        app.call("ws_send", send);
    // The counter already stands at 200 from the round trips, so the target is 200 + 2000 = 2200
    // echoes.
    counter.wait_for(round_trips + pipelined);
    return summarize(latencies, ms_between(start, Clock::now()) / 1000);
}

// The baseline: the same two phases with blocking Beast calls on one connection. Beast sends text
// messages unless told otherwise, which matches the "text" kind sent through the core.
Figures plain_client(std::uint16_t port, const std::string& payload)
{
    namespace beast = boost::beast;
    boost::asio::io_context io;
    boost::asio::ip::tcp::resolver resolver(io);
    beast::websocket::stream<boost::asio::ip::tcp::socket> socket(io);
    boost::asio::connect(socket.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    socket.handshake("127.0.0.1:" + std::to_string(port), "/echo");
    socket.read_message_max(16 * 1024 * 1024);
    beast::flat_buffer buffer;
    std::vector<double> latencies;
    for (int i = 0; i < round_trips; ++i) {
        auto start = Clock::now();
        socket.write(boost::asio::buffer(payload));
        socket.read(buffer);
        // read() appends to the buffer, so each echo is dropped before the next read; otherwise
        // the buffer would grow with every message.
        buffer.consume(buffer.size());
        latencies.push_back(ms_between(start, Clock::now()));
    }
    auto start = Clock::now();
    // Echoes are read while this thread is still writing. At 64 KiB, 2000 messages are 125 MiB
    // each way; with nobody reading, the socket buffers could fill and leave both ends stuck in a
    // write.
    std::thread reader([&] {
        beast::flat_buffer incoming;
        for (int i = 0; i < pipelined; ++i) {
            socket.read(incoming);
            incoming.consume(incoming.size());
        }
    });
    for (int i = 0; i < pipelined; ++i)
        socket.write(boost::asio::buffer(payload));
    // The clock stops after the last echo, not after the last write, as in through_core. The join
    // also ends the reader's use of the socket before it is closed.
    reader.join();
    auto seconds = ms_between(start, Clock::now()) / 1000;
    socket.close(beast::websocket::close_code::normal);
    return summarize(latencies, seconds);
}

void report(const char* who, std::size_t size, const Figures& f)
{
    std::printf("%-6s %6zu B  median %8.3f ms  p99 %8.3f ms  %10.0f messages/s (pipelined)\n", who, size, f.median_ms,
        f.p99_ms, f.per_second);
}

} // namespace

int main()
{
    std::uint16_t port = testing::free_port();
    std::string peer = std::string(LARKSPIRE_SOURCE_DIR) + "/tests/websocket/ws_server.py";
    testing::ChildProcess server({"/usr/bin/python3", peer, std::to_string(port)});
    // The server needs time to start, and a connection made before it listens would be refused.
    testing::wait_for_port(port, 20000);
    for (std::size_t size : {std::size_t(64), std::size_t(64 * 1024)}) {
        std::string payload(size, 'a');
        Figures core = through_core(port, payload);
        Figures plain = plain_client(port, payload);
        report("core", size, core);
        report("plain", size, plain);
        // For the latencies a ratio above 1 means the core is slower; for throughput a ratio below
        // 1 does.
        std::printf("ratio core/plain: median %.1fx, p99 %.1fx, throughput %.2fx\n", core.median_ms / plain.median_ms,
            core.p99_ms / plain.p99_ms, core.per_second / plain.per_second);
    }
}
