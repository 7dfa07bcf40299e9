/*
 * Reads collections, items and environments as flat lists and creates new folders and requests.
 * The inserts share one path: check_parent_folder vets the parent, insert_item stores the row and
 * answers its id, and load_item reads it back for the caller. Each step is a statement of its own,
 * so nothing else may write between the check and the insert, which the caller's lock ensures.
 */
#include "db/workspace_queries.h"

namespace lk::db {

Result<Workspace> load_workspace_rows(Connection& connection)
{
    Workspace workspace;
    {
        // The block ends the statement before the item and environment queries start.
        auto statement = TRY(
            Statement::prepare(connection, "SELECT id, name, sort, data FROM collections ORDER BY sort, created_at"));
        while (TRY(statement.step()))
            workspace.collections.push_back(collection_from_row(statement));
    }
    workspace.items = TRY(load_item_rows(connection));
    workspace.environments = TRY(load_environment_rows(connection));
    return workspace;
}

Result<std::vector<ItemRow>> load_item_rows(Connection& connection)
{
    // The column list comes from item_columns, and item_row_from_row gets the bare statement, so
    // the two have to be changed together.
    auto statement = TRY(Statement::prepare(
        connection, std::string("SELECT ") + item_columns + " FROM items ORDER BY sort, created_at"));
    std::vector<ItemRow> items;
    while (TRY(statement.step()))
        items.push_back(item_row_from_row(statement));
    return items;
}

Result<std::vector<Environment>> load_environment_rows(Connection& connection)
{
    // is_global is 0 or 1, so descending order puts the global environment ahead of the others
    // whatever its sort value.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id, name, is_global, sort, variables FROM environments ORDER BY is_global DESC, sort, created_at"));
    std::vector<Environment> environments;
    while (TRY(statement.step()))
        environments.push_back(environment_from_row(statement));
    return environments;
}

VoidResult check_parent_folder(
    Connection& connection, std::string_view collection_id, const std::optional<std::string>& parent_id)
{
    // No parent means the top level of the collection, where there is nothing to compare.
    if (!parent_id)
        return {};
    auto statement = TRY(Statement::prepare(connection, "SELECT collection_id, kind FROM items WHERE id = ?1"));
    statement.bind(1, *parent_id);
    if (!TRY(statement.step()))
        return {};
    // Column 1 is the kind and column 0 the collection. A request as parent fails the first test,
    // and a folder of collection B fails the second when the new item belongs to A.
    if (statement.text(1) != "folder" || statement.text(0) != collection_id)
        return AppError::msg("The parent must be a folder of the same collection");
    return {};
}

Result<ItemRow> insert_folder(Connection& connection, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::string_view name)
{
    TRY(check_parent_folder(connection, collection_id, parent_id));
    documents::FolderData folder;
    // Only auth is set; the other fields keep the defaults of FolderData.
    folder.auth = documents::new_auth("inherit");
    auto id = TRY(insert_item(connection,
        NewItem {
            .collection_id = std::string(collection_id),
            .parent_id = parent_id,
            .kind = "folder",
            .name = std::string(name),
            .data = documents::write_folder_data(folder),
        }));
    // Read back rather than built from the arguments, so the caller also gets values not given
    // here, such as the sort position.
    return load_item(connection, id);
}

Result<ItemRow> insert_request(Connection& connection, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::string_view name, const documents::RequestData& data)
{
    TRY(check_parent_folder(connection, collection_id, parent_id));
    // Method and URL are passed as fields of their own beside the document written from the same
    // data, so both always start out equal.
    auto id = TRY(insert_item(connection,
        NewItem {
            .collection_id = std::string(collection_id),
            .parent_id = parent_id,
            .kind = "request",
            .name = std::string(name),
            .method = data.method,
            .url = data.url,
            .data = documents::write_request_data(data),
        }));
    return load_item(connection, id);
}

} // namespace lk::db
