#include "shell/gtk/web_storage.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include <webkit2/webkit2.h>

namespace lk::shell::gtk {

// A folder only this user may enter, also when it was there before.
static bool make_private_folder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return ::chmod(folder.c_str(), 0700) == 0;
}

WebKitWebsiteDataManager* new_website_data_manager(const std::filesystem::path& data_folder)
{
    std::filesystem::path base = data_folder / "WebKit";
    std::filesystem::path data = base / "data";
    std::filesystem::path cache = base / "cache";
    // The web view is made before the start-up makes the data directory: one
    // that is missing is made here, private too.
    std::error_code ignored;
    if (!data_folder.empty())
        std::filesystem::create_directories(data_folder.parent_path(), ignored);
    bool kept = !data_folder.empty() && (::mkdir(data_folder.c_str(), 0700) == 0 || errno == EEXIST) &&
        make_private_folder(base) && make_private_folder(data) && make_private_folder(cache);
    if (!kept)
        return webkit_website_data_manager_new_ephemeral();
    return WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
        data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
}

void clear_inspector_environment()
{
    for (const char* name : {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"})
        ::unsetenv(name);
}

} // namespace lk::shell::gtk
