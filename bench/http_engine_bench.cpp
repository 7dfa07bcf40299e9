// The transfer engine at scale, printed as figures:
//  1. an HTTPS send with a 145-certificate bundle, next to curl with the same bundle;
//  2. 1,000 event streams held open: resident memory, and the answer time of
//     another command while they run;
//  3. the peak memory of a kept 40 MiB body (declared length, and chunked).
// Streams and large bodies come from a server in a child process, so the
// figures are the core's own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <netinet/in.h>

#include <curl/curl.h>

#include "app/command_registry.h"
#include "app/setup.h"
#include "dispatch/app.h"
#include "dispatch/dispatcher.h"
#include "http/http_state.h"
#include "http/test_servers.h"
#include "shell/recording_shell.h"
#include "support/curl_owners.h"

// Handed to posix_spawnp so that the curl command runs with this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// 41,943,040 bytes, used both by the server for the body and by the report as the divisor.
constexpr std::size_t big_body = 40u * 1024 * 1024;

// Uses the steady clock, so a change of the system time cannot distort a figure.
double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Finds a line such as "VmRSS:   1234 kB"; stol skips the blanks and stops at the unit, giving
// 1234. The field must include its colon. A missing field gives 0.
long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}
long resident_kib() { return status_kib("VmRSS:"); }
// The high-water mark of resident memory, which only rises until reset_peak sets it back.
long peak_kib() { return status_kib("VmHWM:"); }
// On Linux, writing 5 here lowers the peak to the current resident size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A single-threaded server in a child process: "/events" streams an event a
// second until the client goes; "/big" sends 40 MiB with its length, "/chunked"
// the same chunked.
class StreamServer {
public:
    // The port is left at 0, so the kernel picks a free one and getsockname reads it back.
    // Listening starts before the fork, so a connection made before the child's first poll waits
    // in the queue.
    StreamServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4096);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_pid = ::fork();
        if (m_pid == 0) {
            // serve loops until the child is killed, so the child never gets back into the code of
            // main.
            serve();
            ::_exit(0);
        }
        ::close(m_listener);
    }
    // The child has no way to stop by itself, hence the kill; waitpid then collects it so that no
    // zombie remains.
    ~StreamServer()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    // send may take only part of the bytes, so it repeats from where it stopped. MSG_NOSIGNAL
    // turns a departed client into an error instead of a SIGPIPE that would end the server. On an
    // error the rest is dropped.
    static void write_all(int fd, const std::string& bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }

    // Takes over the descriptor: an event stream moves into the list and stays open, while the
    // other answers close it at the end. Any path besides /events and /chunked gets the body with
    // its length.
    void answer(int fd, const std::string& request, std::vector<int>& streams)
    {
        if (request.starts_with("GET /events")) {
            // Neither a length nor chunking is announced, so the body lasts until the connection
            // closes.
            write_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n\r\n");
            streams.push_back(fd);
            return;
        }
        std::string body(big_body, 'b');
        if (request.starts_with("GET /chunked")) {
            write_all(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // Each chunk is its size in hex, the bytes and a line break. The body divides into
            // exactly 640 chunks of 65,536 bytes, each headed "10000"; the zero chunk after the
            // loop ends the body.
            for (std::size_t at = 0; at < body.size(); at += 65536) {
                std::size_t size = std::min<std::size_t>(65536, body.size() - at);
                char head[32];
                std::snprintf(head, sizeof head, "%zx\r\n", size);
                write_all(fd, head + body.substr(at, size) + "\r\n");
            }
            write_all(fd, "0\r\n\r\n");
        } else {
            write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        }
        ::close(fd);
    }

    // One loop does everything: accept a client, collect its request until the blank line, answer
    // it, and send the ticks. Sockets are blocking, so a large answer holds up the ticks until it
    // is written.
    void serve()
    {
        std::vector<int> streams;
        // The bytes received so far for each connection that has not yet sent a full request.
        std::map<int, std::string> pending;
        auto last_tick = Clock::now();
        int sequence = 0;
        while (true) {
            // Rebuilt every round with the listener at index 0. The 100 ms limit on the poll lets
            // ticks go out when no client is sending.
            std::vector<pollfd> fds {{m_listener, POLLIN, 0}};
            for (const auto& [fd, request] : pending)
                fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 100);
            if (fds[0].revents & POLLIN) {
                // One client is accepted per round; poll reports the others again next time. The
                // new descriptor joins the polled set in the next round.
                int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0)
                    pending[client];
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[4096];
                ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                auto& request = pending[fds[i].fd];
                if (n > 0)
                    request.append(buffer, static_cast<std::size_t>(n));
                if (n <= 0) {
                    ::close(fds[i].fd);
                    pending.erase(fds[i].fd);
                } else if (request.find("\r\n\r\n") != std::string::npos) {
                    // The request is a reference into the map, so its text is moved out before the
                    // entry is erased.
                    std::string taken = std::move(request);
                    pending.erase(fds[i].fd);
                    answer(fds[i].fd, taken, streams);
                }
            }
            if (Clock::now() - last_tick >= std::chrono::seconds(1)) {
                last_tick = Clock::now();
                // All streams share this number, so one opened late starts at the current tick and
                // not at 1. The blank line at the end of the text completes an event.
                ++sequence;
                std::string event = "id: " + std::to_string(sequence) +
                    "\ndata: {\"tick\":" + std::to_string(sequence) + "}\n\n";
                // Open streams are not polled, so a client that has gone is noticed here, when a
                // send fails, and its descriptor is closed.
                std::erase_if(streams, [&](int fd) {
                    if (::send(fd, event.data(), event.size(), MSG_NOSIGNAL) > 0)
                        return false;
                    ::close(fd);
                    return true;
                });
            }
        }
    }

    int m_listener = -1;
    std::uint16_t m_port = 0;
    pid_t m_pid = -1;
};

