#pragma once

// The statistics accumulator of one request, one transaction or all requests, and its
// summary.

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "load/hdr_histogram.h"
#include "load/wire_sample.h"

namespace lk::load {

struct LatencyStats {
    HdrHistogram histogram;
    std::uint64_t count = 0;
    std::uint64_t errors = 0;
    std::uint64_t answers = 0;
    double sum = 0; // ms
    std::uint64_t max = 0; // µs
    std::uint64_t min = std::numeric_limits<std::uint64_t>::max(); // µs
    std::array<double, 5> phases {}; // ms
    std::uint64_t received = 0;
    std::map<std::uint32_t, std::uint64_t> statuses;
    std::uint64_t satisfied = 0;
    std::uint64_t tolerating = 0;
};

struct StatsSummary {
    std::optional<double> apdex;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> statuses;
    std::uint64_t count = 0;
    std::uint64_t errors = 0;
    std::uint64_t answers = 0;
    double mean = 0;
    double min = 0;
    double p50 = 0;
    double p90 = 0;
    double p95 = 0;
    double p99 = 0;
    double max = 0;
    std::uint64_t received = 0;
};

LatencyStats new_latency_stats();

// An answer's duration in whole microseconds: at least 1, halves away from zero,
// saturating.
std::uint64_t answer_micros(double ms);

// Counts one sample into `stats` (the error table is the caller's): a transport
// failure, or an answer with its time, phases, bytes, status, verdict and Apdex.
void count_sample(LatencyStats& stats, const WireSample& sample, std::optional<double> apdex_ms);

void merge_latency_stats(LatencyStats& target, const LatencyStats& source);
double quantile_ms(const LatencyStats& stats, double q);
StatsSummary summarize_stats(const LatencyStats& stats, bool with_apdex);

void append_summary_json(std::string& out, const StatsSummary& summary);
std::string summary_to_json(const StatsSummary& summary);
std::string summaries_to_json(const std::vector<StatsSummary>& summaries);
void append_statuses_json(std::string& out, const std::vector<std::pair<std::uint32_t, std::uint64_t>>& statuses);

} // namespace lk::load
