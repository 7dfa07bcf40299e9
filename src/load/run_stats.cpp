/*
 * Turns the samples of a run into a record for each second, running totals, a list of errors and
 * the final documents. Samples land in the open bucket of their second; a snapshot closes the
 * current bucket, merges it into the totals, judges the error limit and hands a tick to its sink.
 * The finish closes what is left, stores the run and reports the end. Buckets and totals share one
 * index: requests first, then groups. No lock is taken here, so calls on one object must not
 * overlap.
 */
#include "load/run_stats.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>

#include <zlib.h>

#include "load/crew_lines.h"
#include "load/load_json_object.h"
#include "load/load_numbers.h"
#include "load/process_usage.h"
#include "load/secret_redaction.h"
#include "support/clock.h"

namespace lk::load {

namespace {

using Clock = std::chrono::steady_clock;

// The limits are on distinct errors kept, on snapshots in the error window, and on samples that
// window needs before it can stop a run.
constexpr std::size_t max_error_entries = 50;
constexpr std::size_t error_window_seconds = 5;
constexpr std::uint64_t least_judged = 20;

SecondSummary second_summary(const LatencyStats& stats)
{
    SecondSummary summary;
    summary.count = stats.count;
    summary.errors = stats.errors;
    summary.received = stats.received;
    // Without answers there is no latency to describe, and the divisions below would be by zero;
    // the counts above still hold.
    if (stats.answers == 0)
        return summary;
    auto answers = static_cast<double>(stats.answers);
    summary.mean = stats.sum / answers;
    summary.p50 = quantile_ms(stats, 0.5);
    summary.p90 = quantile_ms(stats, 0.9);
    summary.p95 = quantile_ms(stats, 0.95);
    summary.p99 = quantile_ms(stats, 0.99);
    summary.max = static_cast<double>(stats.max) / 1000;
    for (std::size_t i = 0; i < summary.phases.size(); ++i)
        summary.phases[i] = stats.phases[i] / answers;
    return summary;
}

// Writes one entry in a form that can be counted again: sums and histogram pairs rather than
// finished percentiles.
void append_point_json(std::string& out, const LatencyStats& stats)
{
    bool answered = stats.answers > 0;
    LoadJsonObject point(out);
    point.field("c", stats.count)
        .field("e", stats.errors)
        .field("a", stats.answers)
        .field("s", stats.sum)
        .field("x", answered ? static_cast<double>(stats.max) / 1000 : 0)
        .field("n", answered ? static_cast<double>(stats.min) / 1000 : 0);
    append_load_floats(point.key("p"), stats.phases);
    point.field("r", stats.received);
    append_statuses_json(point.key("st"), {stats.statuses.begin(), stats.statuses.end()});
    point.field("sa", stats.satisfied).field("to", stats.tolerating);
    point.key("t") += '[';
    bool first = true;
    // Each pair is the highest value its histogram bucket stands for and the count in it; empty
    // buckets are left out.
    stats.histogram.for_each_recorded([&](std::uint64_t value, std::uint64_t count) {
        out += first ? "[" : ",[";
        first = false;
        append_load_unsigned(out, HdrHistogram::highest_equivalent(value));
        out += ',';
        append_load_unsigned(out, count);
        out += ']';
    });
    out += ']';
    point.close();
}

void append_health_json(std::string& out, const Health& health)
{
    LoadJsonObject object(out);
    object.field("cpu", health.cpu)
        .field("memory", health.memory)
        .field("late", health.late)
        .field("dropped", health.dropped)
        .close();
}

template <typename T, typename Append>
void append_list(std::string& out, const std::vector<T>& items, Append append)
{
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        append(out, items[i]);
    }
    out += ']';
}

// The second's members shared by the tick and the seconds document.
void append_second_members(LoadJsonObject& object, const SecondRecord& record)
{
    object.field("second", record.second)
        .field("span", record.span)
        .field("users", record.users)
        .field("target", record.target);
    append_second_summary_json(object.key("all"), record.all);
    append_list(object.key("requests"), record.requests, append_second_summary_json);
}

} // namespace

