/*
 * Adds up kept per-second statistics into LatencyStats and returns their summaries as JSON text.
 * window_totals_json walks the wanted seconds and hands each entry to add_kept_to_stats, which
 * reads the short keys through helpers that turn a missing or wrongly typed value into zero or an
 * empty array. A gap in the stored data therefore adds nothing instead of failing the whole
 * window.
 */
#include "load/window_totals.h"

#include <algorithm>
#include <cmath>

namespace lk::load {

namespace {

std::uint64_t unsigned_of(const Json& kept, const char* key)
{
    auto found = kept.find(key);
    return found != kept.end() && found->is_number_unsigned() ? found->get<std::uint64_t>() : 0;
}

double float_of(const Json& kept, const char* key)
{
    auto found = kept.find(key);
    return found != kept.end() && found->is_number() ? found->get<double>() : 0;
}

// The result refers into `kept` or to one shared empty array, so it must not be used after `kept`
// is gone.
const Json& array_of(const Json& kept, const char* key)
{
    static const Json empty = Json::array();
    auto found = kept.find(key);
    return found != kept.end() && found->is_array() ? *found : empty;
}

// Rounds to whole microseconds but never below 1: 1.2346 ms gives 1235, and 0.0002 ms gives 1.
std::uint64_t micros_of(double ms)
{
    double micros = std::round(ms * 1000);
    return micros >= 1 ? static_cast<std::uint64_t>(micros) : 1;
}

} // namespace

void add_kept_to_stats(LatencyStats& stats, const Json& kept)
{
    for (const auto& pair : array_of(kept, "t"))
        if (pair.is_array() && pair.size() == 2 && pair[0].is_number_unsigned() && pair[1].is_number_unsigned())
            stats.histogram.record(pair[0].get<std::uint64_t>(), pair[1].get<std::uint64_t>());
    stats.count += unsigned_of(kept, "c");
    stats.errors += unsigned_of(kept, "e");
    std::uint64_t answers = unsigned_of(kept, "a");
    stats.answers += answers;
    stats.sum += float_of(kept, "s");
    // Without answers there are no extremes to merge: a missing `n` would become 1 microsecond and
    // drag the minimum down.
    if (answers > 0) {
        stats.max = std::max(stats.max, micros_of(float_of(kept, "x")));
        stats.min = std::min(stats.min, micros_of(float_of(kept, "n")));
    }
    const Json& phases = array_of(kept, "p");
    for (std::size_t i = 0; i < stats.phases.size() && i < phases.size(); ++i)
        if (phases[i].is_number())
            stats.phases[i] += phases[i].get<double>();
    stats.received += unsigned_of(kept, "r");
    stats.satisfied += unsigned_of(kept, "sa");
    stats.tolerating += unsigned_of(kept, "to");
    for (const auto& pair : array_of(kept, "st"))
        if (pair.is_array() && pair.size() == 2 && pair[0].is_number_unsigned() && pair[1].is_number_unsigned())
            stats.statuses[static_cast<std::uint32_t>(pair[0].get<std::uint64_t>())] += pair[1].get<std::uint64_t>();
}

std::string window_totals_json(const Json& kept_run, std::uint32_t from, std::uint32_t to)
{
    const Json& seconds = array_of(kept_run, "seconds");
    std::uint64_t requests = unsigned_of(kept_run, "requests");
    auto apdex = kept_run.find("apdex");
    bool with_apdex = apdex != kept_run.end() && apdex->is_boolean() && apdex->get<bool>();
    // The first second of the run, not of the window, sets how many entries `totals` has.
    std::size_t entries = seconds.empty() || !seconds[0].is_array() ? 0 : seconds[0].size();
    LatencyStats total;
    std::vector<LatencyStats> totals(entries);
    for (std::size_t i = from; i < to && i < seconds.size(); ++i) {
        if (!seconds[i].is_array())
            continue;
        for (std::size_t j = 0; j < seconds[i].size(); ++j) {
            if (j < entries)
                add_kept_to_stats(totals[j], seconds[i][j]);
            // With `requests` 2 and three entries, each entry gets its own totals, but only the
            // first two count in the overall one.
            if (j < requests)
                add_kept_to_stats(total, seconds[i][j]);
        }
    }
    std::vector<StatsSummary> summaries;
    for (const auto& entry : totals)
        summaries.push_back(summarize_stats(entry, with_apdex));
    return "{\"total\":" + summary_to_json(summarize_stats(total, with_apdex)) +
        ",\"totals\":" + summaries_to_json(summaries) + "}";
}

} // namespace lk::load
