/*
 * Runs the main window around the web view: it restores the kept geometry, loads the first page,
 * follows size and state changes, and saves them on closing. GTK and WebKit signals enter through
 * small free functions that pass them to the `ShellWindow` given as their data, so the object must
 * stay at one address. A user's close request first goes to the page with a time limit, while
 * `close` acts at once. `close` clears the window and view pointers, which the other methods test
 * to see whether there is still a window.
 */
#include "shell/gtk/shell_window.h"

#include <algorithm>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/native_dialogs.h"
#include "shell/gtk/navigation_policy.h"

namespace lk::shell::gtk {

namespace {

// How long the page may take to write what is pending before the window closes.
constexpr guint close_answer_ms = 3000;

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<ShellWindow*>(data)->configured();
    // FALSE lets GTK go on handling the event; the handler only takes note of it.
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    static_cast<ShellWindow*>(data)->state_changed(event);
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<ShellWindow*>(data)->request_close();
    // TRUE stops GTK from destroying the window itself, so the page gets its time to answer and
    // `close` does the destroying.
    return TRUE;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
{
    return static_cast<ShellWindow*>(data)->script_dialog(dialog);
}

// WebDriver and window.close() close the window through the web view, at once.
void on_view_close(WebKitWebView*, gpointer data) { static_cast<ShellWindow*>(data)->close(); }

// Destroying the window ends the GTK main loop.
void on_destroy(GtkWidget*, gpointer) { gtk_main_quit(); }

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
{
    static_cast<ShellWindow*>(data)->page_process_ended(static_cast<int>(reason));
}

} // namespace

ShellWindow::ShellWindow(const ShellContext& context, Options options, WebKitWebView* view)
    : m_context(context), m_options(std::move(options)), m_view(view)
{
    const auto& window_config = config();
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(on_script_dialog), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), window_config.title.c_str());
    gtk_widget_set_name(m_window, window_config.label.c_str());
    GdkGeometry minimum {};
    minimum.min_width = window_config.min_width;
    minimum.min_height = window_config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    m_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(m_box), GTK_WIDGET(m_view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), m_box);
    // The kept geometry is applied before the handlers below are connected and before `show` puts
    // the window on screen.
    restore_state();
    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);

    // `g_object_get` writes a gboolean through the pointer, so a local of exactly that type
    // receives it.
    gboolean prefer_dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
    m_prefer_dark_at_start = prefer_dark;
}

ShellWindow::~ShellWindow()
{
    // The pending timeout holds a raw pointer to this object and would fire on a destroyed one.
    if (m_close_fallback)
        g_source_remove(m_close_fallback);
    m_menu.reset();
    if (m_window)
        gtk_widget_destroy(m_window);
}

// False once the window is closed, and also while the view has no address yet, since an empty one
// is tested in its place.
bool ShellWindow::showing_own_page() const
{
    if (!m_view)
        return false;
    const char* uri = webkit_web_view_get_uri(m_view);
    return is_app_address(uri ? uri : "");
}

