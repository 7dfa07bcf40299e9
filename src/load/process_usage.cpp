/*
 * Asks the operating system for running totals, not rates, so a caller takes the difference of two
 * CPU readings to get the use in between.
 */
#include "load/process_usage.h"

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace lk::load {

std::chrono::nanoseconds process_cpu_time()
{
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return std::chrono::nanoseconds(0);
    auto micros = [](const timeval& time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    return std::chrono::duration_cast<std::chrono::nanoseconds>(micros(usage.ru_utime) + micros(usage.ru_stime));
}

std::uint64_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    // The first two numbers are total and resident size, both in pages, hence the multiplication
    // by the page size below.
    if (!(statm >> size >> resident))
        return 0;
    long page = sysconf(_SC_PAGESIZE);
    return resident * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

} // namespace lk::load
