#pragma once

#include <filesystem>

typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;

namespace lk::shell::gtk {

// WebKit's own stores (the page's local storage, the HSTS store, caches) kept in
// "WebKit" under the data directory, readable by this user only; with no data
// directory nothing is kept on disk. The caller owns the reference.
WebKitWebsiteDataManager* new_website_data_manager(const std::filesystem::path& data_folder);

// Outside automation nothing may drive the page through WebKit's remote
// inspector: the variables that would start it are cleared before WebKit starts.
void clear_inspector_environment();

} // namespace lk::shell::gtk
