/*
 * Hands out a shared, read-only route table, so a caller can go on using an old one while
 * current() puts a new build in its place.
 */
#include "mock/route_cache.h"

namespace lk::mock {

Result<std::shared_ptr<const RouteTable>> RouteCache::current()
{
    return m_db->with_connection([this](db::Connection& connection) -> Result<std::shared_ptr<const RouteTable>> {
        auto changes = connection.total_changes();
        std::lock_guard lock(m_mutex);
        // SQLite counts changes per connection, so equal counters mean nothing once the connection
        // is another one.
        if (m_table && m_connection == connection.raw() && m_changes == changes)
            return m_table;
        // A failed build returns here and leaves the old table and counter, so the next call tries
        // again.
        m_table = std::make_shared<const RouteTable>(TRY(build_route_table(connection, m_collection_id)));
        m_connection = connection.raw();
        m_changes = changes;
        return m_table;
    });
}

} // namespace lk::mock
