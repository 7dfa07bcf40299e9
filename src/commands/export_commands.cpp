/*
 * Writes a collection or an environment to a file at a path the page names. The handlers check the
 * arguments and turn the path text into a path first, then pass the slow part to run_blocking,
 * where a helper builds the text from the database and replaces the file. A failure at any step is
 * returned to the page through TRY.
 */
#include "commands/export_commands.h"

#include "commands/file_write.h"
#include "db/database.h"
#include "dispatch/app.h"
#include "export/collection_export.h"
#include "export/environment_export.h"
#include "support/file_path.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// Builds the text under the `Db` lock, then writes it beside the target and
// renames it over, after the lock is released.
Result<std::int64_t> export_collection_file(db::Db& db, const std::string& id, const std::filesystem::path& path)
{
    auto exported = TRY(db.with_connection(
        [&](db::Connection& connection) { return exporting::build_collection_export(connection, id); }));
    // Reached only with a complete text: if building fails, TRY has already returned and the
    // target file has not been touched.
    TRY(replace_file(path, exported.text));
    // The count is taken from the build result and becomes the command's answer, while the text
    // itself goes only to the file.
    return exported.websocket_requests;
}

VoidResult export_environment_file(
    db::Db& db, const std::string& id, bool include_secrets, const std::filesystem::path& path)
{
    auto text = TRY(db.with_connection([&](db::Connection& connection) {
        return exporting::build_environment_export(connection, id, include_secrets);
    }));
    return replace_file(path, text);
}

CommandResult export_collection(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto given = TRY(context.arg<std::string>("path"));
    auto db = TRY(context.state<db::Db>("db"));
    auto path = TRY(file_path_from_text(given));
    // The lambda borrows the locals by reference, which works because run_blocking gives back its
    // result before this function goes on and they go out of scope.
    auto count = TRY(context.app().runtime().run_blocking([&] { return export_collection_file(*db, id, path); }));
    return Json(count);
}

CommandResult export_environment(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto given = TRY(context.arg<std::string>("path"));
    // A missing flag counts as false, so the page has to send true explicitly to have secrets
    // included.
    auto include_secrets = TRY(context.optional_arg<bool>("includeSecrets")).value_or(false);
    auto db = TRY(context.state<db::Db>("db"));
    auto path = TRY(file_path_from_text(given));
    TRY(context.app().runtime().run_blocking([&] { return export_environment_file(*db, id, include_secrets, path); }));
    return Json();
}

} // namespace

void register_export_commands(dispatch::CommandTable& table)
{
    table.add("export_collection", dispatch::RunMode::Task, {"id", "path"}, export_collection);
    table.add("export_environment", dispatch::RunMode::Task, {"id", "path", "includeSecrets"}, export_environment);
}

} // namespace lk::commands
