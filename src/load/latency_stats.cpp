/*
 * Gathers samples into running totals and a histogram, then works out averages, percentiles and
 * Apdex from them on demand. count_sample takes each sample in, and merge_latency_stats joins two
 * accumulators so that percentiles come from the combined histogram and not from averaged
 * percentiles. summarize_stats makes the plain numbers that the JSON functions write. Times are
 * summed in milliseconds but kept in the histogram, minimum and maximum as whole microseconds.
 */
#include "load/latency_stats.h"

#include <algorithm>
#include <cmath>

#include "load/load_json_object.h"

namespace lk::load {

namespace {

void count_answer(LatencyStats& stats, const WireAnswer& answer, std::optional<double> apdex_ms)
{
    ++stats.answers;
    std::uint64_t micros = answer_micros(answer.ms);
    stats.histogram.record(micros);
    stats.sum += answer.ms;
    stats.max = std::max(stats.max, micros);
    stats.min = std::min(stats.min, micros);
    for (std::size_t phase = 0; phase < stats.phases.size(); ++phase)
        stats.phases[phase] += answer.p[phase];
    stats.received += answer.n;
    // Status 0 gets no entry in the table, though the answer's time and bytes still count.
    if (answer.s != 0)
        ++stats.statuses[answer.s];
    // A failed answer has already added its time, bytes and status; it is left out of the Apdex
    // tallies only, where it lowers the score by still being in the count.
    if (answer.x) {
        ++stats.errors;
        return;
    }
    // With a threshold of 500 ms, an answer of 500 ms is satisfied, one of 2000 ms is tolerating,
    // and a slower one adds to neither.
    if (apdex_ms) {
        if (answer.ms <= *apdex_ms)
            ++stats.satisfied;
        else if (answer.ms <= 4 * *apdex_ms)
            ++stats.tolerating;
    }
}

} // namespace

LatencyStats new_latency_stats() { return LatencyStats {}; }

std::uint64_t answer_micros(double ms)
{
    double micros = std::round(ms * 1000);
    // Written as a negation so that NaN, for which comparisons are false, also gives 1.
    if (!(micros >= 1))
        return 1;
    // As a double this literal is 2^64, the first value that no longer fits; converting it or
    // anything larger to 64 bits would be undefined.
    if (micros >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(micros);
}

void count_sample(LatencyStats& stats, const WireSample& sample, std::optional<double> apdex_ms)
{
    ++stats.count;
    // Without an answer, only the count and the errors go up, so times and percentiles are not
    // touched by transport failures.
    if (sample.a)
        count_answer(stats, *sample.a, apdex_ms);
    else
        ++stats.errors;
}

void merge_latency_stats(LatencyStats& target, const LatencyStats& source)
{
    target.histogram.add(source.histogram);
    target.count += source.count;
    target.errors += source.errors;
    target.answers += source.answers;
    target.sum += source.sum;
    for (std::size_t phase = 0; phase < target.phases.size(); ++phase)
        target.phases[phase] += source.phases[phase];
    target.received += source.received;
    target.satisfied += source.satisfied;
    target.tolerating += source.tolerating;
    if (source.answers > 0) {
        target.max = std::max(target.max, source.max);
        target.min = std::min(target.min, source.min);
    }
    for (const auto& [status, count] : source.statuses)
        target.statuses[status] += count;
}

// Finds the rank of the share and takes the middle of the range it falls in. For 10 answers and q
// = 0.95, the rank is 9.5 rounded up, so 10.
double quantile_ms(const LatencyStats& stats, double q)
{
    double share = q > 1 ? 1 : q;
    double wanted = std::ceil(share * static_cast<double>(stats.histogram.total_count()));
    // A share of 0 or an empty histogram would give rank 0; ranks start at 1.
    std::uint64_t rank = wanted >= 1 ? static_cast<std::uint64_t>(wanted) : 1;
    std::uint64_t value = stats.histogram.value_at_rank(rank);
    std::uint64_t median = value == 0 ? 0 : HdrHistogram::median_equivalent(value);
    // The middle of a range can lie above the slowest answer: a single answer of 1000 µs falls in
    // 1000 to 1003, whose middle is 1002, and the cap brings it back to 1000, or 1 ms.
    return static_cast<double>(std::min(median, stats.max)) / 1000;
}

StatsSummary summarize_stats(const LatencyStats& stats, bool with_apdex)
{
    StatsSummary summary;
    summary.count = stats.count;
    summary.errors = stats.errors;
    summary.answers = stats.answers;
    summary.received = stats.received;
    summary.statuses.assign(stats.statuses.begin(), stats.statuses.end());
    // With no answers the mean would divide by zero and the minimum would still be the largest
    // 64-bit number, so these fields stay 0.
    if (stats.answers > 0) {
        summary.mean = stats.sum / static_cast<double>(stats.answers);
        summary.min = static_cast<double>(stats.min) / 1000;
        summary.max = static_cast<double>(stats.max) / 1000;
        summary.p50 = quantile_ms(stats, 0.5);
        summary.p90 = quantile_ms(stats, 0.9);
        summary.p95 = quantile_ms(stats, 0.95);
        summary.p99 = quantile_ms(stats, 0.99);
    }
    // The divisor is the count of samples, failures included: 6 satisfied and 2 tolerating out of
    // 10 give 0.7. Without with_apdex the field stays unset, which differs from a score of 0.
    if (with_apdex)
        summary.apdex = stats.count == 0
            ? 0.0
            : (static_cast<double>(stats.satisfied) + static_cast<double>(stats.tolerating) * 0.5) /
                static_cast<double>(stats.count);
    return summary;
}

// Writes pairs and not an object, for example [[200,5],[404,1]]; summarize_stats fills them from a
// map, so they come in ascending order of status.
void append_statuses_json(std::string& out, const std::vector<std::pair<std::uint32_t, std::uint64_t>>& statuses)
{
    out += '[';
    for (std::size_t index = 0; index < statuses.size(); ++index) {
        if (index > 0)
            out += ',';
        out += '[';
        append_load_unsigned(out, statuses[index].first);
        out += ',';
        append_load_unsigned(out, statuses[index].second);
        out += ']';
    }
    out += ']';
}

void append_summary_json(std::string& out, const StatsSummary& summary)
{
    LoadJsonObject object(out);
    object.field("count", summary.count)
        .field("errors", summary.errors)
        .field("answers", summary.answers)
        .field("mean", summary.mean)
        .field("min", summary.min)
        .field("p50", summary.p50)
        .field("p90", summary.p90)
        .field("p95", summary.p95)
        .field("p99", summary.p99)
        .field("max", summary.max);
    append_statuses_json(object.key("statuses"), summary.statuses);
    object.field("received", summary.received).optional_field("apdex", summary.apdex).close();
}

std::string summary_to_json(const StatsSummary& summary)
{
    std::string out;
    append_summary_json(out, summary);
    return out;
}

std::string summaries_to_json(const std::vector<StatsSummary>& summaries)
{
    std::string out = "[";
    for (std::size_t index = 0; index < summaries.size(); ++index) {
        if (index > 0)
            out += ',';
        append_summary_json(out, summaries[index]);
    }
    out += ']';
    return out;
}

} // namespace lk::load
