#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "shell/gtk/native_menu.h"
#include "shell/gtk/shell_context.h"
#include "shell/gtk/window_state.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventWindowState GdkEventWindowState;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitScriptDialog WebKitScriptDialog;

namespace lk::shell::gtk {

// The main window around its web view: its geometry kept between runs, the
// native menu bar, alert and confirm boxes, and closing. Main thread only.
class ShellWindow {
public:
    struct Options {
        // Under automation the session answers the page's alert and confirm.
        bool automation = false;
        // Where ".window-state.json" is kept; empty keeps none.
        std::filesystem::path state_folder;
        // Asks the page to get ready to close; the window closes when the
        // page closes it or after a while.
        std::function<void()> ask_page_to_close;
    };

    // Packs the view (floating, taken over) into a new window with the kept geometry.
    ShellWindow(const ShellContext& context, Options options, WebKitWebView* view);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    // None once the window was closed.
    GtkWidget* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }
    const WindowConfig& config() const { return m_context.config().window; }
    bool showing_own_page() const;
    // The dark theme setting the desktop had when the window was made.
    bool prefer_dark_at_start() const { return m_prefer_dark_at_start; }

    // Loads the first page and shows the window.
    void show();
    // The menu bar, replacing the one shown before.
    void set_menu(std::unique_ptr<NativeMenu> menu);

    // Closing asks the page first, so that its pending writes (drafts, settings)
    // reach the core; a page that does not answer in time is closed anyway, and
    // asking again closes at once.
    void request_close();
    void close();
    void save_state();

    // Signal handlers.
    bool script_dialog(WebKitScriptDialog* dialog);
    // The web process ended (a crash, or the system ended it for its memory): the page
    // is loaded again with the reason, reopens its tabs from their drafts and says so.
    void page_process_ended(int reason);
    void configured();
    void state_changed(const GdkEventWindowState* event);

private:
    bool on_some_monitor(int x, int y) const;
    void restore_state();

    const ShellContext& m_context;
    Options m_options;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_box = nullptr;
    WebKitWebView* m_view = nullptr;
    std::unique_ptr<NativeMenu> m_menu;
    WindowState m_state;
    unsigned m_close_fallback = 0;
    // When the page was last loaded again after its process ended (monotonic µs).
    std::int64_t m_recovered_at = 0;
    bool m_prefer_dark_at_start = false;
};

} // namespace lk::shell::gtk