void ShellWindow::show()
{
    if (!m_window)
        return;
    std::string address = std::string(app_origin) + config().content;
    webkit_web_view_load_uri(m_view, address.c_str());
    gtk_widget_show_all(m_window);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

// Loads the first page again after its web process ended, with the cause in the query, as in
// "/index.html?recovered=memory". An end asked for through the API is left alone, and so is
// anything after the window has closed.
void ShellWindow::page_process_ended(int reason)
{
    // A page that ends again at once is not loaded in a loop.
    constexpr std::int64_t again_within_us = 10'000'000;
    if (!m_view || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    std::int64_t now = g_get_monotonic_time();
    // Times are in microseconds, and 0 stands for no recovery so far. After a recovery at 100 s,
    // an end at 105 s is not reloaded, while one at 110 s is.
    if (m_recovered_at != 0 && now - m_recovered_at < again_within_us)
        return;
    m_recovered_at = now;
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory" : "crashed";
    std::string address = std::string(app_origin) + config().content + "?recovered=" + why;
    webkit_web_view_load_uri(m_view, address.c_str());
}

// The old menu is released before the new one is attached to the box. The argument must not be
// null, as it is used at once.
void ShellWindow::set_menu(std::unique_ptr<NativeMenu> menu)
{
    m_menu.reset();
    m_menu = std::move(menu);
    m_menu->attach(GTK_BOX(m_box));
    gtk_widget_show_all(m_menu->menu_bar());
}

// alert and confirm as native boxes; under automation the session answers them.
bool ShellWindow::script_dialog(WebKitScriptDialog* dialog)
{
    if (m_options.automation)
        return false;
    auto type = webkit_script_dialog_get_dialog_type(dialog);
    // False leaves the other dialog kinds, such as prompt, to WebKit's own handling.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)
        return false;
    bool confirmed = run_script_box(GTK_WINDOW(m_window), m_context.config().product_name,
        webkit_script_dialog_get_message(dialog), type == WEBKIT_SCRIPT_DIALOG_CONFIRM);
    // An alert has no result to set; this setter is for confirm dialogs.
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
    return true;
}

// A kept position on a monitor that is gone would put the window out of sight.
bool ShellWindow::on_some_monitor(int x, int y) const
{
    GdkDisplay* display = gtk_widget_get_display(m_window);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle area {};
        // On a monitor spanning 0 to 1920 across, x may run from -39 to 1919: at -40 the sum is 0,
        // which is not beyond the edge. No such slack is given upwards, so y = -1 is refused.
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        // The title bar's corner must be on it.
        if (x + 40 > area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height)
            return true;
    }
    return false;
}

// Starts from the configured size, then lays over it what was kept for this window's label. Size
// and position are judged separately, so a position that is off every monitor does not lose the
// kept size.
void ShellWindow::restore_state()
{
    const auto& window_config = config();
    gtk_window_set_default_size(GTK_WINDOW(m_window), window_config.width, window_config.height);
    m_state.width = window_config.width;
    m_state.height = window_config.height;
    if (m_options.state_folder.empty())
        return;
    auto saved = load_window_states(m_options.state_folder);
    auto it = saved.find(window_config.label);
    if (it == saved.end())
        return;
    const WindowState& kept = it->second;
    if (kept.width > 0 && kept.height > 0) {
        // A kept size is raised to the minimum: with 960 by 600 as the minimum, 800 by 700 becomes
        // 960 by 700.
        m_state.width = std::max(kept.width, window_config.min_width);
        m_state.height = std::max(kept.height, window_config.min_height);
        gtk_window_set_default_size(GTK_WINDOW(m_window), m_state.width, m_state.height);
    }
    if (kept.x && kept.y && on_some_monitor(*kept.x, *kept.y)) {
        m_state.x = kept.x;
        m_state.y = kept.y;
        gtk_window_move(GTK_WINDOW(m_window), *kept.x, *kept.y);
    }
    gtk_window_set_decorated(GTK_WINDOW(m_window), kept.decorated);
    // The maximized and fullscreen flags in `m_state` are not set here; `state_changed` fills them
    // in when GTK reports the new state.
    if (kept.maximized)
        gtk_window_maximize(GTK_WINDOW(m_window));
    if (kept.fullscreen)
        gtk_window_fullscreen(GTK_WINDOW(m_window));
    // NOTE: a window kept as hidden is shown all the same: the app has no other window.
}

// Must run while the window still exists, since visibility and decoration are read from the
// widget. Without a state folder nothing is kept.
void ShellWindow::save_state()
{
    if (m_options.state_folder.empty() || !m_window)
        return;
    m_state.visible = gtk_widget_get_visible(m_window);
    m_state.decorated = gtk_window_get_decorated(GTK_WINDOW(m_window));
    // The stored states are read again and one entry is replaced, so those under other labels
    // stay.
    auto states = load_window_states(m_options.state_folder);
    states[config().label] = m_state;
    (void)save_window_states(m_options.state_folder, states); // a failed save loses only the geometry
}

void ShellWindow::configured()
{
    // A maximized or fullscreen size is not recorded, so `m_state` keeps the last normal geometry,
    // the one to return to when the window is restored in a later run.
    if (m_state.maximized || m_state.fullscreen)
        return;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
    gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
    m_state.width = width;
    m_state.height = height;
    m_state.x = x;
    m_state.y = y;
}

void ShellWindow::state_changed(const GdkEventWindowState* event)
{
    m_state.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    m_state.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

// Asks the page to finish first and starts a timer that closes the window if nothing else has done
// so after 3000 ms. Without a callback to ask the page, the timer alone closes it.
void ShellWindow::request_close()
{
    // A second request while the timer runs closes at once, so an impatient user need not wait. A
    // page that is not the app's own is not asked.
    if (m_close_fallback || !showing_own_page()) {
        close();
        return;
    }
    m_close_fallback = g_timeout_add(
        close_answer_ms,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<ShellWindow*>(data);
            // The source is removed by the return value below, so the id is cleared first;
            // otherwise `close` would remove it as well.
            self->m_close_fallback = 0;
            self->close();
            return G_SOURCE_REMOVE;
        },
        this);
    if (m_options.ask_page_to_close)
        m_options.ask_page_to_close();
}

// Closes without asking the page, and may be called again: the timer is cancelled first, and a
// call with no window left does nothing more.
void ShellWindow::close()
{
    if (m_close_fallback) {
        g_source_remove(m_close_fallback);
        m_close_fallback = 0;
    }
    if (!m_window)
        return;
    save_state();
    m_menu.reset();
    GtkWidget* closing = m_window;
    // Both pointers are cleared before the destroy call, because its signals run inside it: a
    // nested `close` then returns early, and the view, destroyed with its window, is no longer
    // used.
    m_window = nullptr;
    m_view = nullptr;
    gtk_widget_destroy(closing);
}

} // namespace lk::shell::gtk
