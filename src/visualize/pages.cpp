#include "visualize/pages.h"

#include "support/uuid.h"

namespace lk::visualize {

std::string Pages::keep(std::string html)
{
    std::string id = new_uuid_v4_simple();
    std::lock_guard lock(m_mutex);
    if (m_poisoned)
        return id;
    m_pages.push_back({id, std::move(html)});
    while (m_pages.size() > capacity)
        m_pages.pop_front();
    return id;
}

std::optional<std::string> Pages::find(std::string_view id) const
{
    std::lock_guard lock(m_mutex);
    if (m_poisoned)
        return std::nullopt;
    for (const auto& page : m_pages) {
        if (page.id == id)
            return page.html;
    }
    return std::nullopt;
}

void Pages::poison()
{
    std::lock_guard lock(m_mutex);
    m_poisoned = true;
}

} // namespace lk::visualize
