#pragma once

#include <cstdint>
#include <vector>

#include "support/json.h"

namespace lk::importers::captures {

// What a capture reader hands to the capture import: HAR entries in the
// reader's order and what it had to leave out.
struct CaptureEntries {
    std::vector<Json> entries;
    std::uint64_t skipped = 0; // non-HTTP, incomplete or unreadable transactions
    std::uint64_t unreadable_bodies = 0; // binary or unreadable bodies
};

} // namespace lk::importers::captures
