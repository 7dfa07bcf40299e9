#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "importers/import_report.h"
#include "importers/import_steps.h"
#include "support/message.h"
#include "support/result.h"

namespace lk::importers {

// An import rolled back for the user's decisions: exactly what was read for
// its plans, so applying writes what the user reviewed.
struct PendingImport {
    ReadSources sources;
    std::vector<SkippedSource> skipped; // a caller's own, appended after the run
};

// Why an import cannot be kept, in the user's language.
struct PendingRefusal {
    std::string text;
};

struct PendingLimits {
    std::size_t max_entries = 8;
    std::uint64_t max_bytes = 512ull * 1024 * 1024; // all pending imports together
    std::int64_t lifetime_ms = 30 * 60 * 1000;
};

// The managed state of imports waiting for decisions, by token. Thread-safe;
// its lock is held only to insert or remove one entry.
class PendingImports {
public:
    explicit PendingImports(PendingLimits limits = {}) : m_limits(limits) { }

    // Keeps the import under a fresh token; refuses, with the reason in the
    // language, when the bounds would be passed.
    Result<std::string, PendingRefusal> keep(PendingImport import, Lang lang);
    // Removes and gives the import of the token; none when it is not waiting (or expired).
    std::optional<PendingImport> take(const std::string& token);
    // Drops the import of the token; unknown tokens change nothing.
    void discard(const std::string& token);
    std::size_t size();

private:
    struct Entry {
        PendingImport import;
        std::int64_t kept_at_ms;
    };
    void drop_expired(std::int64_t now_ms);

    PendingLimits m_limits;
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
    std::uint64_t m_bytes = 0;
};

} // namespace lk::importers