// The app under test without a window. The app refers to the shell and the runtime, so both are
// declared before it and outlive it.
struct Core {
    lk::shell::RecordingShell shell;
    lk::dispatch::Runtime runtime {4, 4};
    lk::dispatch::App app {shell, runtime, lk::app::build_command_table()};

    // Returns at once with a future for the answer. The callback shares ownership of the promise,
    // which keeps it alive after this function has returned. A promise takes only one value, so a
    // command must answer once.
    std::future<lk::dispatch::CommandResult> start(const std::string& name, lk::Json args)
    {
        auto promise = std::make_shared<std::promise<lk::dispatch::CommandResult>>();
        auto future = promise->get_future();
        lk::dispatch::dispatch(app,
            lk::dispatch::Call {
                name, std::move(args), [promise](lk::dispatch::CommandResult r) { promise->set_value(std::move(r)); }});
        return future;
    }
    // Blocks the calling thread until the command answers, so a timing around it covers the whole
    // trip through the dispatcher.
    lk::dispatch::CommandResult call(const std::string& name, lk::Json args = lk::Json::object())
    {
        return start(name, std::move(args)).get();
    }
    // A call whose answer the figures do not need; a failure is said, as it makes them suspect.
    void run(const std::string& name, lk::Json args = lk::Json::object())
    {
        auto result = call(name, std::move(args));
        if (result.is_error())
            std::fprintf(stderr, "%s failed: %s\n", name.c_str(), result.error().message().c_str());
    }
};

// The execId is the name by which cancel_request later finds a running send.
lk::Json send_args(const std::string& exec_id, const std::string& url)
{
    return {{"request",
                {{"execId", exec_id}, {"method", "GET"}, {"url", url}, {"body", {{"kind", "none"}}},
                    {"options", {{"cookies", false}}}}},
        {"history", nullptr}};
}

