/*
 * Keeps byte strings under new random ids until they are taken or their time is up; there is no
 * timer here, so `put` and `take` first drop what has expired by the caller's clock.
 */
#include "shell/gtk/pending_bytes.h"

#include <iterator>

#include "support/uuid.h"

namespace lk::shell::gtk {

std::string PendingBytes::put(std::string bytes, Clock::time_point now)
{
    expire(now);
    std::string id = new_uuid_v4();
    m_kept.emplace(id, Kept {std::move(bytes), now + lifetime});
    return id;
}

std::optional<std::string> PendingBytes::take(std::string_view id, Clock::time_point now)
{
    expire(now);
    auto it = m_kept.find(id);
    if (it == m_kept.end())
        return std::nullopt;
    std::string bytes = std::move(it->second.bytes);
    m_kept.erase(it);
    return bytes;
}

void PendingBytes::expire(Clock::time_point now)
{
    // An entry put at second 100 goes at 130 exactly, since the limit itself counts as expired.
    for (auto it = m_kept.begin(); it != m_kept.end();)
        it = it->second.until <= now ? m_kept.erase(it) : std::next(it);
}

} // namespace lk::shell::gtk
