/*
 * Feeds hand-made samples to `RunStats` and checks what comes out: ticks, error entries, stop
 * decisions and stored documents. Samples collect in an open second until `stats_snapshot` closes
 * it and passes a `TickRecord` to the tick sink, so the tests control time by the order of these
 * calls and need no clock. The last test connects the same statistics to a real runner and server
 * and follows the data to the stored record.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "http/test_servers.h"
#include "load/in_process_output.h"
#include "load/plan_validation.h"
#include "load/run_stats.h"
#include "testing/command_output.h"
#include "testing/temp_dir.h"

namespace lk::load {
namespace {

// Takes the path of a real start: read, validate, build. It returns a value, so it can only use
// EXPECT checks, which report a failure but do not leave the function.
SharedShardPlan shard_of(const std::string& json)
{
    auto plan = read_load_plan(Json::parse(json));
    EXPECT_TRUE(plan.ok()) << plan.error();
    auto schedule = validate_load_plan(plan.value());
    EXPECT_TRUE(schedule.ok()) << schedule.error();
    auto shard = build_shard_plan(plan.value(), schedule.release_value(), std::make_shared<const network::Network>(),
        {}, nullptr, std::nullopt, std::chrono::steady_clock::now(), ShardPlace {0, 1, 10});
    EXPECT_TRUE(shard.ok()) << shard.error();
    return shard.release_value();
}

// The plan has one request and no groups, so 0 is the only `r` that belongs to it.
std::string plan_json(const std::string& extra = "")
{
    return R"({"id":"run-7","model":"users","points":[[0,10],[60000,10]],"target":{"collectionId":"c1"},)"
           R"("meta":{"name":"n"},"requests":[{"name":"a","method":"GET","url":"http://127.0.0.1:1/","body":{"kind":"none"}}]})" +
        extra;
}

// Inserts right after the opening brace and adds the comma itself, so `members` must be neither
// empty nor end in a comma: `{"id":...` becomes `{"stopOnErrors":0.1,"id":...`.
std::string with_members(std::string json, const std::string& members)
{
    json.insert(1, members + ",");
    return json;
}

// `at` is in seconds from the start of the run and `ms` is the duration. The phases and the 512
// bytes are fixed, so sums are easy to foresee: three answers make 1536 bytes and phases of 3, 6,
// 0, 75 and 7.5.
WireSample answer(std::uint64_t r, double at, double ms, std::uint32_t status = 200)
{
    WireSample sample;
    sample.r = r;
    sample.at = at;
    sample.a = WireAnswer {.s = status, .ms = ms, .p = {1, 2, 0, 25, 2.5}, .n = 512};
    return sample;
}

// An answer did arrive, so a failed check sits inside `a`, in `x`, whereas a transfer without an
// answer sets `f` instead. The sample of headers and body is optional, as not every failure brings
// one.
WireSample failed(std::uint64_t r, double at, std::uint32_t status, bool with_sample)
{
    WireSample sample = answer(r, at, 5, status);
    sample.a->x.emplace().k = "status";
    sample.a->x->a = std::to_string(status);
    if (with_sample)
        sample.a->e = ErrorSample {{{"Content-Type", "text/plain"}}, "Internal Server Error"};
    return sample;
}

TEST(RunStats, ASecondClosesIntoItsSummaryAndItsPoints)
{
    std::vector<TickRecord> ticks;
    RunStats stats(
        shard_of(plan_json()), std::nullopt, RunSinks {[&](TickRecord t) { ticks.push_back(std::move(t)); }});
    // The sum and the mean are exact: 28 + 30 + 33.5 = 91.5, divided by 3 gives 30.5. Percentiles
    // come from counts of rounded times: 30 ms is kept as 30079 microseconds and reported as
    // 30.016.
    for (double ms : {28.0, 30.0, 33.5})
        stats.record_sample(answer(0, 0.5, ms));
    stats.record_sample(answer(1, 0.5, 1)); // outside the plan
    // Closing the second calls the tick sink before this returns, so `ticks` can be read right
    // away.
    stats.stats_snapshot(1, 10, 0, 0, {});
    ASSERT_EQ(ticks.size(), 1u);
    std::string json = tick_json(ticks[0]);
    EXPECT_EQ(
        json.find(R"({"kind":"tick","second":1,"span":1.0,"users":10,"target":10.0,)"
                  R"("all":{"count":3,"errors":0,"mean":30.5,"p50":30.016,"p90":33.408,"p95":33.408,"p99":33.408,)"
                  R"("max":33.5,"phases":[1.0,2.0,0.0,25.0,2.5],"received":1536},"requests":[{"count":3,)"),
        0u)
        << json;
    EXPECT_NE(json.find(R"("errors":[],"health":{"cpu":)"), std::string::npos) << json;
    // The kept document holds sums and counts instead of means and percentiles, because only those
    // can be added up over several seconds.
    EXPECT_EQ(stats.kept_document(),
        R"({"requests":1,"apdex":false,"seconds":[[{"c":3,"e":0,"a":3,"s":91.5,"x":33.5,"n":28.0,)"
        R"("p":[3.0,6.0,0.0,75.0,7.5],"r":1536,"st":[[200,3]],"sa":0,"to":0,"t":[[28031,1],[30079,1],[33535,1]]}]]})");
    // A late sample counts in the oldest open second; an empty second still ticks.
    stats.record_sample(answer(0, 0.2, 10));
    stats.stats_snapshot(1, 10, 0, 0, {});
    // The sample's time of 0.2 lies in the second that is already closed, and that one has been
    // sent. It is counted in the next tick so that it is not lost: the total is 3 + 1 = 4.
    EXPECT_EQ(ticks[1].second.all.count, 1u);
    stats.stats_snapshot(1, 10, 0, 0, {});
    EXPECT_EQ(ticks[2].second.all.count, 0u);
    EXPECT_EQ(ticks[2].total.count, 4u);
}

// Failures alike in request, kind and status share one entry, which counts them and keeps the
// earliest time. The samples hold 62 different failures: status 500, one refused connection and 60
// statuses from 400 to 459. The list stops at 50.
TEST(RunStats, FailuresAreListedOnceWithTheirFirstSampleInOneTick)
{
    std::vector<TickRecord> ticks;
    RunStats stats(
        shard_of(plan_json()), std::nullopt, RunSinks {[&](TickRecord t) { ticks.push_back(std::move(t)); }});
    stats.record_sample(failed(0, 2.0, 500, true));
    for (int i = 0; i < 999; ++i)
        stats.record_sample(failed(0, 2.5, 500, true));
    WireSample refused;
    refused.at = 3.5;
    refused.f = WireTransportFailure {"connect", "Connection refused"};
    stats.record_sample(refused);
    for (std::uint32_t status = 400; status < 460; ++status)
        stats.record_sample(failed(0, 3, status, false));
    stats.stats_snapshot(1, 1, 0, 0, {});
    stats.record_sample(failed(0, 4, 500, true));
    stats.stats_snapshot(1, 1, 0, 0, {});
    ASSERT_EQ(stats.errors().size(), 50u);
    std::string first;
    append_error_entry_json(first, ticks[0].errors[0], ticks[0].errors[0].sample);
    EXPECT_EQ(first,
        R"({"request":0,"kind":"status","status":500,"actual":"500","message":"","count":1000,"first":2.0,)"
        R"("sample":{"headers":[["Content-Type","text/plain"]],"body":"Internal Server Error"}})");
    std::string refused_entry;
    append_error_entry_json(refused_entry, ticks[0].errors[1], ticks[0].errors[1].sample);
    EXPECT_EQ(refused_entry, R"({"request":0,"kind":"connect","message":"Connection refused","count":1,"first":3.5})");
    // The sample went out with the first tick and is not sent again, while the count goes on from
    // 1000 to 1001. The report at the end still has the sample, so it must be kept after it was
    // sent.
    EXPECT_FALSE(ticks[1].errors[0].sample);
    EXPECT_EQ(ticks[1].errors[0].count, 1001u);
    EXPECT_NE(
        stats.report_json({"done", std::nullopt, 2}).find(R"("count":1001,"first":2.0,"sample":{)"), std::string::npos);
}

// After two seconds there are 3 errors in 19 samples, about 16 %, which is over the limit of 10 %,
// but the run goes on. The third second brings the window to 20 samples, and 3 of 20, or 15 %,
// stops it. The share is thus taken over the seconds together, as the third one alone has no
// error.
TEST(RunStats, TheShareOfErrorsOverFiveSecondsStopsTheRun)
{
    SharedShardPlan plan = shard_of(with_members(plan_json(), R"("stopOnErrors":0.1)"));
    // All sinks are left empty, so closing a second must work without a receiver.
    RunStats stats(plan, std::nullopt, {});
    // Samples are placed in the middle of the second that is open now, so each call fills and
    // closes exactly one second.
    auto second = [&](int samples, int errors) {
        double at = stats.current_second() + 0.5;
        for (int i = 0; i < samples; ++i)
            stats.record_sample(i < errors ? failed(0, at, 500, false) : answer(0, at, 1));
        stats.stats_snapshot(1, 1, 0, 0, {});
    };
    second(10, 2);
    second(9, 1);
    EXPECT_FALSE(plan->control.stopping());
    second(1, 0);
    EXPECT_TRUE(plan->control.stopping());
    EXPECT_TRUE(plan->control.cancelled());
    EXPECT_EQ(plan->control.outcome()->first, "errors");
}

// The second argument is the tick's second: at 30 the curve from 0 to 100 over 60 s has reached
// 50. Past the last point the target is 0, not the last level.
TEST(RunStats, TheTargetIsTheScheduleAtTheEndOfTheWindow)
{
    std::vector<LoadPoint> points {{0, 0}, {60000, 100}};
    EXPECT_DOUBLE_EQ(tick_target(points, 30, 1), 50);
    EXPECT_DOUBLE_EQ(tick_target(points, 60, 1), 100);
    EXPECT_DOUBLE_EQ(tick_target(points, 61, 1), 0);
}

// The stored blobs read back with Python's raw inflate.
std::string python_inflate(const std::string& blob)
{
    testing::TempDir dir;
    auto path = dir.path() / "blob";
    std::ofstream(path, std::ios::binary) << blob;
    // The window bits of -15 tell zlib to expect a raw deflate stream without header or checksum.
    // If Python cannot be run or fails, the text returned instead is not JSON, so the test fails
    // where it is parsed.
    auto out = testing::command_output(
        "python3 -c \"import sys,zlib;sys.stdout.write(zlib.decompress(open(sys.argv[1],'rb')"
        ".read(),-15).decode())\" '" +
        path.string() + "'");
    return out.value_or("python3 could not read it");
}

TEST(RunStats, AnInProcessRunTicksStoresAndEnds)
{
    testing::RecordingServer server;
    // A run of 1.3 s covers one full second and a part of the next, so at least two seconds must
    // be stored.
    SharedShardPlan plan = shard_of(R"({"id":"run-9","model":"users","points":[[0,2],[1300,2]],"apdexMs":100,)"
                                    R"("target":{"collectionId":"c1","folderId":"f1"},"meta":{"name":"n"},)"
                                    R"("requests":[{"name":"a","method":"GET","url":")" +
        server.base_url() + R"(/","body":{"kind":"none"}}]})");
    std::vector<std::string> messages;
    std::optional<RunRecord> stored;
    // The sinks write into locals by reference, so `messages` and `stored` have to outlive the
    // runner.
    RunSinks sinks {
        [&](TickRecord tick) { messages.push_back(tick_json(tick)); },
        [&](EndRecord end) { messages.push_back(end_json(end)); },
        [&](RunRecord record) -> std::optional<std::string> {
            stored = std::move(record);
            // A text returned from the store sink means that saving failed. It reaches the end
            // message as `saveError`, so the record has to be stored before the end is announced.
            return "disk full";
        },
    };
    // Ownership goes down a chain: the output takes the statistics and the runner takes the
    // output. Afterwards the test sees the run only through its sinks and the plan.
    auto stats = std::make_unique<RunStats>(plan, 100.0, std::move(sinks));
    auto output = std::make_unique<InProcessOutput>(std::move(stats));
    ShardRunner runner = new_shard_runner(plan, std::move(output));
    run_shard(runner);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].find(R"({"kind":"tick","second":1,"span":1.0,"users":2,"target":2.0,)"), 0u) << messages[0];
    auto end = Json::parse(messages.back());
    EXPECT_EQ(end["kind"], "end");
    EXPECT_EQ(end["reason"], "done");
    EXPECT_GE(end["seconds"].get<double>(), 1.3);
    EXPECT_EQ(end["saveError"], "disk full");
    EXPECT_TRUE(plan->finished);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, "run-9");
    EXPECT_EQ(stored->collection_id, "c1");
    EXPECT_EQ(stored->folder_id, "f1");
    EXPECT_EQ(stored->meta, Json::parse(R"({"name":"n"})"));
    EXPECT_EQ(stored->result.find(R"({"end":{"reason":"done","seconds":)"), 0u) << stored->result;
    EXPECT_NE(stored->result.find(R"("apdex":)"), std::string::npos);
    // The record has two compressed parts: `points` holds the list of seconds as the ticks
    // described them, and `seconds` holds the kept counts from which a window can be counted
    // again. Both must cover the same number of seconds.
    std::string seconds = python_inflate(stored->points);
    auto seconds_doc = Json::parse(seconds);
    ASSERT_GE(seconds_doc.size(), 2u) << seconds;
    EXPECT_EQ(seconds_doc[0]["second"], 1);
    EXPECT_EQ(seconds_doc[0]["span"], 1.0);
    auto points_doc = Json::parse(python_inflate(stored->seconds));
    EXPECT_EQ(points_doc["requests"], 1);
    EXPECT_EQ(points_doc["apdex"], true);
    EXPECT_EQ(points_doc["seconds"].size(), seconds_doc.size());
    // Adding up the counts of the only request over the kept seconds must give the number of
    // requests the server received.
    std::uint64_t counted = 0;
    for (const auto& second : points_doc["seconds"])
        counted += second[0]["c"].get<std::uint64_t>();
    EXPECT_EQ(counted, server.take().size());
    EXPECT_GT(counted, 0u);
}

} // namespace
} // namespace lk::load
