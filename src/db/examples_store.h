#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::db {

// The `examples` table: saved response examples of requests, each a Postman
// response object kept as compact JSON text. The caller holds the `Db` lock;
// no transaction is begun here, so both take part in the caller's.

struct StoredExample {
    std::string id;
    Json document; // null when the stored text is not valid JSON
};

// A request's examples by sort, then creation time.
Result<std::vector<StoredExample>> load_examples(Connection& connection, std::string_view item_id);
// The request's examples the recorder keyed as answers of the call `recorded_call`.
Result<std::vector<StoredExample>> load_examples_of_call(
    Connection& connection, std::string_view item_id, std::string_view recorded_call);
// The request's examples not keyed yet (saved or copied by other paths).
Result<std::vector<StoredExample>> load_unkeyed_examples(Connection& connection, std::string_view item_id);
VoidResult set_example_call(Connection& connection, std::string_view id, std::string_view recorded_call);
// The request's rows of `examples`.
Result<std::int64_t> count_examples(Connection& connection, std::string_view item_id);
// Adds an example after the request's last one (sort = largest + 1, 0 for the
// first) and gives its new id. An item id without an item fails (foreign key).
Result<std::string> insert_example(Connection& connection, std::string_view item_id, const Json& document,
    std::optional<std::string_view> recorded_call = std::nullopt);
// Replaces the example's document; gives the number of changed rows.
Result<std::int64_t> update_example_data(Connection& connection, std::string_view id, const Json& document);
// Removes the example; an id without one changes nothing.
VoidResult delete_example(Connection& connection, std::string_view id);

} // namespace lk::db
