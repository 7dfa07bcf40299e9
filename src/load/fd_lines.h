#pragma once

// Lines read from a file descriptor through one buffer, so that what was read beyond a
// line stays for the next reader.

#include <optional>
#include <string>

namespace lk::load {

class FdLines {
public:
    explicit FdLines(int fd) : m_fd(fd) { }
    // The next line with its line feed (the last may lack it); none at the end or on an error.
    std::optional<std::string> next();

private:
    int m_fd;
    std::string m_pending;
    bool m_ended = false;
};

// The line without its line feed and a carriage return before it.
std::string_view without_line_end(std::string_view line);

} // namespace lk::load
