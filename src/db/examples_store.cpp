/*
 * Stores each example as a row of JSON text, ordered within its item. The three loads differ only
 * in their WHERE clause and share `read_examples`. A row whose `recorded_call` is NULL shows up in
 * `load_unkeyed_examples` until `set_example_call` gives it a call, after which
 * `load_examples_of_call` finds it under that call.
 */
#include "db/examples_store.h"

#include "support/clock.h"
#include "support/uuid.h"

namespace lk::db {

namespace {

// Needs a statement that is bound but not yet stepped, with id and data as its first two columns.
// A failing step ends the load with its error, while text that does not parse only gives a null
// document, so the row keeps its id and can still be replaced or deleted.
Result<std::vector<StoredExample>> read_examples(Statement& statement)
{
    std::vector<StoredExample> examples;
    while (TRY(statement.step())) {
        auto document = parse_json(statement.text(1));
        examples.push_back({statement.text(0), document.ok() ? document.release_value() : Json()});
    }
    return examples;
}

} // namespace

Result<std::vector<StoredExample>> load_examples(Connection& connection, std::string_view item_id)
{
    auto statement = TRY(
        Statement::prepare(connection, "SELECT id, data FROM examples WHERE item_id = ?1 ORDER BY sort, created_at"));
    statement.bind(1, item_id);
    return read_examples(statement);
}

Result<std::vector<StoredExample>> load_examples_of_call(
    Connection& connection, std::string_view item_id, std::string_view recorded_call)
{
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id, data FROM examples WHERE item_id = ?1 AND recorded_call = ?2 ORDER BY sort, created_at"));
    statement.bind(1, item_id).bind(2, recorded_call);
    return read_examples(statement);
}

Result<std::vector<StoredExample>> load_unkeyed_examples(Connection& connection, std::string_view item_id)
{
    // `IS NULL` is required, since `=` is never true for NULL in SQL. For the same reason
    // `load_examples_of_call` cannot return these rows.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id, data FROM examples WHERE item_id = ?1 AND recorded_call IS NULL ORDER BY sort, created_at"));
    statement.bind(1, item_id);
    return read_examples(statement);
}

VoidResult set_example_call(Connection& connection, std::string_view id, std::string_view recorded_call)
{
    auto update = TRY(Statement::prepare(connection, "UPDATE examples SET recorded_call = ?2 WHERE id = ?1"));
    update.bind(1, id).bind(2, recorded_call);
    return update.run();
}

Result<std::int64_t> count_examples(Connection& connection, std::string_view item_id)
{
    auto statement = TRY(Statement::prepare(connection, "SELECT count(*) FROM examples WHERE item_id = ?1"));
    statement.bind(1, item_id);
    // `count(*)` yields one row even when nothing matches, so there is no need to ask whether a
    // row came.
    TRY(statement.step());
    return statement.int64(0);
}

Result<std::string> insert_example(Connection& connection, std::string_view item_id, const Json& document,
    std::optional<std::string_view> recorded_call)
{
    std::string id = new_uuid_v4();
    std::int64_t sort = 0;
    {
        // MAX over no rows is NULL, which becomes -1 and gives 0 for the first example. With sorts
        // 0 and 3 the next is 4, so gaps are not refilled.
        auto next = TRY(
            Statement::prepare(connection, "SELECT COALESCE(MAX(sort), -1) + 1 FROM examples WHERE item_id = ?1"));
        next.bind(1, item_id);
        TRY(next.step());
        sort = next.int64(0);
    }
    auto insert = TRY(Statement::prepare(connection,
        "INSERT INTO examples (id, item_id, sort, data, created_at, recorded_call) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    insert.bind(1, id).bind(2, item_id).bind(3, sort).bind(4, write_json(document)).bind(5, now_unix_ms());
    insert.bind(6, recorded_call);
    TRY(insert.run());
    return id;
}

Result<std::int64_t> update_example_data(Connection& connection, std::string_view id, const Json& document)
{
    auto update = TRY(Statement::prepare(connection, "UPDATE examples SET data = ?2 WHERE id = ?1"));
    update.bind(1, id).bind(2, write_json(document));
    TRY(update.run());
    // Lets the caller tell an unknown id (0) from a replaced document (1). It must be read before
    // another write on this connection changes the count.
    return connection.changes();
}

VoidResult delete_example(Connection& connection, std::string_view id)
{
    auto statement = TRY(Statement::prepare(connection, "DELETE FROM examples WHERE id = ?1"));
    statement.bind(1, id);
    return statement.run();
}

} // namespace lk::db
