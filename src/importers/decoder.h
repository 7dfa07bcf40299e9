#pragma once

#include <cstdint>
#include <string_view>

#include "importers/import_steps.h"
#include "support/message.h"

namespace lk::importers {

inline constexpr int max_archive_depth = 1;
inline constexpr std::size_t max_v3_files = 20'000;

// Turns what was read into the steps the writers replay: archives unpacked,
// documents parsed and recognised, refusals as skipped steps in the order met.
// Pure: touches neither the disk nor the database.
DecodedImport decode_sources(const ReadSources& sources, Lang lang, ArchiveBudget budget = {});

bool looks_like_http_file(std::string_view text);

} // namespace lk::importers
