/*
 * Reads the system clocks and folds seconds and nanoseconds into one 64-bit count.
 */
#include "support/clock.h"

#include <ctime>

namespace lk {

std::int64_t now_unix_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec < 0)
        return 0;
    // Part milliseconds are dropped: 1 s and 1999999 ns give 1001.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t monotonic_ns()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace lk
