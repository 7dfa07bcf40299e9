#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lk::shell::gtk {

// Bytes answers waiting for the page to fetch them: each may be fetched once,
// and one not fetched within `lifetime` is dropped. Main thread only.
class PendingBytes {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds lifetime {30};

    // Keeps the bytes and answers the id to fetch them by.
    std::string put(std::string bytes, Clock::time_point now);
    // The bytes, which are no longer kept; none when unknown, taken or expired.
    std::optional<std::string> take(std::string_view id, Clock::time_point now);
    // Drops the answers kept longer than `lifetime`.
    void expire(Clock::time_point now);
    void clear() { m_kept.clear(); }
    bool empty() const { return m_kept.empty(); }

private:
    struct Kept {
        std::string bytes;
        Clock::time_point until;
    };
    std::map<std::string, Kept, std::less<>> m_kept;
};

} // namespace lk::shell::gtk
