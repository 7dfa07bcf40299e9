/*
 * Connects the backup functions to the application's command table. A handler reads its arguments
 * and shared objects from the context first, and the first one that is missing or malformed ends
 * the command before any backup work starts. Making and restoring backups goes through the
 * runtime's blocking runner, and results return as JSON text written from the records. Restoring
 * differs from the rest: it ends by restarting the program.
 */
#include "backup/backup_commands.h"

#include "backup/auto_backup.h"
#include "backup/backup_folder.h"
#include "backup/make_backup.h"
#include "backup/restore.h"
#include "dispatch/app.h"
#include "i18n/language.h"
#include "support/file_path.h"
#include "vault/vault_seal.h"

namespace lk::backup {

using dispatch::CommandContext;
using dispatch::CommandResult;

// The answer's text, written from the record.
template <typename Record>
static dispatch::CommandValue written(const Record& record)
{
    return dispatch::written_answer(write_json_text(record));
}

static dispatch::ArgResult<Lang> current_language(CommandContext& context)
{
    // Looked up for each command, so error texts follow the language set at that moment.
    auto language = TRY(context.state<Language>("language"));
    return language->current();
}

static CommandResult backup_create(CommandContext& context)
{
    auto given_path = TRY(context.arg<std::string>("path"));
    auto path = TRY(file_path_from_text(given_path));
    auto password = TRY(context.optional_arg<std::string>("password"));
    auto db = TRY(context.state<db::Db>("db"));
    auto seal = TRY(context.state<vault::VaultSeal>("vaultSeal"));
    auto lang = TRY(current_language(context));
    // The lambda borrows the locals of this frame by reference, so they must stay alive until the
    // result is back. Nothing may turn this into a call that returns early.
    auto info = TRY(
        context.app().runtime().run_blocking([&] { return make_backup(*db, path, password, seal.get(), lang); }));
    return written(info);
}

static CommandResult backup_auto(CommandContext& context)
{
    auto dir_text = TRY(context.optional_arg<std::string>("dir"));
    // A folder text holding a NUL byte is refused, because system calls would see the path cut
    // short at that byte.
    auto dir = TRY(folder_text_without_nul(std::move(dir_text)));
    auto stamp = TRY(context.arg<std::string>("stamp"));
    auto keep = TRY(context.arg<std::uint32_t>("keep"));
    auto every_hours = TRY(context.arg<double>("everyHours"));
    auto db = TRY(context.state<db::Db>("db"));
    auto folder = backup_dir(dir);
    // The result may be none when no backup was due; that is a normal answer and not an error.
    auto info = TRY(
        context.app().runtime().run_blocking([&] { return run_auto_backup(*db, folder, stamp, keep, every_hours); }));
    return written(info);
}

static CommandResult backup_auto_state(CommandContext& context)
{
    auto dir_text = TRY(context.optional_arg<std::string>("dir"));
    auto dir = TRY(folder_text_without_nul(std::move(dir_text)));
    // Only looks at the folder, so this handler needs neither the database nor the seal.
    return written(auto_backup_state(backup_dir(dir)));
}

static CommandResult backup_inspect(CommandContext& context)
{
    auto given_path = TRY(context.arg<std::string>("path"));
    auto path = TRY(file_path_from_text(given_path));
    auto lang = TRY(current_language(context));
    // Takes no password, so a sealed backup can be described before the user is asked for one.
    auto info = TRY(inspect_backup(path, lang));
    return written(info);
}

static CommandResult backup_restore(CommandContext& context)
{
    auto given_path = TRY(context.arg<std::string>("path"));
    auto path = TRY(file_path_from_text(given_path));
    auto password = TRY(context.optional_arg<std::string>("password"));
    auto stamp = TRY(context.arg<std::string>("stamp"));
    auto dir_text = TRY(context.optional_arg<std::string>("dir"));
    auto dir = TRY(folder_text_without_nul(std::move(dir_text)));
    auto db = TRY(context.state<db::Db>("db"));
    auto lang = TRY(current_language(context));
    auto seal = TRY(context.state<vault::VaultSeal>("vaultSeal"));
    // The optional folder is where the safety backup goes, not where the archive to restore is
    // found; that one comes from "path". The stamp is sanitised before it becomes part of a file
    // name.
    auto safety = backup_dir(dir) / (std::string(safety_backup_prefix) + sanitize_stamp(stamp) + ".zip");
    // On an error this returns at once, so the restart below follows only a successful restore.
    TRY(context.app().runtime().run_blocking([&] { return restore_backup(*db, path, password, safety, lang, *seal); }));
    // The live connection now holds an empty database: the program starts anew on the restored file.
    context.app().shell().restart();
    return Json();
}

void register_backup_commands(dispatch::CommandTable& table)
{
    // The listed argument names match the ones the handler reads, letter for letter, as with
    // "everyHours"; rename one only together with the other.
    table.add("backup_create", dispatch::RunMode::Task, {"path", "password"}, backup_create);
    table.add("backup_auto", dispatch::RunMode::Task, {"dir", "stamp", "keep", "everyHours"}, backup_auto);
    table.add("backup_auto_state", dispatch::RunMode::Task, {"dir"}, backup_auto_state);
    table.add("backup_inspect", dispatch::RunMode::Task, {"path"}, backup_inspect);
    table.add("backup_restore", dispatch::RunMode::Task, {"path", "password", "stamp", "dir"}, backup_restore);
}

} // namespace lk::backup
