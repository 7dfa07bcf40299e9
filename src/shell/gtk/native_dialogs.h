#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/json.h"

typedef struct _GtkWindow GtkWindow;

namespace lk::shell::gtk {

// The page's alert (OK) or confirm (OK and Cancel) as a native box; true for OK.
// Modal: it runs until the user answers.
bool run_script_box(GtkWindow* parent, const std::string& title, std::string_view message, bool with_cancel);

enum class FileDialogKind { Open, Save };

// The system's file chooser. Open takes {directory, multiple, filters, title,
// defaultPath} and answers null (cancelled) or an array of paths; Save takes
// {defaultPath, filters, title} and answers null or the chosen path. Filters
// are [{name, extensions: ["json", ...]}].
void show_file_dialog(GtkWindow* parent, FileDialogKind kind, const Json& options, std::function<void(Json)> done);

} // namespace lk::shell::gtk
