/*
 * Feeds made-up samples into LatencyStats through count_sample and compares the summary, partly as
 * exact JSON text. Durations arrive in milliseconds and are kept in whole microseconds: the
 * histogram serves the quantiles, while the shortest and longest are held apart from it. The
 * bucket arithmetic is checked against a second histogram run by node, so that test needs node and
 * the npm packages of tests/.
 */
#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "load/latency_stats.h"
#include "load/load_numbers.h"
#include "testing/command_output.h"

namespace lk::load {
namespace {

WireSample answer(double ms, std::uint32_t status = 200, std::array<double, 5> phases = {}, std::uint64_t bytes = 0)
{
    WireSample sample;
    sample.a = WireAnswer {.s = status, .ms = ms, .p = phases, .n = bytes};
    return sample;
}

// Still an answer: it counts as an error, but its duration and status are counted too.
WireSample failed_answer(double ms)
{
    WireSample sample = answer(ms);
    sample.a->x = WireFailure {.k = "status"};
    return sample;
}

// No answer at all: it adds to the count and the errors, but has no duration or status.
WireSample transport_failure()
{
    WireSample sample;
    sample.f = WireTransportFailure {"connect", "Connection refused"};
    return sample;
}

TEST(LatencyStats, TheWorkedExampleSummaryIsWrittenExactly)
{
    LatencyStats stats = new_latency_stats();
    count_sample(stats, answer(28.0, 200, {1, 2, 0, 25, 2.5}, 512), 30.0);
    count_sample(stats, answer(30.0, 200, {1, 2, 0, 25, 2.5}, 512), 30.0);
    count_sample(stats, answer(33.5, 200, {1, 2, 0, 25, 2.5}, 512), 30.0);
    // The mean is (28 + 30 + 33.5) / 3 = 30.5. Quantiles give the middle of a bucket: 30000 µs
    // lies in 29952 to 30079, hence 30.016, and 33500 in 33280 to 33535, hence 33.408, below the
    // exact maximum. Against the limit of 30, two answers satisfy and one is tolerated: (2 + 0.5)
    // / 3 = 0.8333.
    EXPECT_EQ(summary_to_json(summarize_stats(stats, true)),
        R"({"count":3,"errors":0,"answers":3,"mean":30.5,"min":28.0,"p50":30.016,"p90":33.408,"p95":33.408,)"
        R"("p99":33.408,"max":33.5,"statuses":[[200,3]],"received":1536,"apdex":0.8333333333333334})");
    EXPECT_EQ(stats.phases, (std::array<double, 5> {3, 6, 0, 75, 7.5}));
}

TEST(LatencyStats, ApdexCountsSatisfiedAndToleratingAnswersOverEverySample)
{
    LatencyStats stats = new_latency_stats();
    // With a limit of 100, 100 itself satisfies, 250 and 400 are tolerated up to four times the
    // limit, and 401 is neither. The failed answer of 50 ms earns nothing despite its speed, but
    // both failures still count in the divisor of 6.
    for (double ms : {100.0, 250.0, 400.0, 401.0})
        count_sample(stats, answer(ms), 100.0);
    count_sample(stats, failed_answer(50), 100.0);
    count_sample(stats, transport_failure(), 100.0);
    EXPECT_EQ(stats.satisfied, 1u);
    EXPECT_EQ(stats.tolerating, 2u);
    auto summary = summarize_stats(stats, true);
    EXPECT_EQ(summary.count, 6u);
    EXPECT_EQ(summary.errors, 2u);
    EXPECT_EQ(summary.answers, 5u);
    EXPECT_DOUBLE_EQ(*summary.apdex, (1 + 2 * 0.5) / 6);
}

TEST(LatencyStats, DurationsAreClampedInTheHistogramButNotInTheLongest)
{
    LatencyStats stats = new_latency_stats();
    // 0.4 µs would round to 0; the smallest duration kept is 1 µs.
    count_sample(stats, answer(0.0004), std::nullopt);
    EXPECT_EQ(stats.min, 1u);
    count_sample(stats, answer(7'200'000), std::nullopt);
    EXPECT_EQ(stats.max, 7'200'000'000u);
    // Two hours are recorded in the histogram as its top value, one hour or 3,600,000,000 µs,
    // while max keeps the true figure.
    EXPECT_EQ(stats.histogram.value_at_rank(2), HdrHistogram::highest_equivalent(3'600'000'000));
    EXPECT_LE(quantile_ms(stats, 1.0), 3'600'000 * 1.01);
}

TEST(LatencyStats, OneValueGivesEveryQuantileAndOnlyFailuresGiveZeroTimes)
{
    LatencyStats single = new_latency_stats();
    count_sample(single, answer(1.0), std::nullopt);
    auto summary = summarize_stats(single, false);
    // The bucket of 1000 µs runs to 1003 and its middle would print as 1.002, yet a lone value
    // must come out as itself.
    EXPECT_EQ(summary_to_json(summary),
        R"({"count":1,"errors":0,"answers":1,"mean":1.0,"min":1.0,"p50":1.0,"p90":1.0,"p95":1.0,"p99":1.0,)"
        R"("max":1.0,"statuses":[[200,1]],"received":0})");

    LatencyStats failures = new_latency_stats();
    count_sample(failures, transport_failure(), std::nullopt);
    count_sample(failures, transport_failure(), std::nullopt);
    EXPECT_EQ(summary_to_json(summarize_stats(failures, true)),
        R"({"count":2,"errors":2,"answers":0,"mean":0.0,"min":0.0,"p50":0.0,"p90":0.0,"p95":0.0,"p99":0.0,)"
        R"("max":0.0,"statuses":[],"received":0,"apdex":0.0})");
}

TEST(LatencyStats, StatusZeroIsNotCountedAndMergingAddsEverything)
{
    LatencyStats first = new_latency_stats();
    count_sample(first, answer(10, 0), std::nullopt);
    EXPECT_TRUE(first.statuses.empty());
    LatencyStats second = new_latency_stats();
    count_sample(second, answer(5, 404), std::nullopt);
    count_sample(second, answer(50, 200), std::nullopt);
    LatencyStats empty = new_latency_stats();
    // Merging empty statistics must not disturb the minimum, although nothing was ever measured
    // there.
    merge_latency_stats(first, empty);
    EXPECT_EQ(first.min, 10'000u);
    merge_latency_stats(first, second);
    EXPECT_EQ(first.count, 3u);
    EXPECT_EQ(first.min, 5'000u);
    EXPECT_EQ(first.max, 50'000u);
    EXPECT_EQ(first.histogram.total_count(), 3u);
    EXPECT_EQ(first.statuses, (std::map<std::uint32_t, std::uint64_t> {{200, 1}, {404, 1}}));
}

// The bucket functions and percentiles agree with the peer histogram.
TEST(HdrHistogram, BucketsAndPercentilesAgreeWithThePeer)
{
    // Many of these sit on either side of a power of two, where the bucket width doubles; the last
    // is the histogram's upper limit.
    std::vector<std::uint64_t> values {1, 2, 127, 128, 200, 255, 256, 257, 511, 512, 1000, 1023, 1024, 30000, 33500,
        65535, 65536, 999'999, 12'345'678, 2'147'483'648ull, 3'599'999'999ull, 3'600'000'000ull};
    // The fixed seed gives the same values on each run, so a failure can be repeated. The
    // remainder plus 1 keeps them between 1 and the limit.
    std::mt19937_64 random(7);
    for (int i = 0; i < 60; ++i)
        values.push_back(1 + random() % 3'600'000'000ull);
    std::string command = "node tests/load/hdr_peer.mjs";
    for (auto value : values)
        command += " " + std::to_string(value);
    auto output = testing::command_output(command);
    ASSERT_TRUE(output.has_value()) << "the peer is missing: npm ci in tests/";
    auto peer = nlohmann::json::parse(*output);
    EXPECT_EQ(peer["length"], HdrHistogram::counts_length());
    HdrHistogram histogram;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto value = values[i];
        const auto& bucket = peer["buckets"][i];
        EXPECT_EQ(bucket[0], HdrHistogram::lowest_equivalent(value)) << value;
        EXPECT_EQ(bucket[1], HdrHistogram::highest_equivalent(value)) << value;
        EXPECT_EQ(bucket[2], HdrHistogram::median_equivalent(value)) << value;
        EXPECT_EQ(bucket[3], HdrHistogram::equivalent_range(value)) << value;
        histogram.record(value);
    }
    std::size_t index = 0;
    for (double percentile : {50.0, 90.0, 95.0, 99.0, 100.0}) {
        // Ranks count from 1 and round up: with 82 values, 95 percent is 77.9, so the 78th
        // smallest.
        auto rank = static_cast<std::uint64_t>(std::ceil(percentile / 100 * static_cast<double>(values.size())));
        EXPECT_EQ(peer["percentiles"][index++], histogram.value_at_rank(rank)) << percentile;
    }
}

TEST(LoadNumbers, FloatsFollowTheLineNotation)
{
    // Whole numbers keep a “.0”, and exponents begin at 1e16 upwards and below 0.00001 downwards.
    // Infinity and NaN become null, since JSON has no number for them.
    const std::pair<double, const char*> cases[] {
        {3.0, "3.0"},
        {0.25, "0.25"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {2.5e-7, "2.5e-7"},
        {123456.789, "123456.789"},
        {100.0, "100.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-12.5, "-12.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(load_float_text(value), text);
}

} // namespace
} // namespace lk::load
