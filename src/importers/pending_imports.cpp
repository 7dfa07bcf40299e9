/*
 * Holds imports in memory under random tokens until they are taken, discarded or too old. No timer
 * runs: keep and take sweep out old entries under the lock before their own work. m_bytes is the
 * sum of sources.bytes over m_entries, so each insertion or removal must change both.
 */
#include "importers/pending_imports.h"

#include "importers/import_messages.h"
#include "importers/importer.h"
#include "support/clock.h"
#include "support/uuid.h"

namespace lk::importers {

// The caller must already hold m_mutex, which cannot be locked twice by one thread.
void PendingImports::drop_expired(std::int64_t now_ms)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now_ms - it->second.kept_at_ms >= m_limits.lifetime_ms) {
            m_bytes -= it->second.import.sources.bytes;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

Result<std::string, PendingRefusal> PendingImports::keep(PendingImport import, Lang lang)
{
    auto refusal = [&](std::string reason) {
        return PendingRefusal {localized_message(lang, texts::cannot_keep_pending, {{"reason", std::move(reason)}})};
    };
    const auto now = monotonic_ns() / 1'000'000;
    std::lock_guard lock(m_mutex);
    drop_expired(now);
    if (m_entries.size() >= m_limits.max_entries)
        return refusal(localized_message(lang, texts::too_many_pending, {{"n", std::to_string(m_entries.size())}}));
    const auto bytes = import.sources.bytes;
    // Subtracting avoids an overflowing sum, and m_bytes never passes max_bytes, so the difference
    // cannot wrap. The message shows MiB: 512 * 1024 * 1024 >> 20 is 512.
    if (bytes > m_limits.max_bytes - m_bytes)
        return refusal(
            localized_message(lang, texts::pending_too_large, {{"limit", std::to_string(m_limits.max_bytes >> 20)}}));
    auto token = new_uuid_v4();
    m_entries.emplace(token, Entry {std::move(import), now});
    m_bytes += bytes;
    return token;
}

std::optional<PendingImport> PendingImports::take(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    drop_expired(monotonic_ns() / 1'000'000);
    auto it = m_entries.find(token);
    if (it == m_entries.end())
        return std::nullopt;
    auto import = std::move(it->second.import);
    m_bytes -= import.sources.bytes;
    m_entries.erase(it);
    return import;
}

void PendingImports::discard(const std::string& token) { (void)take(token); }

// Does not sweep, so expired entries still count until the next keep or take.
std::size_t PendingImports::size()
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace lk::importers