// Takes a copy, so the caller's order is kept. An even count gives the upper of the two middle
// values: the 26th of 50.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Times the whole command, including starting and ending the process.
double curl_ms(const std::vector<std::string>& args, int runs)
{
    std::vector<std::string> argv {"curl", "-s", "-o", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers refer into the strings of argv, which must not change from here on. The list
    // ends in a null pointer, as posix_spawnp requires.
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        pid_t pid = -1;
        if (::posix_spawnp(&pid, "curl", nullptr, nullptr, pointers.data(), environ) != 0)
            return 0;
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "curl failed\n");
        times.push_back(ms_since(start));
    }
    return median(times);
}

// libcurl treats any count other than the full one as a write error and aborts, so all bytes are
// reported as taken.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// A fresh libcurl handle per send reading the same bundle: what a send cost
// when every send parsed its own bundle.
double bare_libcurl_ms(const std::string& url, const std::filesystem::path& bundle, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        // A new handle each turn means no connection or parsed bundle carries over. Setup is
        // inside the timing.
        lk::CurlEasyPtr owner(curl_easy_init());
        CURL* handle = owner.get();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_CAINFO, bundle.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        if (curl_easy_perform(handle) != CURLE_OK)
            std::fprintf(stderr, "bare libcurl send failed\n");
        times.push_back(ms_since(start));
    }
    return median(times);
}

void https_with_a_large_bundle(Core& core, const std::filesystem::path& dir)
{
    const auto& ca = lk::testing::TestCa::shared();
    lk::testing::TestServer server(
        [](lk::testing::PeerConnection& connection) {
            // The answer closes the connection, so every send needs a new one with its own TLS
            // handshake, for all three clients.
            if (lk::testing::read_request(connection))
                connection.write(lk::testing::http_response(200, "OK", {{"Connection", "close"}}, "{\"ok\":true}"));
        },
        lk::testing::TlsFiles {ca.server_cert, ca.server_key, std::nullopt});
    // 144 system roots and the test CA: 145 certificates for both.
    std::ifstream roots("/etc/ssl/certs/ca-certificates.crt");
    std::ifstream test_ca(ca.ca_cert);
    auto bundle = dir / "bundle.pem";
    std::ofstream(bundle) << roots.rdbuf() << test_ca.rdbuf();
    core.run("set_network", {{"network", {{"caFile", ca.ca_cert.string()}}}});
    std::string url = server.url("/");
    // An untimed first send, so that work done only once is not in the 40 samples.
    if (!core.call("send_request", send_args("tls", url)).ok())
        std::fprintf(stderr, "the HTTPS send failed\n");
    std::vector<double> ours;
    for (int i = 0; i < 40; ++i) {
        auto start = Clock::now();
        core.run("send_request", send_args("tls", url));
        ours.push_back(ms_since(start));
    }
    double curl = curl_ms({"--cacert", bundle.string(), url}, 40);
    double bare = bare_libcurl_ms(url, bundle, 40);
    // The engine's own count of parsed bundles is printed beside the times, to show whether the
    // sends shared one.
    auto http = core.app.states().find<lk::http::HttpState>();
    std::printf("HTTPS send, 145-certificate bundle (medians): ours %.2f ms, curl command %.2f ms (ratio %.2f), "
                "a fresh libcurl handle parsing the bundle %.2f ms (ratio %.2f); bundles parsed: %zu\n",
        median(ours), curl, median(ours) / curl, bare, median(ours) / bare, http->engine().ca_stores().parsed_count());
    // Replaces the setting that names the test CA before the next measurement.
    core.run("set_network", {{"network", lk::Json::object()}});
}

