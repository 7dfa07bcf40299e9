// One send_request round trip on loopback through the dispatcher, against the
// curl command line and a bare libcurl transfer doing the same request.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <curl/curl.h>

#include "app/command_registry.h"
#include "app/setup.h"
#include "dispatch/app.h"
#include "dispatch/dispatcher.h"
#include "shell/recording_shell.h"
#include "support/curl_owners.h"

// Times the same small GET three ways against a server in this process: through the app's
// dispatcher, by spawning the curl program, and with a bare libcurl handle. The benchmark function
// starts the server, sets up an app over a temporary data directory, sends one untimed request,
// measures both baselines and then repeats the dispatched send in the timed loop. The server's
// single thread answers connections one after another, which suits callers that wait for each
// answer before sending the next.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A one-request-per-connection HTTP/1.1 server on 127.0.0.1.
class LoopbackServer {
public:
    LoopbackServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 128);
        // The address was bound with port 0, so the kernel picks a free port and it has to be read
        // back before url() can name it.
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        // The flag goes first so that the loop ends once shutdown wakes the blocked accept4; the
        // descriptor is closed after the join, when the thread can no longer use it.
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/bench"; }

private:
    void serve()
    {
        // Content-Length must match the JSON body, 27 bytes here, so change both together.
        static const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 27\r\n"
                                          "Connection: close\r\n\r\n{\"ok\":true,\"items\":[1,2,3]}";
        while (!m_stop) {
            int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char buffer[8192];
            std::string request;
            // The blank line may arrive split over two reads, so the search covers all the text
            // gathered so far.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::shutdown(client, SHUT_WR);
            // Reading until the client closes avoids closing with unread bytes, which could reset
            // the connection before the answer is read.
            while (::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(client);
        }
    }

    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// Average wall time per run, process start and exit included; 0 means curl could not be spawned.
double curl_command_line_ms(const std::string& url, int runs)
{
    auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        const char* argv[] = {"curl", "-s", "-o", "/dev/null", url.c_str(), nullptr};
        pid_t pid = -1;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return 0;
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

// Returning the full size tells libcurl the data was taken; a smaller number would abort the
// transfer.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

double bare_libcurl_ms(const std::string& url, int runs)
{
    auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        // A new handle for each run, so no connection is reused from the run before.
        lk::CurlEasyPtr owner(curl_easy_init());
        CURL* handle = owner.get();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        curl_easy_perform(handle);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

void BM_send_request_round_trip(benchmark::State& state)
{
    LoopbackServer server;
    auto data_dir = std::filesystem::temp_directory_path() / ("larkspire-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_dir);
    ::setenv("LARKSPIRE_DATA_DIR", data_dir.c_str(), 1);
    lk::shell::RecordingShell shell;
    lk::dispatch::Runtime runtime(4, 4);
    lk::dispatch::App app(shell, runtime, lk::app::build_command_table());
    if (lk::app::setup_app(app).is_error()) {
        state.SkipWithError("setup failed");
        return;
    }
    lk::Json args = {{"request",
                         {{"execId", "bench"}, {"method", "GET"}, {"url", server.url()}, {"body", {{"kind", "none"}}},
                             {"options", {{"cookies", false}}}}},
        {"history", nullptr}};
    // Turns the callback into a blocking call: get() waits until the callback fills the promise,
    // which therefore has to outlive it.
    auto send_once = [&] {
        std::promise<bool> done;
        auto future = done.get_future();
        lk::dispatch::dispatch(app, lk::dispatch::Call {"send_request", args, [&done](lk::dispatch::CommandResult r) {
                                                            done.set_value(r.ok());
                                                        }});
        return future.get();
    };
    send_once(); // warms the CA bundle and the roots cache

    // The library may call this function several times while settling on an iteration count, and
    // each call repeats both baselines.
    const int baseline_runs = 50;
    double cli_ms = curl_command_line_ms(server.url(), baseline_runs);
    double bare_ms = bare_libcurl_ms(server.url(), baseline_runs);
    std::size_t sends = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        if (!send_once()) {
            state.SkipWithError("send failed");
            break;
        }
        ++sends;
    }
    // Divides by the sends that succeeded, and by 1 if the first one failed.
    double ours_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
        std::max<std::size_t>(sends, 1);
    state.counters["send_ms"] = ours_ms;
    state.counters["curl_cli_ms"] = cli_ms;
    state.counters["bare_libcurl_ms"] = bare_ms;
    // Below 1 means faster than the baseline: 2 ms against 8 ms gives 0.25. A baseline of 0 gives
    // 0 instead of a division by zero.
    state.counters["ratio_vs_curl_cli"] = cli_ms > 0 ? ours_ms / cli_ms : 0;
    state.counters["ratio_vs_bare_libcurl"] = bare_ms > 0 ? ours_ms / bare_ms : 0;
    runtime.join();
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
}
// Real time, since this thread mostly waits on the future and uses little CPU time itself.
BENCHMARK(BM_send_request_round_trip)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
