/*
 * Reads and writes the stored Postman source of rows, and picks ids and saved responses out of it.
 * The functions taking a table choose a fixed SQL text by enum, so no table name is ever spliced
 * into a query. Database errors go back to the caller through TRY, while a source that does not
 * parse as JSON counts as one without an id or responses. The response functions work on the JSON
 * alone and need no connection.
 */
#include "db/postman_raw_store.h"

namespace lk::db {

namespace {

// Both UPDATE and SELECT keep the id at ?1, and the source text is ?2. Items leaves the switch for
// the final return, so every path yields a statement.
const char* update_statement(RawTable table)
{
    switch (table) {
    case RawTable::Collections: return "UPDATE collections SET postman_raw = ?2 WHERE id = ?1";
    case RawTable::Environments: return "UPDATE environments SET postman_raw = ?2 WHERE id = ?1";
    case RawTable::Items: break;
    }
    return "UPDATE items SET postman_raw = ?2 WHERE id = ?1";
}

const char* select_statement(RawTable table)
{
    switch (table) {
    case RawTable::Collections: return "SELECT postman_raw FROM collections WHERE id = ?1";
    case RawTable::Environments: return "SELECT postman_raw FROM environments WHERE id = ?1";
    case RawTable::Items: break;
    }
    return "SELECT postman_raw FROM items WHERE id = ?1";
}

} // namespace

Result<std::int64_t> set_postman_raw(Connection& connection, RawTable table, std::string_view id, std::string_view raw)
{
    auto statement = TRY(Statement::prepare(connection, update_statement(table)));
    statement.bind(1, id).bind(2, raw);
    TRY(statement.run());
    // The count belongs to the connection's latest change, so it must be read before any other
    // write runs there.
    return connection.changes();
}

Result<std::optional<std::string>> load_postman_raw(Connection& connection, RawTable table, std::string_view id)
{
    auto statement = TRY(Statement::prepare(connection, select_statement(table)));
    statement.bind(1, id);
    // No row means an unknown id. It gives the same empty optional as a NULL column does below, so
    // callers cannot tell the two apart.
    if (!TRY(statement.step()))
        return std::optional<std::string>();
    return statement.optional_text(0);
}

Result<std::vector<std::optional<std::string>>> load_item_postman_ids(
    Connection& connection, const std::vector<std::string>& item_ids)
{
    std::vector<std::optional<std::string>> ids;
    ids.reserve(item_ids.size());
    for (const auto& item_id : item_ids) {
        // Runs one query per id. A database error ends the whole load, whereas an unusable source
        // only leaves its own entry empty.
        auto raw = TRY(load_postman_raw(connection, RawTable::Items, item_id));
        std::optional<std::string> postman_id;
        if (raw) {
            auto parsed = parse_json(*raw);
            if (parsed.ok() && parsed.value().is_object()) {
                auto found = parsed.value().find("id");
                // A numeric id such as {"id": 7} gives none here, unlike in the environment query,
                // which casts it to the text 7.
                if (found != parsed.value().end() && found->is_string())
                    postman_id = found->get<std::string>();
            }
        }
        // Pushed on every pass, found or not, so that entry i of the result belongs to
        // item_ids[i], repeated ids included.
        ids.push_back(std::move(postman_id));
    }
    return ids;
}

namespace {

// Collects column 0 of every row as text; both queries passed in filter out NULL, so each row has
// a text to read.
Result<std::vector<std::string>> load_texts(Connection& connection, std::string_view sql)
{
    auto statement = TRY(Statement::prepare(connection, sql));
    std::vector<std::string> texts;
    while (TRY(statement.step()))
        texts.push_back(statement.text(0));
    return texts;
}

} // namespace

Result<std::vector<std::string>> load_collection_postman_ids(Connection& connection)
{
    return load_texts(connection, "SELECT postman_id FROM collections WHERE postman_id IS NOT NULL");
}

Result<std::vector<std::string>> load_environment_postman_ids(Connection& connection)
{
    // json_extract raises an error on malformed JSON, hence the json_valid condition. A JSON null
    // id is extracted as SQL NULL and drops out with the missing ones.
    return load_texts(connection,
        "SELECT CAST(json_extract(postman_raw, '$.id') AS TEXT) FROM environments\n"
        "         WHERE is_global = 0 AND postman_raw IS NOT NULL AND json_valid(postman_raw)\n"
        "           AND json_extract(postman_raw, '$.id') IS NOT NULL");
}

std::vector<Json> postman_raw_responses(const Json& raw)
{
    std::vector<Json> responses;
    if (!raw.is_object())
        return responses;
    auto found = raw.find("response");
    if (found == raw.end() || !found->is_array())
        return responses;
    responses.reserve(found->size());
    for (const auto& element : *found) {
        if (!element.is_object()) {
            // Elements that are not objects are kept as they are, so the result has as many
            // entries as the array, in the same order: [{"id": "a", "code": 200}, 5] becomes
            // [{"code": 200}, 5].
            responses.push_back(element);
            continue;
        }
        Json copy = Json::object();
        for (auto it = element.begin(); it != element.end(); ++it) {
            // Filters the response's own members only; an "id" deeper inside a copied value stays.
            if (it.key() == "id" || it.key().starts_with("_postman"))
                continue;
            copy[it.key()] = it.value();
        }
        responses.push_back(std::move(copy));
    }
    return responses;
}

std::vector<Json> postman_raw_responses(const std::optional<std::string>& raw_text)
{
    if (!raw_text)
        return {};
    auto parsed = parse_json(*raw_text);
    if (parsed.is_error())
        return {};
    return postman_raw_responses(parsed.value());
}

} // namespace lk::db
