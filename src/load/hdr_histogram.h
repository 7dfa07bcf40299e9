#pragma once

// A latency histogram of whole microseconds with bounded relative error: values from 1
// to 3,600,000,000 at 2 significant digits (exact up to 255, then ranges a power of two
// wide and under 1 % of the value), counts saturating at the largest u64.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lk::load {

class HdrHistogram {
public:
    static constexpr std::uint64_t lowest_value = 1;
    static constexpr std::uint64_t highest_value = 3'600'000'000;

    HdrHistogram();

    // Counts `value` (clamped to the bounds) `times` times.
    void record(std::uint64_t value, std::uint64_t times = 1);
    void add(const HdrHistogram& other);
    std::uint64_t total_count() const { return m_total; }
    // The highest value equivalent to the first position whose running count reaches
    // `rank`; 0 when none does.
    std::uint64_t value_at_rank(std::uint64_t rank) const;

    // Calls visit(value, count) for every position with a count, ascending; value is
    // the position's lowest equivalent value.
    template <typename Visit>
    void for_each_recorded(Visit visit) const
    {
        for (std::size_t index = 0; index < m_counts.size(); ++index)
            if (m_counts[index] != 0)
                visit(value_at_index(index), m_counts[index]);
    }

    static std::uint64_t lowest_equivalent(std::uint64_t value);
    static std::uint64_t highest_equivalent(std::uint64_t value);
    static std::uint64_t median_equivalent(std::uint64_t value);
    static std::uint64_t equivalent_range(std::uint64_t value);
    static std::size_t counts_length();

private:
    static std::size_t index_of(std::uint64_t value);
    static std::uint64_t value_at_index(std::size_t index);

    std::vector<std::uint64_t> m_counts;
    std::uint64_t m_total = 0;
};

} // namespace lk::load
