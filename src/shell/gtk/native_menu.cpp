/*
 * Builds a GTK menu bar from the app's menu table and carries out what the user picks. Each entry
 * that is not a separator carries a small record with its id, kind and action; activation reads it
 * and either acts on the window, sends an edit command to the focused widget, or passes the id to
 * the page callback. All records point to one shared handler, whose window pointer GObject clears
 * when the window goes. The bar works only after it has been built and then attached, and
 * attaching also connects the accelerators and the key handler.
 */
#include "shell/gtk/native_menu.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/base/menu.h"

namespace lk::shell::gtk {

// What every item's signal handler reaches: the window (cleared when it goes)
// and the page callback.
struct NativeMenu::Handler {
    GtkWindow* window = nullptr;
    MenuChosen on_chosen;
    app::AboutInfo about;
};

namespace {

struct ItemData {
    // Borrowed: the handler belongs to the NativeMenu, whose destructor destroys the items before
    // its members are released.
    NativeMenu::Handler* handler;
    std::string id;
    app::MenuEntry::Kind kind;
    app::StandardAction action;
};

void free_item_data(gpointer data, GClosure*) { delete static_cast<ItemData*>(data); }

void toggle_fullscreen(GtkWindow* window)
{
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    // A window that is not realized yet has no GDK window, so there is no state to read or toggle.
    if (!surface)
        return;
    if (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN)
        gtk_window_unfullscreen(window);
    else
        gtk_window_fullscreen(window);
}

void run_edit_command(GtkWindow* window, app::StandardAction action)
{
    GtkWidget* focus = gtk_window_get_focus(window);
    if (!focus)
        return;
    if (WEBKIT_IS_WEB_VIEW(focus)) {
        const char* command = nullptr;
        switch (action) {
        case app::StandardAction::Undo: command = WEBKIT_EDITING_COMMAND_UNDO; break;
        case app::StandardAction::Redo: command = WEBKIT_EDITING_COMMAND_REDO; break;
        case app::StandardAction::Cut: command = WEBKIT_EDITING_COMMAND_CUT; break;
        case app::StandardAction::Copy: command = WEBKIT_EDITING_COMMAND_COPY; break;
        case app::StandardAction::Paste: command = WEBKIT_EDITING_COMMAND_PASTE; break;
        case app::StandardAction::SelectAll: command = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
        // An action without an editing command leaves here, so a null command name never reaches
        // WebKit.
        default: return;
        }
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focus), command);
        return;
    }
    if (GTK_IS_EDITABLE(focus)) {
        GtkEditable* editable = GTK_EDITABLE(focus);
        // Native text fields offer these four actions through GtkEditable; undo and redo do
        // nothing here. The end position -1 in the selection means up to the end of the text.
        switch (action) {
        case app::StandardAction::Cut: gtk_editable_cut_clipboard(editable); break;
        case app::StandardAction::Copy: gtk_editable_copy_clipboard(editable); break;
        case app::StandardAction::Paste: gtk_editable_paste_clipboard(editable); break;
        case app::StandardAction::SelectAll: gtk_editable_select_region(editable, 0, -1); break;
        default: break;
        }
    }
}

void run_standard(NativeMenu::Handler& handler, app::StandardAction action)
{
    GtkWindow* window = handler.window;
    if (!window)
        return;
    switch (action) {
    // Requests a close as the title bar's button does, so a delete-event handler on the window can
    // still refuse it.
    case app::StandardAction::Quit: gtk_window_close(window); break;
    case app::StandardAction::Minimize: gtk_window_iconify(window); break;
    case app::StandardAction::Maximize:
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
        break;
    case app::StandardAction::About:
        // The arguments are property name and value pairs, and the closing null ends the list.
        gtk_show_about_dialog(window, "program-name", handler.about.name.c_str(), "version",
            handler.about.version.c_str(), "comments", handler.about.description.c_str(), nullptr);
        break;
    default: run_edit_command(window, action); break;
    }
}

void on_activate(GtkMenuItem*, gpointer data)
{
    auto& item = *static_cast<ItemData*>(data);
    auto& handler = *item.handler;
    // Standard entries are told apart by their action; the others are looked up by id, and only
    // those meant for the page reach the callback.
    if (item.kind == app::MenuEntry::Kind::Standard) {
        run_standard(handler, item.action);
        return;
    }
    switch (app::menu_action(item.id)) {
    case app::MenuAction::ToggleFullscreen:
        if (handler.window)
            toggle_fullscreen(handler.window);
        break;
    case app::MenuAction::CloseWindow:
        if (handler.window)
            gtk_window_close(handler.window);
        break;
    case app::MenuAction::EmitToPage:
        if (handler.on_chosen)
            handler.on_chosen(item.id);
        break;
    }
}

GtkWidget* make_entry(const app::MenuEntry& entry, NativeMenu::Handler& handler, GtkAccelGroup* accel_group)
{
    if (entry.kind == app::MenuEntry::Kind::Separator)
        return gtk_separator_menu_item_new();
    GtkWidget* widget = gtk_menu_item_new_with_label(entry.label.c_str());
    if (entry.kind == app::MenuEntry::Kind::Item) {
        // The widget name holds the id, which is how find_named finds the item again; standard
        // entries get no name of their own.
        gtk_widget_set_name(widget, entry.id.c_str());
        if (entry.accelerator) {
            // A text GTK cannot read leaves the item without an accelerator.
            auto text = app::gtk_accelerator_text(*entry.accelerator);
            guint key = 0;
            GdkModifierType modifiers {};
            if (text)
                gtk_accelerator_parse(text->c_str(), &key, &modifiers);
            // The key is still 0 when there was no text or GTK could not parse it, so one test
            // covers both cases.
            if (key != 0)
                gtk_widget_add_accelerator(widget, "activate", accel_group, key, modifiers, GTK_ACCEL_VISIBLE);
        }
    }
    auto* data = new ItemData {&handler, entry.id, entry.kind, entry.action};
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate), data, free_item_data, GConnectFlags {});
    return widget;
}