std::size_t RunStats::ErrorKeyHash::operator()(const ErrorKey& k) const
{
    std::size_t h = seed;
    auto mix = [&](std::size_t value) { h ^= value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::uint64_t> {}(std::get<0>(k)));
    mix(std::hash<std::string> {}(std::get<1>(k)));
    mix(std::hash<std::uint32_t> {}(std::get<2>(k)));
    // Adding 1 keeps a check whose hash is 0 apart from no check at all.
    mix(std::get<3>(k) ? std::hash<std::uint64_t> {}(*std::get<3>(k)) + 1 : 0);
    return h;
}

// With 3 requests and 2 groups there are 5 entries, the groups at 3 and 4. A threshold that is
// zero, negative or NaN turns apdex off. The error index gets a random hash seed for each object.
RunStats::RunStats(SharedShardPlan plan, std::optional<double> apdex_ms, RunSinks sinks)
    : m_plan(std::move(plan)), m_apdex_ms(apdex_ms && *apdex_ms > 0 ? apdex_ms : std::nullopt),
      m_sinks(std::move(sinks)), m_request_count(m_plan->requests.size()),
      m_entry_count(m_request_count + m_plan->groups.size()), m_entry_totals(m_entry_count),
      m_error_index(0, ErrorKeyHash {std::random_device {}()})
{
    unsigned processors = std::thread::hardware_concurrency();
    // The library may answer 0 when it cannot tell, and this number is a divisor in the health
    // figures.
    m_processors = processors == 0 ? 1 : processors;
    // These two readings are the baseline for the first snapshot's CPU share.
    m_last_cpu = process_cpu_time();
    m_last_instant = Clock::now();
}

// Call this before samples arrive: redaction happens as an error sample is recorded, so a later
// list does not reach the ones already kept.
void RunStats::set_secrets(std::vector<std::string> secrets) { m_secrets = secret_list(std::move(secrets)); }

std::vector<LatencyStats> RunStats::new_entries() const { return std::vector<LatencyStats>(m_entry_count); }

void RunStats::record_sample(WireSample sample)
{
    if (sample.r >= m_entry_count)
        return;
    // NaN and negative times count as 0, and the cap keeps the conversion to 32 bits defined.
    double at = std::isnan(sample.at) || sample.at < 0 ? 0 : std::min(sample.at, 4294967295.0);
    // A sample for a closed second goes to the current one, since closed seconds are already
    // merged and reported. With 7 seconds closed, a sample at 5.4 lands in bucket 7, while one at
    // 9.2 opens bucket 9 ahead of time.
    std::uint32_t second = std::max(static_cast<std::uint32_t>(at), m_current);
    auto [open, added] = m_open.try_emplace(second);
    if (added)
        open->second = new_entries();
    LatencyStats& stats = open->second[sample.r];
    // Counting comes first because the code below moves strings out of the sample.
    count_sample(stats, sample, m_apdex_ms);
    if (!sample.a) {
        auto& [kind, message] = *sample.f;
        record_error(
            ErrorEntry {
                .request = sample.r, .kind = std::move(kind), .message = std::move(message), .first = sample.at},
            std::nullopt);
        return;
    }
    WireAnswer& answer = *sample.a;
    // A failed transaction is counted in its group's statistics but gets no entry in the error
    // list.
    if (!answer.x || answer.x->k == "transaction")
        return;
    WireFailure& failure = *answer.x;
    record_error(ErrorEntry {.request = sample.r,
                     .kind = std::move(failure.k),
                     .status = answer.s,
                     .check = failure.c,
                     .actual = std::move(failure.a),
                     .reason = std::move(failure.r),
                     .first = sample.at},
        std::move(answer.e));
}

// Errors are the same when request, kind, status and check match. Message, actual value and reason
// are not compared, so an entry keeps those of its first occurrence while its count grows.
void RunStats::record_error(ErrorEntry entry, std::optional<ErrorSample> sample)
{
    ErrorKey key {entry.request, entry.kind, entry.status.value_or(0), entry.check};
    if (auto found = m_error_index.find(key); found != m_error_index.end()) {
        ErrorEntry& kept = m_errors[found->second];
        ++kept.count;
        // One sample is enough for each entry: a later one is taken only while none is held or
        // sent. Redaction comes before storing, so what is kept has already been through it.
        if (!kept.sample_sent && !kept.sample && sample) {
            redact_sample(*sample, m_secrets);
            kept.sample = std::move(sample);
        }
        return;
    }
    // Once the list is full, a new kind of error is not listed, though known ones go on counting
    // and the statistics still include it.
    if (m_errors.size() >= max_error_entries)
        return;
    entry.count = 1;
    if (sample)
        redact_sample(*sample, m_secrets);
    entry.sample = std::move(sample);
    // The index holds positions in the list, so entries must not be removed or reordered; the size
    // before the append is the new position.
    m_error_index.emplace(std::move(key), m_errors.size());
    m_errors.push_back(std::move(entry));
}

