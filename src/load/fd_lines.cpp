/*
 * Cuts a byte stream into lines: next() hands out what the buffer holds and reads on only when no
 * line feed is in it.
 */
#include "load/fd_lines.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace lk::load {

std::optional<std::string> FdLines::next()
{
    while (true) {
        auto end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end + 1);
            m_pending.erase(0, end + 1);
            return line;
        }
        if (m_ended) {
            if (m_pending.empty())
                return std::nullopt;
            // Hands out the unfinished last line once; the emptied buffer makes the following call
            // return none.
            return std::exchange(m_pending, {});
        }
        char buffer[8192];
        ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, which is not the end.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            m_ended = true;
        else
            m_pending.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string_view without_line_end(std::string_view line)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace lk::load
