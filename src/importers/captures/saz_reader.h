#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "importers/captures/capture_archive.h"
#include "importers/captures/capture_entries.h"

namespace lk::importers::captures {

inline constexpr std::uint64_t max_saz_entry = 8'388'608;
inline constexpr std::uint64_t max_saz_total = 268'435'456;

enum class SazPart { Request, Response };

struct SazEntryName {
    std::string session;
    SazPart part;
};

// The session and side of a file in the archive's "raw" folder; none for any other entry.
std::optional<SazEntryName> saz_entry_name(std::string_view name);

// The entry within the per-entry cap and the remaining budget, which it lowers.
std::optional<std::string> read_saz_entry(const CaptureArchive& archive, std::uint64_t index, std::uint64_t& budget);

// Every usable session of a Fiddler archive as a HAR entry, in session order.
CaptureEntries saz_to_entries(const CaptureArchive& archive);

} // namespace lk::importers::captures