// Call once for each snapshot, as every call adds one to the window. The share must exceed the
// limit: at 0.5, 20 errors in 40 samples pass and 21 stop the run. Fewer than 20 samples in the
// window are not judged.
bool RunStats::over_error_limit(const LatencyStats& all)
{
    if (!m_plan->stop_on_errors)
        return false;
    m_error_window.emplace_back(all.count, all.errors);
    while (m_error_window.size() > error_window_seconds)
        m_error_window.pop_front();
    std::uint64_t count = 0;
    std::uint64_t errors = 0;
    for (const auto& [c, e] : m_error_window) {
        count += c;
        errors += e;
    }
    return count >= least_judged && static_cast<double>(errors) > *m_plan->stop_on_errors * static_cast<double>(count);
}

// CPU is the use since the previous call, as a share of all processors: 2 CPU seconds in 1 second
// on 8 processors is 25 %. The crew's CPU must therefore be a running total too; should the sum
// fall, the use counts as 0.
Health RunStats::health(double late, std::uint64_t dropped, CrewUsage usage)
{
    auto now = Clock::now();
    auto cpu_now = process_cpu_time() + usage.cpu;
    double wall = std::max(0.0, std::chrono::duration<double>(now - m_last_instant).count());
    double used = std::max(0.0, std::chrono::duration<double>(cpu_now - m_last_cpu).count());
    m_last_cpu = cpu_now;
    m_last_instant = now;
    Health health;
    health.cpu = wall > 0 ? std::clamp(used / wall / m_processors * 100, 0.0, 100.0) : 0;
    health.memory = resident_bytes() + usage.memory;
    health.late = late;
    health.dropped = dropped;
    return health;
}

// Closes one second, in an order that matters: the totals are merged before they are summarized,
// and the record is complete before it is kept and sent.
void RunStats::stats_snapshot(double span, std::uint64_t users, double late, std::uint64_t dropped, CrewUsage usage)
{
    std::vector<LatencyStats> entries;
    if (auto open = m_open.find(m_current); open != m_open.end()) {
        entries = std::move(open->second);
        m_open.erase(open);
    } else {
        entries = new_entries();
    }
    // Buckets count from 0 and reported seconds from 1: bucket 0 becomes second 1.
    std::uint32_t second = ++m_current;
    LatencyStats all;
    for (std::size_t j = 0; j < m_entry_count; ++j) {
        // Groups stay out of the overall figures and only get totals of their own.
        if (j < m_request_count)
            merge_latency_stats(all, entries[j]);
        merge_latency_stats(m_entry_totals[j], entries[j]);
    }
    merge_latency_stats(m_total, all);

    std::string points;
    append_list(points, entries, append_point_json);
    m_points.push_back(std::move(points));

    TickRecord tick;
    SecondRecord& record = tick.second;
    for (const auto& entry : entries)
        record.requests.push_back(second_summary(entry));
    record.all = second_summary(all);
    std::tie(tick.total, tick.totals) = summarize_run_totals();
    // Each tick lists all errors with their counts so far, but a sample travels once. The copy is
    // made before the sample moves to its kept place, so this tick carries it and later ones do
    // not. An entry without a status is marked as sent at once; one with a status but no sample
    // yet stays open for a later one.
    for (auto& entry : m_errors) {
        ErrorEntry copy = entry;
        if (entry.sample_sent) {
            copy.sample.reset();
        } else if (copy.sample || !entry.status) {
            entry.sample_sent = true;
            entry.kept_sample = std::move(entry.sample);
            entry.sample.reset();
        }
        tick.errors.push_back(std::move(copy));
    }
    record.health = health(late, dropped, usage);
    record.span = span;
    record.second = second;
    record.users = static_cast<std::uint32_t>(users);
    record.target = tick_target(m_plan->schedule, second, span);
    // Stopping with abort also raises the cancel flag that the transfers watch.
    if (over_error_limit(all))
        m_plan->control.stop("errors", std::nullopt, true);
    // The record lives inside the tick, so it has to be copied before the tick is moved away.
    m_seconds.push_back(record);
    if (m_sinks.tick)
        m_sinks.tick(std::move(tick));
}

