#pragma once

// The native menu bar of the main window, built from the menu table of
// app/menu.h, with its accelerators in one accelerator group.
//
// For GtkShell::install_menu(lang): build a new NativeMenu with the main window
// and a callback that emits the page event "menu" (app::menu_event_name) with
// the id as a JSON string, then `attach` it to the box at the top of the window
// (it goes first in the box). Destroying the previous NativeMenu removes its bar
// and accelerators, so keep exactly one alive per window. "Toggle Full Screen",
// "Close Window" and the standard items (edit commands, minimize, maximize,
// about, exit) act on the window themselves and never reach the callback.
// Needs GTK and WebKitGTK (the edit commands go to a focused web view).

#include <functional>
#include <memory>
#include <string>

#include "support/message.h"
#include "support/result.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkBox GtkBox;
typedef struct _GtkAccelGroup GtkAccelGroup;

namespace lk::shell::gtk {

// Called on the main thread with the id of a chosen item that the page handles.
using MenuChosen = std::function<void(const std::string& id)>;

// Owns the menu bar and its accelerator group. Main thread only.
class NativeMenu {
public:
    static Result<std::unique_ptr<NativeMenu>> build(Lang lang, GtkWindow* window, MenuChosen on_chosen);
    ~NativeMenu();
    NativeMenu(const NativeMenu&) = delete;
    NativeMenu& operator=(const NativeMenu&) = delete;

    // Packs the bar first into the box and adds the accelerators to the window. A key
    // pressed in the focused web view reaches the page first and an accelerator only
    // when the page leaves it, so that it runs after the keys typed before it.
    void attach(GtkBox* box);

    GtkWidget* menu_bar() const { return m_menu_bar; }
    GtkAccelGroup* accel_group() const { return m_accel_group; }
    // The item of a custom entry by its id (its widget name); null when absent.
    GtkWidget* find_item(const std::string& id) const;

    struct Handler;

private:
    NativeMenu() = default;

    GtkWindow* m_window = nullptr;
    GtkWidget* m_menu_bar = nullptr;
    GtkAccelGroup* m_accel_group = nullptr;
    bool m_accels_on_window = false;
    unsigned long m_key_handler = 0;
    std::unique_ptr<Handler> m_handler;
};

} // namespace lk::shell::gtk
