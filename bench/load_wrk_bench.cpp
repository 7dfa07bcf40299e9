// The "users" model of a load test beside wrk (and hey), both at 64 connections for 10 s against
// the same static file served by nginx on 127.0.0.1; the target on cores 0-3, the
// generators on cores 4-7. Prints requests per second, p50 and p99 of both and the ratios.
#include <cstdio>
#include <fstream>
#include <regex>
#include <sched.h>
#include <thread>

#include "load/load_plan.h"
#include "load/plan_validation.h"
#include "load/run_stats.h"
#include "load/in_process_output.h"
#include "load/shard_runner.h"
#include "testing/command_output.h"
#include "testing/temp_dir.h"

namespace {

// Serves one 612-byte file from nginx and loads it with wrk, hey and the in-process load runner in
// turn. The three run functions take the same URL and return the same Figures, with latencies in
// milliseconds, so main can print them side by side. For the two external tools the figures are
// searched out of their text output; the third builds a plan, runs it in this process and reads
// the totals. Both constants feed all three, which keeps the loads alike.
constexpr int connections = 64;
constexpr int seconds = 10;

// A figure stays at zero when its line is not found in a tool's output, so main checks wrk's rate
// before dividing by it.
struct Figures {
    double requests_per_second = 0;
    double p50_ms = 0;
    double p99_ms = 0;
};

// stod stops at the unit and the suffix then picks the scale: "850.00us" gives 0.85, "1.20ms"
// gives 1.2, and "1.50s" falls through to 1500. The plain "s" has to come last, because the other
// two suffixes end in it as well.
double wrk_ms(const std::string& text)
{
    double value = std::stod(text);
    if (text.ends_with("us"))
        return value / 1000;
    if (text.ends_with("ms"))
        return value;
    return value * 1000;
}

Figures run_wrk(const std::string& url)
{
    auto output = lk::testing::command_output("taskset -c 4-7 wrk -t4 -c" + std::to_string(connections) + " -d" +
        std::to_string(seconds) + "s --latency '" + url + "'")
                      .value_or("");
    Figures figures;
    std::smatch match;
    if (std::regex_search(output, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        figures.requests_per_second = std::stod(match[1]);
    // The capture keeps the unit, which wrk_ms needs.
    if (std::regex_search(output, match, std::regex(R"(50%\s+(\S+))")))
        figures.p50_ms = wrk_ms(match[1]);
    if (std::regex_search(output, match, std::regex(R"(99%\s+(\S+))")))
        figures.p99_ms = wrk_ms(match[1]);
    return figures;
}

Figures run_hey(const std::string& url)
{
    auto output = lk::testing::command_output(
        "taskset -c 4-7 hey -c " + std::to_string(connections) + " -z " + std::to_string(seconds) + "s '" + url + "'")
                      .value_or("");
    Figures figures;
    std::smatch match;
    if (std::regex_search(output, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        figures.requests_per_second = std::stod(match[1]);
    // These latencies are printed in seconds, so 0.0012 becomes 1.2 ms.
    if (std::regex_search(output, match, std::regex(R"(50% in ([0-9.]+) secs)")))
        figures.p50_ms = std::stod(match[1]) * 1000;
    if (std::regex_search(output, match, std::regex(R"(99% in ([0-9.]+) secs)")))
        figures.p99_ms = std::stod(match[1]) * 1000;
    return figures;
}

Figures run_larkspire(const std::string& url)
{
    // Pins the calling thread to the cores that taskset gives the other two generators. Threads
    // started from here on inherit the mask; the nginx thread already exists and is not affected.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (int core = 4; core < 8; ++core)
        CPU_SET(core, &cores);
    sched_setaffinity(0, sizeof cores, &cores);
    // The points pair a time in milliseconds with a number of users: 10 seconds and 64 connections
    // give [[0,64],[10000,64]], a level load from start to end.
    std::string length = std::to_string(seconds * 1000);
    auto plan = lk::load::read_load_plan(lk::Json::parse(R"({"id":"bench","model":"users","points":[[0,)" +
        std::to_string(connections) + "],[" + length + "," + std::to_string(connections) +
        R"(]],"requests":[{"name":"index","method":"GET","url":")" + url + R"(","body":{"kind":"none"}}]})"));
    auto schedule = lk::load::validate_load_plan(plan.value());
    auto shard = lk::load::build_shard_plan(plan.value(), schedule.release_value(),
        std::make_shared<const lk::network::Network>(), {}, nullptr, std::nullopt, std::chrono::steady_clock::now(),
        lk::load::ShardPlace {0, 1, connections});
    double elapsed = 0;
    lk::load::RunSinks sinks;
    // The rate is divided by the duration in the end record, not by the planned one; if no record
    // arrives, elapsed stays 0 and so does the rate.
    sinks.end = [&](lk::load::EndRecord end) { elapsed = end.seconds; };
    auto stats = std::make_unique<lk::load::RunStats>(shard.value(), std::nullopt, std::move(sinks));
    // Taken before the move below empties stats, and valid only while runner is alive, as it still
    // is when the totals are read.
    lk::load::RunStats* kept = stats.get(); // owned by the runner's output
    auto runner = lk::load::new_shard_runner(
        shard.value(), std::make_unique<lk::load::InProcessOutput>(std::move(stats)));
    lk::load::run_shard(runner);
    lk::load::StatsSummary total = kept->summarize_run_totals().first;
    Figures figures;
    figures.requests_per_second = elapsed > 0 ? static_cast<double>(total.count) / elapsed : 0;
    figures.p50_ms = total.p50;
    figures.p99_ms = total.p99;
    return figures;
}

} // namespace

int main()
{
    lk::testing::TempDir dir;
    auto root = dir.path();
    std::ofstream(root / "index.html") << std::string(612, 'x');
    // With "daemon off" nginx stays in the foreground, so the command in the thread below lasts as
    // long as the server does. The pid file tells main which process to kill.
    std::ofstream(root / "nginx.conf") << "daemon off; worker_processes 4; pid " << (root / "nginx.pid").string()
                                       << "; error_log " << (root / "error.log").string()
                                       << "; events { worker_connections 1024; }\n"
                                       << "http { access_log off; server { listen 127.0.0.1:18089; root "
                                       << root.string() << "; } }\n";
    std::thread nginx([&] {
        lk::testing::command_output(
            "taskset -c 0-3 nginx -c '" + (root / "nginx.conf").string() + "' -p '" + root.string() + "'");
    });
    std::string url = "http://127.0.0.1:18089/index.html";
    // Waits for nginx to answer, with up to 100 tries 50 ms apart: about 5 seconds plus the time
    // curl takes.
    for (int i = 0; i < 100 && !lk::testing::command_output("curl -sf -o /dev/null " + url); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Figures wrk = run_wrk(url);
    Figures hey = run_hey(url);
    Figures larkspire = run_larkspire(url);
    // The kill has to precede the join, because the thread returns only once nginx has exited.
    lk::testing::command_output("kill $(cat '" + (root / "nginx.pid").string() + "')");
    nginx.join();
    std::printf(
        "wrk:       %.0f requests/s, p50 %.3f ms, p99 %.3f ms\n", wrk.requests_per_second, wrk.p50_ms, wrk.p99_ms);
    std::printf(
        "hey:       %.0f requests/s, p50 %.3f ms, p99 %.3f ms\n", hey.requests_per_second, hey.p50_ms, hey.p99_ms);
    std::printf("larkspire: %.0f requests/s, p50 %.3f ms, p99 %.3f ms\n", larkspire.requests_per_second,
        larkspire.p50_ms, larkspire.p99_ms);
    if (wrk.requests_per_second > 0)
        std::printf("ratio:     %.2f of wrk's requests/s\n", larkspire.requests_per_second / wrk.requests_per_second);
    return 0;
}
