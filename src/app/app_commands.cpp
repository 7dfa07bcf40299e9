/*
 * Answers four small commands from the page: facts about the program, the memory of the web
 * process, a change of language and the cancelling of a Postman import. Each handler takes what it
 * needs from the command's context, and TRY passes a missing argument or state back as the
 * command's error. The field table at the end decides how AppInfo is written as JSON, which
 * app_info relies on.
 */
#include "app/app_commands.h"

#include <array>

#include "app/base/child_memory.h"
#include "app/base/data_dir.h"
#include "app/base/version.h"
#include "dispatch/app.h"
#include "i18n/language.h"
#include "postman_api/import_cancel.h"
#include "support/json_record.h"
#include "support/utf8.h"

namespace lk::app {

using dispatch::CommandContext;
using dispatch::CommandResult;

static CommandResult app_info(CommandContext&)
{
    // Without a data folder the backup folder is empty as well; joining would give the relative
    // path "Backups" instead.
    auto dir = data_dir();
    AppInfo info {
        .version = app_version,
        .data_dir = path_text(dir),
        .user_agent = user_agent,
        .backup_dir = path_text(dir.empty() ? std::filesystem::path() : dir / "Backups"),
    };
    return dispatch::written_answer(write_json_text(info));
}

// The memory the window's web process holds: the page bounds its script runs by it.
static CommandResult page_memory(CommandContext&)
{
    // The name has 16 characters and the kernel keeps 15, so the lookup compares a shortened form.
    // When no such child is found the answer holds null, not 0.
    auto bytes = children_resident_bytes("WebKitWebProcess");
    return Json {{"bytes", bytes ? Json(*bytes) : Json()}};
}

static CommandResult set_language(CommandContext& context)
{
    auto code = TRY(context.arg<std::string>("lang"));
    auto language = TRY(context.state<Language>("language"));
    Lang requested = lang_from_code(code);
    // Choosing the current language again ends here, so the menu is rebuilt only for a real
    // change.
    if (requested == language->current())
        return Json();
    language->set(requested);
    TRY(context.app().shell().install_menu(requested));
    return Json();
}

static CommandResult postman_import_cancel(CommandContext& context)
{
    auto cancel = TRY(context.state<postman_api::ImportCancel>("cancel"));
    cancel->cancel_running();
    return Json();
}

// The argument names listed here must match those the handlers ask for, such as "lang".
void register_app_commands(dispatch::CommandTable& table)
{
    table.add("app_info", dispatch::RunMode::Quick, {}, app_info);
    table.add("page_memory", dispatch::RunMode::Quick, {}, page_memory);
    table.add("set_language", dispatch::RunMode::Quick, {"lang"}, set_language);
    table.add("postman_import_cancel", dispatch::RunMode::Quick, {}, postman_import_cancel);
}

} // namespace lk::app

namespace lk {

namespace {

// A member added to AppInfo reaches the page only if it gets a row here.
constexpr std::array app_info_fields {
    json_field<&app::AppInfo::version>("version", JsonPresence::Required),
    json_field<&app::AppInfo::data_dir>("dataDir", JsonPresence::Required),
    json_field<&app::AppInfo::user_agent>("userAgent", JsonPresence::Required),
    json_field<&app::AppInfo::backup_dir>("backupDir", JsonPresence::Required),
};

} // namespace

LK_JSON_RECORD_CODEC(app::AppInfo, "struct AppInfo", app_info_fields)

} // namespace lk