void thousand_streams(Core& core, const StreamServer& server)
{
    constexpr int count = 1000;
    // Taken before any stream exists; the growth from here, divided by 1,000, is the cost printed
    // for one stream.
    long before = resident_kib();
    std::vector<double> idle;
    for (int i = 0; i < 50; ++i) {
        auto start = Clock::now();
        core.run("history_list");
        idle.push_back(ms_since(start));
    }
    std::vector<std::future<lk::dispatch::CommandResult>> streams;
    auto opened = Clock::now();
    for (int i = 0; i < count; ++i) {
        lk::Json args = send_args("stream-" + std::to_string(i), server.url("/events"));
        // Each stream has its own channel, 1000 to 1999, so the wait below can check them one by
        // one.
        args["onEvents"] = {{"channel", 1000 + i}};
        streams.push_back(core.start("send_request", args));
    }
    auto http = core.app.states().find<lk::http::HttpState>();
    // Held open once every stream has delivered its first event.
    for (int i = 0; i < count; ++i)
        core.shell.wait_for_channel(1000 + i, 1, 30000);
    // Includes the wait for the server's next tick, which can be up to about a second.
    double open_ms = ms_since(opened);
    long held = resident_kib();
    std::vector<double> busy;
    for (int i = 0; i < 50; ++i) {
        auto start = Clock::now();
        core.run("history_list");
        busy.push_back(ms_since(start));
    }
    auto start = Clock::now();
    // A large send while the streams are open. It goes to the same server process, so it also
    // waits for that one.
    core.run("send_request", send_args("small", server.url("/big")));
    double send_ms = ms_since(start);
    std::printf("%d event streams: open with a first event after %.0f ms, %zu in flight; resident %ld MiB before, "
                "%ld MiB held (%.1f KiB a stream)\n",
        count, open_ms, http->engine().in_flight(), before / 1024, held / 1024,
        static_cast<double>(held - before) / count);
    std::printf("history_list median: %.3f ms idle, %.3f ms with the streams open; a 40 MiB send meanwhile %.0f ms\n",
        median(idle), median(busy), send_ms);
    // From a cancel to the send's answer (the stream stopped, its connection closed).
    std::vector<double> cancels;
    // One at a time, so each figure covers a single cancel. The index gives both the execId and
    // the future that belongs to it.
    for (int i = 0; i < count; ++i) {
        auto cancelled = Clock::now();
        core.run("cancel_request", {{"execId", "stream-" + std::to_string(i)}});
        streams[i].wait();
        cancels.push_back(ms_since(cancelled));
    }
    std::printf("cancel to answer of a stream: median %.3f ms, slowest %.3f ms\n", median(cancels),
        *std::max_element(cancels.begin(), cancels.end()));
}

// Reads the resident size, resets the peak and only then sends, so earlier peaks do not count. A
// growth of 61,440 KiB prints as 60.0 MiB and 1.50 times the body.
void kept_body_peak(Core& core, const StreamServer& server, const std::string& path, const char* label)
{
    long before = resident_kib();
    reset_peak();
    auto result = core.call("send_request", send_args("big" + path, server.url(path)));
    long peak = peak_kib();
    std::printf("40 MiB kept body (%s): peak %.1f MiB above the resident %ld MiB before (%.2f times the body)%s\n",
        label, (peak - before) / 1024.0, before / 1024, (peak - before) * 1024.0 / big_body,
        result.ok() ? "" : ", send failed");
}

} // namespace

int main()
{
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Every stream holds a socket here and another in the server. The limit is raised before the
    // fork so that the child inherits it.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    StreamServer server; // forked before any thread starts
    // The process id keeps two runs apart. The variable naming this folder is set before the app
    // is set up, so the setup can see it.
    auto dir = std::filesystem::temp_directory_path() / ("larkspire-engine-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("LARKSPIRE_DATA_DIR", dir.c_str(), 1);
    {
        // The inner block ends the core's life before its folder is removed.
        Core core;
        if (lk::app::setup_app(core.app).is_error()) {
            std::fprintf(stderr, "setup failed\n");
            return 1;
        }
        // The body peaks come first; memory left over from 1,000 streams could otherwise blur the
        // starting size.
        kept_body_peak(core, server, "/big", "declared length");
        kept_body_peak(core, server, "/chunked", "chunked");
        https_with_a_large_bundle(core, dir);
        thousand_streams(core, server);
        // Waits for the runtime's threads while the app and the shell still exist.
        core.runtime.join();
    }
    std::error_code ignored;
    // The error code overload does not throw, so a failed cleanup leaves the exit status alone.
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
