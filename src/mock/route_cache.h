#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "db/database.h"
#include "mock/route_table.h"

namespace lk::mock {

// The route table of one collection, built again only after the database
// changed: a call pays for a look at the connection's change counter, not for
// a rebuild under the `Db` lock.
class RouteCache {
public:
    RouteCache(db::DbHandle db, std::string collection_id)
        : m_db(std::move(db)), m_collection_id(std::move(collection_id))
    {
    }

    Result<std::shared_ptr<const RouteTable>> current();

private:
    db::DbHandle m_db;
    std::string m_collection_id;
    std::mutex m_mutex;
    std::shared_ptr<const RouteTable> m_table;
    const void* m_connection = nullptr;
    std::int64_t m_changes = -1;
};

} // namespace lk::mock
