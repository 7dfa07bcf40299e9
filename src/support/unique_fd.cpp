/*
 * Both ways of closing leave m_fd at -1, so a second call closes nothing.
 */
#include "support/unique_fd.h"

#include <unistd.h>

namespace lk {

void UniqueFd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool UniqueFd::close()
{
    int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0;
}

} // namespace lk
