#include "mock/route_cache.h"

#include <sqlite3.h>

namespace lk::mock {

Result<std::shared_ptr<const RouteTable>> RouteCache::current()
{
    auto guard = TRY(m_db->lock());
    auto& connection = guard.connection();
    // Every write of the connection counts, whatever table or transaction it was in.
    auto changes = static_cast<std::int64_t>(sqlite3_total_changes64(connection.raw()));
    std::lock_guard lock(m_mutex);
    if (m_table && m_connection == connection.raw() && m_changes == changes)
        return m_table;
    m_table = std::make_shared<const RouteTable>(TRY(build_route_table(connection, m_collection_id)));
    m_connection = connection.raw();
    m_changes = changes;
    return m_table;
}

} // namespace lk::mock
