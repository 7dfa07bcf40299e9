#pragma once

// The statistics of one run on the application's side: the accumulators of the open
// seconds and of the whole run, the table of distinct failures, the closing of one
// second a second into a tick, and the end of the run with its stored form.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "load/latency_stats.h"
#include "load/shard_plan.h"
#include "load/wire_sample.h"

namespace lk::load {

struct SecondSummary {
    std::uint64_t count = 0;
    std::uint64_t errors = 0;
    double mean = 0;
    double p50 = 0;
    double p90 = 0;
    double p95 = 0;
    double p99 = 0;
    double max = 0;
    std::array<double, 5> phases {};
    std::uint64_t received = 0;
};

struct ErrorEntry {
    std::uint64_t request = 0;
    std::string kind;
    std::optional<std::uint32_t> status;
    std::optional<std::uint64_t> check;
    std::optional<std::string> actual;
    std::optional<std::string> reason;
    std::string message;
    std::uint64_t count = 0;
    double first = 0;
    std::optional<ErrorSample> sample;
    std::optional<ErrorSample> kept_sample;
    bool sample_sent = false;
};

struct Health {
    double cpu = 0;
    std::uint64_t memory = 0;
    double late = 0;
    std::uint64_t dropped = 0;
};

// Memory and CPU time of crews, added to the application's own.
struct CrewUsage {
    std::uint64_t memory = 0;
    std::chrono::nanoseconds cpu {0};
};

struct SecondRecord {
    std::vector<SecondSummary> requests;
    double span = 1;
    double target = 0;
    SecondSummary all;
    Health health;
    std::uint32_t second = 0;
    std::uint32_t users = 0;
};

struct TickRecord {
    StatsSummary total;
    std::vector<StatsSummary> totals;
    std::vector<ErrorEntry> errors; // a sample only in the one tick that first carries it
    SecondRecord second;
};

struct EndRecord {
    std::string reason;
    std::optional<std::string> message;
    double seconds = 0;
    std::optional<std::string> save_error;
};

struct RunRecord {
    std::string id;
    std::string collection_id;
    std::optional<std::string> folder_id;
    std::int64_t started_at = 0;
    std::int64_t finished_at = 0;
    Json meta;
    std::string result; // compact JSON text
    std::string points; // raw DEFLATE of the charts: one record a second
    std::string seconds; // raw DEFLATE of the statistics a window can be recounted from
};

struct RunSinks {
    std::function<void(TickRecord)> tick;
    std::function<void(EndRecord)> end;
    // Stores the finished run; the failure's text. Empty: the run is not stored.
    std::function<std::optional<std::string>(RunRecord)> store;
};

class RunStats {
public:
    RunStats(SharedShardPlan plan, std::optional<double> apdex_ms, RunSinks sinks);
    // Values replaced in every error sample the run keeps (the user's secrets).
    void set_secrets(std::vector<std::string> secrets);

    // Counts one outcome in the second it was recorded (or the oldest open one).
    void record_sample(WireSample sample);
    // Closes the current second into a tick.
    void stats_snapshot(double span, std::uint64_t users, double late, std::uint64_t dropped, CrewUsage usage);
    // Closes what is left, stores the run when it has a target, sends the end.
    void finish_run(std::uint64_t users, double late, std::uint64_t dropped, CrewUsage usage);

    std::uint32_t current_second() const { return m_current; }
    const ShardPlan& plan() const { return *m_plan; }
    std::pair<StatsSummary, std::vector<StatsSummary>> summarize_run_totals() const;
    const std::vector<ErrorEntry>& errors() const { return m_errors; }
    // The run's report: {end, total, totals, errors}.
    std::string report_json(const EndRecord& end) const;
    // The charts: one record a second, as the ticks carried them.
    std::string chart_document() const;
    // {requests, apdex, seconds}: each second's statistics per entry, to be added up again.
    std::string kept_document() const;

private:
    using ErrorKey = std::tuple<std::uint64_t, std::string, std::uint32_t, std::optional<std::uint64_t>>;
    struct ErrorKeyHash {
        std::size_t seed;
        std::size_t operator()(const ErrorKey& key) const;
    };

    void record_error(ErrorEntry entry, std::optional<ErrorSample> sample);
    std::vector<LatencyStats> new_entries() const;
    bool over_error_limit(const LatencyStats& all);
    Health health(double late, std::uint64_t dropped, CrewUsage usage);

    SharedShardPlan m_plan;
    std::optional<double> m_apdex_ms;
    RunSinks m_sinks;
    std::vector<std::string> m_secrets;
    std::size_t m_request_count;
    std::size_t m_entry_count;
    std::vector<LatencyStats> m_entry_totals;
    LatencyStats m_total;
    std::map<std::uint32_t, std::vector<LatencyStats>> m_open;
    std::uint32_t m_current = 0;
    std::vector<ErrorEntry> m_errors;
    std::unordered_map<ErrorKey, std::size_t, ErrorKeyHash> m_error_index;
    std::vector<std::string> m_points; // one JSON array of point objects per closed second
    std::vector<SecondRecord> m_seconds;
    std::deque<std::pair<std::uint64_t, std::uint64_t>> m_error_window;
    double m_processors = 1;
    std::chrono::nanoseconds m_last_cpu {0};
    std::chrono::steady_clock::time_point m_last_instant;
};

// JSON forms, in the load messages' number form.
void append_second_summary_json(std::string& out, const SecondSummary& summary);
void append_error_entry_json(std::string& out, const ErrorEntry& entry, const std::optional<ErrorSample>& sample);
// The page's progress messages.
std::string tick_json(const TickRecord& tick);
std::string end_json(const EndRecord& end);
// Raw DEFLATE at level 1; empty when the stream cannot be finished.
std::string raw_deflate(std::string_view text);
// The schedule's value at the end of second `second` after a window of `span` seconds.
double tick_target(const std::vector<LoadPoint>& points, std::uint32_t second, double span);

} // namespace lk::load