std::pair<StatsSummary, std::vector<StatsSummary>> RunStats::summarize_run_totals() const
{
    bool apdex = m_apdex_ms.has_value();
    std::vector<StatsSummary> totals;
    for (const auto& entry : m_entry_totals)
        totals.push_back(summarize_stats(entry, apdex));
    return {summarize_stats(m_total, apdex), std::move(totals)};
}

std::string RunStats::report_json(const EndRecord& end) const
{
    auto [total, totals] = summarize_run_totals();
    std::string out;
    LoadJsonObject report(out);
    LoadJsonObject(report.key("end"))
        .field("reason", end.reason)
        .optional_field("message", end.message)
        .field("seconds", end.seconds)
        .close();
    append_summary_json(report.key("total"), total);
    report.key("totals") += summaries_to_json(totals);
    append_list(report.key("errors"), m_errors, [](std::string& o, const ErrorEntry& entry) {
        // A sample already sent is in the kept place; one that arrived after the last tick is
        // still in the other.
        append_error_entry_json(o, entry, entry.kept_sample ? entry.kept_sample : entry.sample);
    });
    report.close();
    return out;
}

// Holds the finished figures of each second, ready to draw, unlike the kept statistics.
std::string RunStats::chart_document() const
{
    std::string out;
    append_list(out, m_seconds, [](std::string& o, const SecondRecord& record) {
        LoadJsonObject object(o);
        append_second_members(object, record);
        append_health_json(object.key("health"), record.health);
        object.close();
    });
    return out;
}

std::string RunStats::kept_document() const
{
    std::string out;
    LoadJsonObject document(out);
    // The request count tells a reader where the requests end and the groups begin in each
    // second's list.
    document.field("requests", m_request_count).field("apdex", m_apdex_ms.has_value());
    // Each item was written as JSON when its second closed, so it is only joined here.
    append_list(document.key("seconds"), m_points, [](std::string& o, const std::string& points) { o += points; });
    document.close();
    return out;
}

void RunStats::finish_run(std::uint64_t users, double late, std::uint64_t dropped, CrewUsage usage)
{
    double elapsed = std::max(0.0, std::chrono::duration<double>(Clock::now() - m_plan->start).count());
    std::uint32_t first_end = m_current + 1;
    bool first = true;
    // Closes the full seconds no snapshot has closed yet. With 5 closed and 7.3 elapsed, this
    // makes seconds 6 and 7 and leaves 0.3 for second 8. Users, late and dropped go to the first
    // of them only, so they are not repeated.
    while (elapsed >= static_cast<double>(m_current) + 1) {
        stats_snapshot(1, first ? users : 0, first ? late : 0, first ? dropped : 0, usage);
        first = false;
    }
    double partial = elapsed - static_cast<double>(m_current);
    bool pending = std::any_of(m_open.begin(), m_open.end(), [](const auto& open) {
        return std::any_of(open.second.begin(), open.second.end(), [](const LatencyStats& s) { return s.count > 0; });
    });
    // A remainder of up to 0.05 seconds is skipped unless samples wait in an open bucket.
    if (partial > 0.05 || pending) {
        // True only when the loop above did not run, so the figures passed in have not been used
        // yet.
        bool fresh = elapsed < static_cast<double>(first_end);
        stats_snapshot(
            std::clamp(partial, 0.001, 1.0), fresh ? users : 0, fresh ? late : 0, fresh ? dropped : 0, usage);
    }
    EndRecord end {"done", std::nullopt, elapsed, std::nullopt};
    // Read after the last snapshots, since one of them may itself stop the run over its errors.
    // With no stop recorded the reason stays "done".
    if (auto outcome = m_plan->control.outcome())
        std::tie(end.reason, end.message) = *outcome;
    if (m_sinks.store && m_plan->target) {
        RunRecord record;
        record.id = m_plan->id;
        record.collection_id = m_plan->target->collection_id;
        record.folder_id = m_plan->target->folder_id;
        record.started_at = static_cast<std::int64_t>(m_plan->started_at);
        record.finished_at = now_unix_ms();
        record.meta = m_plan->meta;
        record.result = report_json(end);
        // "points" keeps the charts (one record a second), "seconds" the re-countable statistics.
        record.points = raw_deflate(chart_document());
        record.seconds = raw_deflate(kept_document());
        // The pieces can be large and are needed only for the document just packed; clearing them
        // earlier would empty it.
        m_points.clear();
        // Storing comes before the end is announced, so that a failure to save is part of the
        // announcement.
        end.save_error = m_sinks.store(std::move(record));
    }
    m_plan->finished = true;
    if (m_sinks.end)
        m_sinks.end(std::move(end));
}

