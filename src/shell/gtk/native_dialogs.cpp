/*
 * Shows GTK's message boxes and file choosers on behalf of the page. The message box blocks in a
 * nested main loop and returns its result directly. The file chooser is set up from JSON options,
 * shown without waiting and answered later: its response handler turns the choice into JSON and
 * passes it to the callback. A heap-allocated request carries the dialog kind and the callback
 * from the first step to the second.
 */
#include "shell/gtk/native_dialogs.h"

#include <filesystem>
#include <memory>

#include <gtk/gtk.h>

namespace lk::shell::gtk {

static std::string string_option(const Json& options, const char* key, std::string fallback = {})
{
    // A missing key or a value of another type gives the fallback, so a badly typed option is
    // ignored instead of raising an error.
    auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : fallback;
}

static bool bool_option(const Json& options, const char* key)
{
    auto it = options.find(key);
    return it != options.end() && it->is_boolean() && it->get<bool>();
}

bool run_script_box(GtkWindow* parent, const std::string& title, std::string_view message, bool with_cancel)
{
    // The view need not end in a null byte, so it is copied before GTK reads it as a C string; the
    // "%s" format keeps percent signs in the message literal.
    std::string text(message);
    GtkWidget* box = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        with_cancel ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, with_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK,
        "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Closing the box without choosing gives another response code, so it counts as false, just
    // like Cancel.
    return response == GTK_RESPONSE_OK;
}

static void add_filters(GtkFileChooser* chooser, const Json& options)
{
    auto filters = options.find("filters");
    if (filters == options.end() || !filters->is_array())
        return;
    for (const auto& filter : *filters) {
        if (!filter.is_object())
            continue;
        GtkFileFilter* file_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(file_filter, string_option(filter, "name").c_str());
        auto extensions = filter.find("extensions");
        if (extensions != filter.end() && extensions->is_array()) {
            for (const auto& extension : *extensions) {
                // An extension such as "json" becomes the pattern "*.json"; entries that are not
                // strings are skipped.
                if (extension.is_string())
                    gtk_file_filter_add_pattern(file_filter, ("*." + extension.get<std::string>()).c_str());
            }
        }
        gtk_file_chooser_add_filter(chooser, file_filter);
    }
}

// Owned by the response handler: freed when the dialog lets the handler go.
struct FileDialogRequest {
    FileDialogKind kind;
    std::function<void(Json)> done;
};

struct TextListDeleter {
    void operator()(GSList* list) const { g_slist_free_full(list, g_free); }
};

static void on_file_response(GtkNativeDialog* dialog, int response, gpointer data)
{
    // Released when this function returns, so after the callback has run; the request must not be
    // freed earlier, since the callback lives in it.
    g_autoptr(GtkNativeDialog) owned = dialog; // the reference the dialog was made with
    auto* request = static_cast<FileDialogRequest*>(data);
    Json answer;
    if (response == GTK_RESPONSE_ACCEPT) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        if (request->kind == FileDialogKind::Save) {
            g_autofree char* path = gtk_file_chooser_get_filename(chooser);
            // Without a local filename the answer stays null, the same as for a cancelled dialog.
            if (path)
                answer = path;
        } else {
            answer = Json::array();
            // The list and its strings both belong to the caller; the deleter frees them once the
            // paths are copied into the array.
            std::unique_ptr<GSList, TextListDeleter> paths(gtk_file_chooser_get_filenames(chooser));
            for (GSList* it = paths.get(); it; it = it->next)
                answer.push_back(static_cast<char*>(it->data));
        }
    }
    request->done(std::move(answer));
}

void show_file_dialog(GtkWindow* parent, FileDialogKind kind, const Json& options, std::function<void(Json)> done)
{
    bool directory = kind == FileDialogKind::Open && bool_option(options, "directory");
    GtkFileChooserAction action = kind == FileDialogKind::Save ? GTK_FILE_CHOOSER_ACTION_SAVE
        : directory                                            ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = string_option(options, "title", kind == FileDialogKind::Save ? "Save" : "Open");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    bool multiple = kind == FileDialogKind::Open && bool_option(options, "multiple");
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (kind == FileDialogKind::Save)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!directory)
        add_filters(chooser, options);
    std::string default_path = string_option(options, "defaultPath");
    if (!default_path.empty()) {
        std::filesystem::path path(default_path);
        // An existing directory is opened as it is. Otherwise the path is split: for Save,
        // "/tmp/out.json" opens /tmp and suggests "out.json", while a bare "out.json" has no
        // parent, so only the name is set. Open uses just the folder part, because GTK accepts a
        // suggested name only when saving.
        if (std::filesystem::is_directory(path)) {
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
        } else {
            if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path()))
                gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
            if (kind == FileDialogKind::Save)
                gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        }
    }
    auto* request = new FileDialogRequest {kind, std::move(done)};
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(on_file_response), request,
        [](gpointer data, GClosure*) { delete static_cast<FileDialogRequest*>(data); }, GConnectFlags(0));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

} // namespace lk::shell::gtk
