/*
 * Counts the rows of the main tables with one SELECT, so that all the numbers describe the same
 * state of the database.
 */
#include "db/table_counts.h"

namespace lk::db {

Result<TableCounts> load_table_counts(Connection& connection)
{
    auto statement = TRY(Statement::prepare(connection,
        "SELECT (SELECT count(*) FROM collections),\n"
        "       (SELECT count(*) FROM items WHERE kind = 'request'),\n"
        "       (SELECT count(*) FROM environments WHERE is_global = 0),\n"
        "       (SELECT count(*) FROM environments WHERE is_global = 1),\n"
        "       (SELECT count(*) FROM history),\n"
        "       (SELECT count(*) FROM cookies)"));
    // A SELECT without FROM gives exactly one row, so only the error matters here and not the
    // returned flag. The columns below follow the order of the subqueries.
    TRY(statement.step());
    return TableCounts {
        .collections = statement.int64(0),
        .requests = statement.int64(1),
        .environments = statement.int64(2),
        .global_environments = statement.int64(3),
        .history = statement.int64(4),
        .cookies = statement.int64(5),
    };
}

} // namespace lk::db
