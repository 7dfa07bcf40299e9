/*
 * Turns GTK's drag signals on a view into file events with local paths. Motion and drop both ask
 * for the dragged data, and the data handler tells the paths once they arrive. The handlers share
 * one `FileDrop`, whose flags say whether the drag is inside and whether the data answers a drop.
 * Drags that are not claimed go on to the view's other handlers.
 */
#include "shell/gtk/file_drop.h"

#include <gtk/gtk.h>

namespace lk::shell::gtk {

namespace {

// One drag over the view at a time. Owned by the view: freed with it.
struct FileDrop {
    std::function<void(Json)> tell;
    GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
    bool inside = false;
    bool dropping = false;
    // GTK says "leave" just before a drop: the leave is told only when no drop follows.
    guint pending_leave = 0;

    // The idle callback holds a bare pointer to this object, so it must not outlive it.
    ~FileDrop()
    {
        if (pending_leave)
            g_source_remove(pending_leave);
    }
};

Json drop_event(const char* type, Json paths) { return Json {{"type", type}, {"paths", std::move(paths)}}; }

bool carries_outside_files(FileDrop* drop, GdkDragContext* context)
{
    // GTK knows the source widget only for drags begun in this same program.
    if (gtk_drag_get_source_widget(context))
        return false; // a drag the page started
    for (GList* it = gdk_drag_context_list_targets(context); it; it = it->next) {
        if (GDK_POINTER_TO_ATOM(it->data) == drop->uri_list)
            return true;
    }
    return false;
}

void cancel_pending_leave(FileDrop* drop)
{
    if (drop->pending_leave) {
        g_source_remove(drop->pending_leave);
        drop->pending_leave = 0;
    }
}

gboolean on_motion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer data)
{
    auto* drop = static_cast<FileDrop*>(data);
    if (!carries_outside_files(drop, context))
        return FALSE;
    // Movement after a leave shows that the drag is still here, so the leave is not told.
    cancel_pending_leave(drop);
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    if (!drop->inside) {
        // Entering: the paths come with the data, asked for once.
        drop->inside = true;
        gtk_drag_get_data(view, context, drop->uri_list, time);
    } else {
        drop->tell(drop_event("over", Json::array()));
    }
    return TRUE;
}

void on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data)
{
    auto* drop = static_cast<FileDrop*>(data);
    if (!drop->inside || !carries_outside_files(drop, context))
        return;
    cancel_pending_leave(drop);
    // Put off until the main loop is idle. On a drop, `on_drop` cancels it first and the page
    // hears only "drop"; otherwise it runs and the page hears "leave".
    drop->pending_leave = g_idle_add(
        [](gpointer data) -> gboolean {
            auto* drop = static_cast<FileDrop*>(data);
            // Cleared first, because the source ends with this call and a later cancel would try
            // to remove an id that is gone.
            drop->pending_leave = 0;
            drop->inside = false;
            drop->tell(drop_event("leave", Json::array()));
            return G_SOURCE_REMOVE;
        },
        drop);
}

gboolean on_drop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer data)
{
    auto* drop = static_cast<FileDrop*>(data);
    if (!carries_outside_files(drop, context))
        return FALSE;
    cancel_pending_leave(drop);
    // The data arrives through the same signal as on entering; this flag is how `on_data` tells
    // the two apart.
    drop->dropping = true;
    gtk_drag_get_data(view, context, drop->uri_list, time);
    return TRUE;
}

void on_data(
    GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time, gpointer data)
{
    auto* drop = static_cast<FileDrop*>(data);
    if (!carries_outside_files(drop, context))
        return;
    // The data was asked for here: the web view does not see it.
    g_signal_stop_emission_by_name(view, "drag-data-received");
    gchar** uris = gtk_selection_data_get_uris(selection);
    Json paths = paths_of_uri_list(uris);
    g_strfreev(uris);
    if (drop->dropping) {
        // Both flags are reset before telling, so the next drag counts as entering and asks for
        // its paths anew.
        drop->dropping = false;
        drop->inside = false;
        drop->tell(drop_event("drop", std::move(paths)));
        // The drag is finished only now that its data was read. FALSE tells the source not to
        // delete its files, as this is a copy.
        gtk_drag_finish(context, TRUE, FALSE, time);
    } else {
        drop->tell(drop_event("over", std::move(paths)));
    }
}

} // namespace

// A null list gives an empty array. Percent escapes are decoded, so a file written as "a%20b"
// becomes "a b".
Json paths_of_uri_list(const char* const* uris)
{
    Json paths = Json::array();
    for (auto* it = uris; it && *it; ++it) {
        g_autofree gchar* path = g_filename_from_uri(*it, nullptr, nullptr);
        if (path)
            paths.push_back(path);
    }
    return paths;
}

void attach_file_drop(GtkWidget* view, std::function<void(Json)> tell)
{
    auto* drop = new FileDrop {.tell = std::move(tell)};
    // Call this once per view: a second call would replace the stored object and free the first
    // one while its signal handlers still point to it.
    g_object_set_data_full(
        G_OBJECT(view), "larkspire-file-drop", drop, [](gpointer p) { delete static_cast<FileDrop*>(p); });
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), drop);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), drop);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), drop);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), drop);
}

} // namespace lk::shell::gtk
