/*
 * Fills a buffer through getrandom, asking again for the remainder until the whole size is
 * written.
 */
#include "support/random.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace lk {

void fill_random(std::uint8_t* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = getrandom(buffer + done, size - done, 0);
        // A signal can interrupt the call before any byte arrives; that is retried.
        if (got < 0) {
            if (errno == EINTR)
                continue;
            std::abort(); // no random source: nothing safe can continue
        }
        done += static_cast<std::size_t>(got);
    }
}

} // namespace lk
