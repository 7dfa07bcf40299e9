/*
 * Tests a load run split over several processes: the JSON lines they write, the job they are
 * handed, the sharing out of users, and whole runs against a local server. A run test launches the
 * crews, sends each a go line, and lets drive_load_run on a thread feed ticks and the end record
 * into a RelayRun. Crews are separate processes, so the tests rely on POSIX signals, and
 * crew_with_input needs the built test program at its usual path.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "http/test_servers.h"
#include "load/crew_job.h"
#include "load/crew_launcher.h"
#include "load/crew_lines.h"
#include "load/crew_process.h"
#include "load/crew_relay.h"
#include "load/plan_validation.h"
#include "testing/command_output.h"
#include "testing/temp_dir.h"

namespace lk::load {
namespace {

TEST(CrewLines, LinesAreWrittenAndReadBackByteForByte)
{
    const char* lines[] {
        R"("R")",
        R"({"S":{"r":0,"at":1.25,"a":{"s":200,"ms":35.5,"p":[1.0,2.0,0.0,30.0,2.5],"n":512}}})",
        R"({"S":{"r":1,"at":2.0,"a":{"s":500,"ms":12.0,"p":[0.0,0.0,0.0,11.5,0.5],"n":21,"x":{"k":"status","a":"500"},"e":{"headers":[["Content-Type","text/plain"]],"body":"Internal Server Error"}}}})",
        R"({"S":{"r":2,"at":3.5,"late":12.75,"f":["connect","Connection refused"]}})",
        R"({"T":{"users":10,"dropped":0,"cpu":0.5,"memory":41943040}})",
        R"({"E":{"reason":"done","message":null}})",
    };
    // Decoding and writing again must give the same bytes, which pins the key order, the “.0” on
    // whole floats and the leaving out of absent parts.
    for (const char* line : lines) {
        auto says = decode_crew_line(line);
        ASSERT_TRUE(says) << line;
        EXPECT_EQ(crew_line(*says), line);
    }
    // In order: nothing, a bare S, an unknown kind, two kinds at once, four phase times instead of
    // five, a status of 2^32 that does not fit 32 bits, a negative r, a null time, and an answer
    // without n.
    const char* dropped[] {"", R"("S")", R"({"X":{}})", R"({"T":{"users":1,"dropped":0,"cpu":1,"memory":1},"E":{}})",
        R"({"S":{"r":0,"at":1,"a":{"s":200,"ms":1,"p":[1,2,3,4],"n":0}}})",
        R"({"S":{"r":0,"at":1,"a":{"s":4294967296,"ms":1,"p":[1,2,3,4,5],"n":0}}})", R"({"S":{"r":-1,"at":1}})",
        R"({"S":{"r":0,"at":null}})", R"({"S":{"r":0,"at":1,"a":{"s":200,"ms":1,"p":[1,2,3,4,5]}}})"};
    for (const char* line : dropped)
        EXPECT_FALSE(decode_crew_line(line)) << line;
    // Reading is more lenient than writing: blanks, another key order and unknown keys are
    // accepted. A late of 0 and a null c vanish when the line is written again.
    auto spaced = decode_crew_line(R"( { "S" : { "at" : 2, "r" : 3, "late" : 0, "c" : null, "extra" : [1] } } )");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(crew_line(*spaced), R"({"S":{"r":3,"at":2.0}})");
    EXPECT_TRUE(decode_crew_line(R"({"R":null})"));
}

TEST(CrewJobs, TheJobReadsBackAndItsShareIsFair)
{
    auto plan = read_load_plan(Json::parse(R"({"id":"r","model":"users","points":[[0,10],[1000,10]],
        "requests":[{"name":"a","method":"GET","url":"http://127.0.0.1:1/","body":{"kind":"none"}}]})"));
    CrewJob job {plan.release_value(), {}, {"line"}, std::nullopt, {1, 2}, 76};
    std::string text = write_crew_job(job);
    EXPECT_NE(text.find(R"("data":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("trust":null,"shard":{"index":1,"count":2},"max_users":76})"), std::string::npos) << text;
    auto again = read_crew_job(text + "\n");
    ASSERT_TRUE(again.ok()) << again.error();
    // The two jobs are compared through their written text, so a field lost in reading shows up as
    // a difference.
    EXPECT_EQ(write_crew_job(again.value()), text);
    EXPECT_EQ(read_crew_job(text + " x").error().find("trailing characters"), 0u);
    EXPECT_NE(read_crew_job(R"({"plan":{}})").error().find("missing field"), std::string::npos);
    // The remainder goes to the first crews: 301 over three is 100 each with one left, hence 101,
    // 100, 100.
    EXPECT_EQ(
        (std::vector<std::uint64_t> {crew_user_cap(301, 0, 3), crew_user_cap(301, 1, 3), crew_user_cap(301, 2, 3)}),
        (std::vector<std::uint64_t> {101, 100, 100}));
    EXPECT_EQ(crew_user_cap(151, 0, 2), 76u);
    EXPECT_EQ(crew_user_cap(151, 1, 2), 75u);
    // One user over two crews would leave the second with none, but a share is at least 1.
    EXPECT_EQ(crew_user_cap(1, 1, 2), 1u);
    // The results fit one crew per started 150 users: 1000 / 150 is 6.67, so 7.
    EXPECT_EQ(crew_count(101), 1u);
    EXPECT_EQ(crew_count(151), 2u);
    EXPECT_EQ(crew_count(1000), 7u);
    EXPECT_EQ(read_go_line(" go +12 \r\n"), 12u);
    EXPECT_FALSE(read_go_line("go"));
    EXPECT_FALSE(read_go_line("go -1"));
    EXPECT_FALSE(read_go_line("go 1x"));
    // This is 2^64, one more than an unsigned 64-bit number holds; it is refused instead of
    // wrapping round to 0.
    EXPECT_FALSE(read_go_line("go 18446744073709551616"));
}

// The suite's own program as a crew, its input from a file; its output and exit code.
std::string crew_with_input(const std::string& input)
{
    testing::TempDir dir;
    auto path = dir.path() / "input";
    std::ofstream(path, std::ios::binary) << input;
    // Without the variable the path is relative, so the suite must then be run from the directory
    // that holds build.
    const char* binary = std::getenv("LARKSPIRE_BINARY_DIR");
    std::string program = std::string(binary ? binary : "build") + "/tests/load/load_tests";
    // The echo puts the exit code behind the crew's output, so one string carries both. The input
    // file lives until this function returns, after the command has ended.
    return testing::command_output(
        "LARKSPIRE_LOAD_CREW=1 '" + program + "' < '" + path.string() + "'; echo \"exit $?\"")
        .value_or("the crew did not run");
}

TEST(CrewProcess, AJobItCannotUseEndsWithOneLine)
{
    EXPECT_EQ(crew_with_input(""),
        "{\"E\":{\"reason\":\"failed\",\"message\":\"A crew of the load test got no job\"}}\nexit 1\n");
    std::string bad = crew_with_input("{\"plan\":{}}\n");
    EXPECT_EQ(bad.find(R"({"E":{"reason":"failed","message":"A crew of the load test cannot read its job: )"), 0u)
        << bad;
    EXPECT_TRUE(bad.ends_with("exit 1\n"));
    auto plan = read_load_plan(Json::parse(R"({"id":"r","model":"users","points":[[0,1],[1000,1]],
        "requests":[{"name":"a","method":"GET","url":"http://127.0.0.1:1/","body":{"kind":"none"}}]})"));
    CrewJob job {plan.release_value(), {}, {}, std::nullopt, {0, 1}, 1};
    // The input ends after the job with no go line. The crew still reports that it is ready, then
    // leaves with 0 and writes no end record.
    EXPECT_EQ(crew_with_input(write_crew_job(job) + "\n"), "\"R\"\nexit 0\n");
}

// Builds the plan for the relaying side: shard 0 of 1 with the whole peak, since it counts for all
// crews together. Validation comes first because it yields the schedule the shard plan is built
// from.
SharedShardPlan relay_plan(const LoadPlan& plan, std::uint64_t peak)
{
    auto schedule = validate_load_plan(plan);
    EXPECT_TRUE(schedule.ok()) << schedule.error();
    auto shard = build_shard_plan(plan, schedule.release_value(), std::make_shared<const network::Network>(), {},
        nullptr, std::nullopt, std::chrono::steady_clock::now(), ShardPlace {0, 1, peak});
    EXPECT_TRUE(shard.ok());
    return shard.release_value();
}

// Two points with the same number of users give a constant load from 0 to length_ms.
LoadPlan users_plan(const std::string& url, double users, double length_ms)
{
    return read_load_plan(
        Json::parse(R"({"id":"r","model":"users","points":[[0,)" + std::to_string(users) + "],[" +
            std::to_string(length_ms) + "," + std::to_string(users) +
            R"(]],"requests":[{"name":"a","method":"GET","url":")" + url + R"(","body":{"kind":"none"}}]})"))
        .release_value();
}

// Shared by the run's callbacks and the test. The fields change under lock, so read them with it
// held, or after the relay thread has been joined. The object must outlive that thread.
struct RelayRun {
    std::mutex lock;
    std::condition_variable changed;
    int ticks = 0;
    std::optional<EndRecord> end;
    std::uint64_t counted = 0;
};

// Launches the crews of `plan`, writes the go line and drives the run on a thread.
std::thread start_relay(const LoadPlan& plan, std::uint64_t peak, RelayRun& run, std::vector<pid_t>& pids)
{
    SharedShardPlan shard = relay_plan(plan, peak);
    network::Network network;
    std::vector<std::string> jar;
    std::optional<std::string> trust;
    auto crews = launch_crews(CrewLaunch {plan, network, jar, trust, crew_count(peak), peak, {}});
    EXPECT_TRUE(crews.ok()) << crews.error();
    // The process ids are noted now, because the crews are moved into the thread below.
    for (auto& crew : crews.value().crews)
        pids.push_back(crew->pid());
    // Replaces the start set in relay_plan, so the time spent launching processes does not count
    // as part of the run.
    shard->start = std::chrono::steady_clock::now();
    for (auto& crew : crews.value().crews)
        crew->write_input("go " + std::to_string(performance_counter_ns()) + "\n");
    RunSinks sinks {
        [&run](TickRecord tick) {
            std::lock_guard guard(run.lock);
            ++run.ticks;
            // Assigned, not added: total runs from the start of the run, so the last tick leaves
            // the final count.
            run.counted = tick.total.count;
            run.changed.notify_all();
        },
        [&run](EndRecord end) {
            std::lock_guard guard(run.lock);
            run.end = std::move(end);
            run.changed.notify_all();
        },
    };
    auto stats = std::make_unique<RunStats>(shard, std::nullopt, std::move(sinks));
    // The lambda is mutable because it moves the crews and the statistics out. Holding a
    // unique_ptr makes it move-only, which std::thread accepts.
    return std::thread([set = std::make_shared<CrewSet>(crews.release_value()), stats = std::move(stats),
                           shard]() mutable { drive_load_run(std::move(*set), std::move(stats), shard); });
}

TEST(CrewRun, TwoCrewsCarryTheUsersAndTheirLinesFeedTheStatistics)
{
    testing::RecordingServer server;
    LoadPlan plan = users_plan(server.base_url() + "/", 160, 1500);
    RelayRun run;
    std::vector<pid_t> pids;
    std::thread relay = start_relay(plan, 160, run, pids);
    EXPECT_EQ(pids.size(), 2u);
    relay.join();
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->reason, "done");
    EXPECT_GE(run.ticks, 1);
    auto sent = server.take().size();
    // More requests than users shows that users go on after their first answer. The next check
    // shows that each request the server saw was counted once.
    EXPECT_GT(sent, 160u);
    EXPECT_EQ(run.counted, sent);
    // Signal 0 sends nothing and only asks whether the process exists. One that ended but was not
    // waited for would still be found, so a failing call proves it was reaped.
    for (pid_t pid : pids)
        EXPECT_NE(::kill(pid, 0), 0) << "crew " << pid << " was not reaped";
}

TEST(CrewRun, ACrewKilledMidRunEndsTheRunAsFailed)
{
    testing::RecordingServer server;
    // Ten minutes, far longer than the test waits, so the run cannot finish by itself before the
    // kill.
    LoadPlan plan = users_plan(server.base_url() + "/", 200, 600000);
    RelayRun run;
    std::vector<pid_t> pids;
    std::thread relay = start_relay(plan, 200, run, pids);
    {
        // A first tick proves the run is under way. The block gives the lock back before the join,
        // as the callbacks need it to record the end.
        std::unique_lock guard(run.lock);
        ASSERT_TRUE(run.changed.wait_for(guard, std::chrono::seconds(20), [&] { return run.ticks >= 1; }));
    }
    ASSERT_EQ(::kill(pids.at(0), SIGKILL), 0);
    relay.join();
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->reason, "failed");
    EXPECT_EQ(run.end->message, "A part of the load test stopped unexpectedly");
    // Only the first crew was killed, yet the other must be gone too: a failed run takes its
    // remaining crews down.
    for (pid_t pid : pids)
        EXPECT_NE(::kill(pid, 0), 0) << "crew " << pid << " was not reaped";
}

} // namespace
} // namespace lk::load
