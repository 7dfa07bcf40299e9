/*
 * Carries out the page's window, zoom, theme and dialog commands by name. A command passes the
 * permission check, then the check for an open window, and then goes to its branch. Each branch
 * answers through `pending`; the file dialogs do so from a callback, the others before returning.
 */
#include "shell/gtk/window_commands.h"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/native_dialogs.h"
#include "shell/gtk/shell_permissions.h"
#include "shell/gtk/shell_window.h"

namespace lk::shell::gtk {

namespace {

void set_zoom(ShellWindow& window, const Json& args, const PendingPtr& pending)
{
    auto factor = args.find("factor");
    // Tested before the view is touched: 1.5 passes, while 0, -1, "2" or no factor at all fails
    // and leaves the zoom as it was.
    if (factor == args.end() || !factor->is_number() || factor->get<double>() <= 0) {
        pending->fail("set_zoom needs a positive number `factor`");
        return;
    }
    webkit_web_view_set_zoom_level(window.view(), factor->get<double>());
    pending->succeed(nullptr);
}

void set_theme(ShellWindow& window, const Json& args, const PendingPtr& pending)
{
    auto theme = args.find("theme");
    // Without a string `theme` the desktop's setting from the window's creation comes back; any
    // string other than "dark" selects the light variant.
    bool dark = window.prefer_dark_at_start();
    if (theme != args.end() && theme->is_string())
        dark = theme->get<std::string>() == "dark";
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    pending->succeed(nullptr);
}

void start_dragging(ShellWindow& window, const PendingPtr& pending)
{
    // The command brings no GDK event with it, so the pointer's position is asked from the seat,
    // and button 1 with the current time stands for the press.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window.window()));
    int x = 0;
    int y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(window.window()), 1, x, y, GDK_CURRENT_TIME);
    pending->succeed(nullptr);
}

} // namespace

void run_window_command(ShellWindow& window, const std::string& name, const Json& args, const PendingPtr& pending)
{
    if (!shell_command_allowed(window.config().label, name)) {
        pending->fail(fmt::format("{} not allowed: the page's permissions do not grant it", name));
        return;
    }
    // The helpers below use the window's widget and view unchecked, so this has to come first.
    if (!window.window()) {
        pending->fail("The window is closed");
        return;
    }
    if (name == "plugin:webview|set_zoom") {
        set_zoom(window, args, pending);
    } else if (name == "plugin:window|set_theme") {
        set_theme(window, args, pending);
    } else if (name == "plugin:window|start_dragging") {
        start_dragging(window, pending);
    } else if (name == "plugin:window|close") {
        // Answered before closing, while the page that waits for the reply is still there.
        pending->succeed(nullptr);
        window.close();
    } else if (name == "plugin:dialog|open" || name == "plugin:dialog|save") {
        auto kind = name == "plugin:dialog|open" ? FileDialogKind::Open : FileDialogKind::Save;
        // Captured by value, since the reference parameter may be gone when the user answers.
        show_file_dialog(GTK_WINDOW(window.window()), kind, args, [pending](Json answer) { pending->succeed(answer); });
    } else {
        pending->fail(fmt::format("{} is not available here", name));
    }
}

} // namespace lk::shell::gtk
