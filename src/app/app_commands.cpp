#include "app/app_commands.h"

#include "app/data_dir.h"
#include "app/version.h"
#include "dispatch/app.h"
#include "i18n/language.h"
#include "postman_api/import_cancel.h"

namespace lk::app {

using dispatch::CommandContext;
using dispatch::CommandResult;

// A path as text; bytes that are not UTF-8 become U+FFFD.
static std::string path_text(const std::filesystem::path& path)
{
    const std::string& raw = path.native();
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        auto c = static_cast<unsigned char>(raw[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        bool valid = length > 0 && i + length <= raw.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(raw[i + k]) >> 6) == 0x2;
        if (valid) {
            out.append(raw, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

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
    cancel->requested = true;
    return Json();
}

void register_app_commands(dispatch::CommandTable& table)
{
    table.add("app_info", dispatch::RunMode::Quick, app_info);
    table.add("set_language", dispatch::RunMode::Quick, set_language);
    table.add("postman_import_cancel", dispatch::RunMode::Quick, postman_import_cancel);
}

} // namespace lk::app
