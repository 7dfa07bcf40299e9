#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "support/guarded.h"

namespace lk::visualize {

// The visualization pages kept for the `lkviz` scheme: the 16 most recent,
// oldest first. Thread-safe; the lock is held for one append or one lookup.
class Pages {
public:
    static constexpr std::size_t capacity = 16;

    // Keeps the HTML under a fresh id and answers the id. With a poisoned lock
    // nothing is kept, but the id is still answered.
    std::string keep(std::string html);
    // A copy of the HTML kept under exactly this id; none when it is not kept
    // or the lock is poisoned.
    std::optional<std::string> find(std::string_view id) const;

    // Marks the lock poisoned, as when a holder failed while holding it.
    void poison();

private:
    struct Page {
        std::string id;
        std::string html;
    };

    Guarded<std::deque<Page>> m_pages;
};

} // namespace lk::visualize
