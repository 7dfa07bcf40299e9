/*
 * Keeps pages in a bounded queue behind a lock that can be poisoned. Adding drops pages from the
 * front, and a lookup scans the queue and answers a copy, so no reference outlives the lock.
 */
#include "visualize/pages.h"

#include "support/uuid.h"

namespace lk::visualize {

std::string Pages::keep(std::string html)
{
    std::string id = new_uuid_v4_simple();
    auto pages = m_pages.lock();
    if (!pages)
        return id;
    (*pages)->push_back({id, std::move(html)});
    // The 17th page pushes out the first.
    while ((*pages)->size() > capacity)
        (*pages)->pop_front();
    return id;
}

std::optional<std::string> Pages::find(std::string_view id) const
{
    auto pages = m_pages.lock();
    if (!pages)
        return std::nullopt;
    for (const auto& page : **pages) {
        if (page.id == id)
            return page.html;
    }
    return std::nullopt;
}

void Pages::poison() { m_pages.poison(); }

} // namespace lk::visualize
