#include "app/app_commands.h"

#include "app/base/data_dir.h"
#include "app/base/version.h"
#include "dispatch/app.h"
#include "i18n/language.h"
#include "postman_api/import_cancel.h"
#include "support/utf8.h"

namespace lk::app {

using dispatch::CommandContext;
using dispatch::CommandResult;

static CommandResult app_info(CommandContext&)
{
    auto dir = data_dir();
    Json info = Json::object();
    info["version"] = app_version;
    info["dataDir"] = path_text(dir);
    info["userAgent"] = user_agent;
    info["backupDir"] = path_text(dir.empty() ? std::filesystem::path() : dir / "Backups");
    return info;
}

static CommandResult set_language(CommandContext& context)
{
    auto code = TRY(context.arg<std::string>("lang"));
    auto language = TRY(context.state<Language>("language"));
    Lang requested = lang_from_code(code);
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

void register_app_commands(dispatch::CommandTable& table)
{
    table.add("app_info", dispatch::RunMode::Quick, app_info);
    table.add("set_language", dispatch::RunMode::Quick, set_language);
    table.add("postman_import_cancel", dispatch::RunMode::Quick, postman_import_cancel);
}

} // namespace lk::app
