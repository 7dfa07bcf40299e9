#pragma once

#include <functional>
#include <string_view>

#include "support/json.h"

typedef struct _GtkWidget GtkWidget;

namespace lk::shell::gtk {

// The shell's event that tells the page about files dragged onto the window.
inline constexpr std::string_view file_drop_event = "file-drop";

// Files dragged from outside onto the web view reach the page as their real
// paths, not as page drag events: {type: "over", paths} when the drag enters,
// {type: "over", paths: []} while it moves, {type: "drop", paths} on the drop
// and {type: "leave", paths: []} when it leaves. Drags that start in the page
// itself, or carry no files, stay the page's own. Main thread only.
void attach_file_drop(GtkWidget* view, std::function<void(Json)> tell);

// The local paths of a "text/uri-list"; addresses that are not local files are left out.
Json paths_of_uri_list(const char* const* uris);

} // namespace lk::shell::gtk