void append_second_summary_json(std::string& out, const SecondSummary& summary)
{
    LoadJsonObject object(out);
    object.field("count", summary.count)
        .field("errors", summary.errors)
        .field("mean", summary.mean)
        .field("p50", summary.p50)
        .field("p90", summary.p90)
        .field("p95", summary.p95)
        .field("p99", summary.p99)
        .field("max", summary.max);
    append_load_floats(object.key("phases"), summary.phases);
    object.field("received", summary.received).close();
}

void append_error_entry_json(std::string& out, const ErrorEntry& entry, const std::optional<ErrorSample>& sample)
{
    LoadJsonObject object(out);
    object.field("request", entry.request)
        .field("kind", entry.kind)
        .optional_field("status", entry.status)
        .optional_field("check", entry.check)
        .optional_field("actual", entry.actual)
        .optional_field("reason", entry.reason)
        .field("message", entry.message)
        .field("count", entry.count)
        .field("first", entry.first);
    if (sample)
        append_error_sample_json(object.key("sample"), *sample);
    object.close();
}

// Passes only the sample still in the tick's copy, which is how a sample appears in one tick and
// not in the next.
std::string tick_json(const TickRecord& tick)
{
    std::string out;
    LoadJsonObject object(out);
    object.field("kind", "tick");
    append_second_members(object, tick.second);
    append_summary_json(object.key("total"), tick.total);
    object.key("totals") += summaries_to_json(tick.totals);
    append_list(object.key("errors"), tick.errors,
        [](std::string& o, const ErrorEntry& entry) { append_error_entry_json(o, entry, entry.sample); });
    append_health_json(object.key("health"), tick.second.health);
    object.close();
    return out;
}

std::string end_json(const EndRecord& end)
{
    std::string out;
    LoadJsonObject(out)
        .field("kind", "end")
        .field("reason", end.reason)
        .optional_field("message", end.message)
        .field("seconds", end.seconds)
        .optional_field("saveError", end.save_error)
        .close();
    return out;
}

// Compresses in one call and returns an empty string on failure; empty text still gives a short
// valid stream.
std::string raw_deflate(std::string_view text)
{
    z_stream stream {};
    // Level 1 favours speed, and the negative window size leaves out the zlib header and checksum,
    // so a reader must inflate raw data too.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The bound covers the worst case for this length, which lets a single finishing call complete
    // the stream; the string is then cut to the bytes written.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::string {};
}

// Gives the planned load at the end of the span, in the schedule's milliseconds: second 8 with
// span 0.3 is 7300.
double tick_target(const std::vector<LoadPoint>& points, std::uint32_t second, double span)
{
    double t = (static_cast<double>(second) - 1 + span) * 1000;
    double last = points.empty() ? 0 : points.back().first;
    // One millisecond of slack absorbs rounding at the very end: in a 10000 ms plan second 10
    // still gets the last value, and second 11 gets 0.
    if (t > last + 1)
        return 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto [ta, ya] = points[i];
        auto [tb, yb] = points[i + 1];
        // Going from 0 at 0 to 100 at 10000, time 3000 gives 30. Two points at the same time make
        // a step; that pair is passed over, so at the step itself the new value applies.
        if (t < tb && tb > ta)
            return ya + (yb - ya) * std::clamp((t - ta) / (tb - ta), 0.0, 1.0);
    }
    return points.empty() ? 0 : points.back().second;
}

} // namespace lk::load
