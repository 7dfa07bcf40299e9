/*
 * Keeps counts in one flat array whose positions stand for value ranges that double in width from
 * bucket to bucket. index_of maps a value to its position and value_at_index maps back to the
 * lowest value of that range, so the two must change together. record and add raise m_total along
 * with the counts, and value_at_rank walks the array upwards until enough values are counted.
 */
#include "load/hdr_histogram.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace lk::load {

namespace {

// 2 significant digits need 2 × 10² values at unit resolution: 256 sub-buckets.
constexpr int sub_bucket_half_magnitude = 7;
constexpr std::uint64_t sub_bucket_count = 256;
constexpr std::uint64_t sub_bucket_half = 128;
constexpr std::uint64_t sub_bucket_mask = sub_bucket_count - 1;

// Doubles the first untracked value until it passes the highest one: 256 shifted 24 times is
// 4,294,967,296, which makes 25 buckets and 26 × 128 = 3328 positions.
constexpr int bucket_count()
{
    std::uint64_t untrackable = sub_bucket_count;
    int buckets = 1;
    while (untrackable <= HdrHistogram::highest_value) {
        untrackable <<= 1;
        ++buckets;
    }
    return buckets;
}

constexpr std::size_t length = static_cast<std::size_t>(bucket_count() + 1) * sub_bucket_half;

// Setting the low 8 bits puts values up to 255 in bucket 0. 1000 needs 10 bits and falls in bucket
// 2.
int bucket_of(std::uint64_t value)
{
    int pow2_ceiling = 64 - std::countl_zero(value | sub_bucket_mask);
    return pow2_ceiling - (sub_bucket_half_magnitude + 1);
}

std::uint64_t sub_bucket_of(std::uint64_t value, int bucket) { return value >> bucket; }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

} // namespace

HdrHistogram::HdrHistogram() : m_counts(length, 0) { }

std::size_t HdrHistogram::counts_length() { return length; }

std::size_t HdrHistogram::index_of(std::uint64_t value)
{
    int bucket = bucket_of(value);
    std::uint64_t sub = sub_bucket_of(value, bucket);
    // 1000 has sub-bucket 250 in bucket 2 and lands at 3 × 128 + 122 = 506. Below 128 the
    // subtraction wraps round and the addition wraps back: 5 lands at 5.
    return static_cast<std::size_t>(
        (static_cast<std::uint64_t>(bucket + 1) << sub_bucket_half_magnitude) + (sub - sub_bucket_half));
}

std::uint64_t HdrHistogram::value_at_index(std::size_t index)
{
    int bucket = static_cast<int>(index >> sub_bucket_half_magnitude) - 1;
    std::uint64_t sub = (index & (sub_bucket_half - 1)) + sub_bucket_half;
    // Positions below 128 are the lower half of bucket 0; in higher buckets that half is left out,
    // as its values belong to the bucket before.
    if (bucket < 0) {
        sub -= sub_bucket_half;
        bucket = 0;
    }
    return sub << bucket;
}

std::uint64_t HdrHistogram::equivalent_range(std::uint64_t value)
{
    int bucket = bucket_of(value);
    std::uint64_t sub = sub_bucket_of(value, bucket);
    int adjusted = sub >= sub_bucket_count ? bucket + 1 : bucket;
    return std::uint64_t {1} << adjusted;
}

std::uint64_t HdrHistogram::lowest_equivalent(std::uint64_t value)
{
    int bucket = bucket_of(value);
    return sub_bucket_of(value, bucket) << bucket;
}

std::uint64_t HdrHistogram::highest_equivalent(std::uint64_t value)
{
    return lowest_equivalent(value) + equivalent_range(value) - 1;
}

std::uint64_t HdrHistogram::median_equivalent(std::uint64_t value)
{
    return lowest_equivalent(value) + (equivalent_range(value) >> 1);
}

void HdrHistogram::record(std::uint64_t value, std::uint64_t times)
{
    // Keeps the index inside the array; a 0 is counted as 1.
    value = std::clamp(value, lowest_value, highest_value);
    auto& slot = m_counts[index_of(value)];
    slot = saturating_add(slot, times);
    m_total = saturating_add(m_total, times);
}

void HdrHistogram::add(const HdrHistogram& other)
{
    for (std::size_t index = 0; index < length; ++index)
        m_counts[index] = saturating_add(m_counts[index], other.m_counts[index]);
    m_total = saturating_add(m_total, other.m_total);
}

std::uint64_t HdrHistogram::value_at_rank(std::uint64_t rank) const
{
    std::uint64_t running = 0;
    for (std::size_t index = 0; index < length; ++index) {
        running = saturating_add(running, m_counts[index]);
        // Empty positions are passed over, so rank 0 gives the first recorded range and not
        // position 0.
        if (m_counts[index] != 0 && running >= rank)
            return highest_equivalent(value_at_index(index));
    }
    return 0;
}

} // namespace lk::load
