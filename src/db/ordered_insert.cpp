/*
 * Appends a row to one of two tables in two steps: a query computes the next sort number, then an
 * insert stores it with a fresh id. Both inserts number their parameters alike, so one chain of
 * binds serves either table. Another insert between the steps could take the same number, which is
 * why the caller's lock has to span them.
 */
#include "db/ordered_insert.h"

#include <cstdint>

#include "support/clock.h"
#include "support/uuid.h"

namespace lk::db {

namespace {

struct OrderedStatements {
    const char* next_sort;
    // ?1 id, ?2 sort, ?3 created and updated, ?4 name, ?5 document.
    const char* insert;
};

OrderedStatements statements_of(OrderedTable table)
{
    switch (table) {
    case OrderedTable::Collections:
        // COALESCE covers the empty table, where MAX gives NULL: the first row gets -1 + 1 = 0.
        // Gaps stay unfilled, so sorts 0, 1 and 4 lead to 5.
        return {"SELECT COALESCE(MAX(sort), -1) + 1 FROM collections",
            "INSERT INTO collections (id, sort, created_at, updated_at, name, data, postman_id, postman_raw) "
            "VALUES (?1, ?2, ?3, ?3, ?4, ?5, NULL, NULL)"};
    case OrderedTable::Environments: break;
    }
    return {"SELECT COALESCE(MAX(sort), -1) + 1 FROM environments",
        "INSERT INTO environments (id, sort, created_at, updated_at, name, is_global, variables, postman_raw) "
        "VALUES (?1, ?2, ?3, ?3, ?4, 0, ?5, NULL)"};
}

} // namespace

Result<std::string> insert_after_last(
    Connection& connection, OrderedTable table, std::string_view name, std::string_view document)
{
    auto statements = statements_of(table);
    auto next = TRY(Statement::prepare(connection, statements.next_sort));
    // An aggregate without GROUP BY yields one row even for an empty table, so the step's answer
    // needs no check.
    TRY(next.step());
    std::int64_t sort = next.int64(0);
    std::string id = new_uuid_v4();
    auto insert = TRY(Statement::prepare(connection, statements.insert));
    insert.bind(1, id).bind(2, sort).bind(3, now_unix_ms()).bind(4, name).bind(5, document);
    TRY(insert.run());
    return id;
}

} // namespace lk::db