// GTK runs a window's accelerators before the focused widget sees the key, while a web
// view hands keys to its page one after another: a shortcut typed right after some
// letters would run before the page had them (a send with half the URL typed). So a
// key goes to the web view first; the view gives back what the page did not handle,
// and then the accelerators have it. Always handled here: the default handler would
// give the key to the view once more.
gboolean on_window_key_press(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    GtkWindow* window = GTK_WINDOW(widget);
    GtkWidget* focus = gtk_window_get_focus(window);
    // With the focus elsewhere, such as in a native text field, GTK's default order applies:
    // accelerators first, then the widget.
    if (!focus || !WEBKIT_IS_WEB_VIEW(focus))
        return GDK_EVENT_PROPAGATE;
    // True means the focused view or one of its parents handled the key; only on false are the
    // accelerators tried.
    if (!gtk_window_propagate_key_event(window, event))
        gtk_window_activate_key(window, event);
    return GDK_EVENT_STOP;
}

GtkWidget* find_named(GtkWidget* widget, const std::string& name)
{
    if (!widget)
        return nullptr;
    if (GTK_IS_MENU_ITEM(widget)) {
        if (name == gtk_widget_get_name(widget))
            return widget;
        // A submenu is attached to its item and is not among the item's container children, so it
        // is followed explicitly; an item without one passes null, which ends the recursion.
        return find_named(gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)), name);
    }
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    // Only the list is freed on return; the child widgets still belong to their container.
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = find_named(GTK_WIDGET(child->data), name);
    return found;
}

} // namespace

Result<std::unique_ptr<NativeMenu>> NativeMenu::build(Lang lang, GtkWindow* window, MenuChosen on_chosen)
{
    std::unique_ptr<NativeMenu> menu(new NativeMenu());
    menu->m_handler = std::make_unique<Handler>();
    menu->m_handler->on_chosen = std::move(on_chosen);
    menu->m_handler->about = app::about_info(lang);
    if (window) {
        menu->m_window = window;
        menu->m_handler->window = window;
        // GObject sets both pointers to null when the window is destroyed, so later activations
        // and the destructor can test them. Each address is registered separately and must be
        // removed separately.
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&menu->m_window));
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&menu->m_handler->window));
    }

    menu->m_accel_group = gtk_accel_group_new();
    menu->m_menu_bar = gtk_menu_bar_new();
    // Turns the floating reference into one owned by this object, so the bar exists before it is
    // attached and until the destructor releases it.
    g_object_ref_sink(menu->m_menu_bar);
    for (const auto& submenu : app::menu_layout(lang)) {
        GtkWidget* title = gtk_menu_item_new_with_label(submenu.title.c_str());
        GtkWidget* list = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(list), menu->m_accel_group);
        for (const auto& entry : submenu.entries)
            gtk_menu_shell_append(GTK_MENU_SHELL(list), make_entry(entry, *menu->m_handler, menu->m_accel_group));
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), list);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu->m_menu_bar), title);
    }
    return menu;
}

NativeMenu::~NativeMenu()
{
    // A null window is already gone, so every step that touches it is skipped.
    if (m_window && m_accels_on_window)
        gtk_window_remove_accel_group(m_window, m_accel_group);
    if (m_window && m_key_handler != 0)
        g_signal_handler_disconnect(m_window, m_key_handler);
    if (m_menu_bar) {
        // Destroying the bar takes its items and their signal records along, while the handler
        // they point to still exists; the unref then gives back the reference taken in build.
        gtk_widget_destroy(m_menu_bar);
        g_object_unref(m_menu_bar);
    }
    if (m_accel_group)
        g_object_unref(m_accel_group);
    if (m_window) {
        // Without this, GObject would write null into freed memory when the window goes after this
        // menu.
        g_object_remove_weak_pointer(G_OBJECT(m_window), reinterpret_cast<gpointer*>(&m_window));
        if (m_handler && m_handler->window)
            g_object_remove_weak_pointer(G_OBJECT(m_handler->window), reinterpret_cast<gpointer*>(&m_handler->window));
    }
}

void NativeMenu::attach(GtkBox* box)
{
    gtk_box_pack_start(box, m_menu_bar, FALSE, FALSE, 0);
    // Packing puts the bar after the children already in the box, so it is then moved to the first
    // place.
    gtk_box_reorder_child(box, m_menu_bar, 0);
    gtk_widget_show_all(m_menu_bar);
    // The flag keeps a second call from adding the accelerator group and the key handler twice.
    if (m_window && !m_accels_on_window) {
        gtk_window_add_accel_group(m_window, m_accel_group);
        m_accels_on_window = true;
        m_key_handler = g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_window_key_press), nullptr);
    }
}

GtkWidget* NativeMenu::find_item(const std::string& id) const { return find_named(m_menu_bar, id); }

} // namespace lk::shell::gtk
