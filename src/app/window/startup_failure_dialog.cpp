/*
 * Puts up the native dialogs for a program that cannot start: a plain error box, an error box with
 * three ways out, and two file choosers. A call blocks inside GTK's own nested loop, so it works
 * before any main loop runs. The error box with buttons only reports which way was picked; acting
 * on it, for example by opening a chooser next, is left to the caller. The choosers share one
 * builder and one runner, and answer with a path or with none. No state is kept between calls.
 */
#include "app/window/startup_failure_dialog.h"

#include <gtk/gtk.h>

namespace lk::app {

namespace {

constexpr Message choose_backup_title {"Restore a backup", "Восстановить из копии"};
constexpr Message choose_folder_title {"Choose a data folder", "Выбор папки данных"};
// The underscore marks the mnemonic: the letter after it works with Alt, so "_Open" answers to
// Alt+O.
constexpr Message open_label {"_Open", "_Открыть"};
constexpr Message pick_label {"_Select", "_Выбрать"};
constexpr Message cancel_label {"_Cancel", "_Отмена"};
constexpr Message archives_label {"Backups (*.zip)", "Резервные копии (*.zip)"};

// Runs the dialog, destroys it and lets GTK finish with it.
gint run_and_destroy(GtkWidget* dialog)
{
    // The response must be taken before the widget is destroyed.
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Destroying only queues the work that takes the window off the screen. With no main loop
    // running, this drains the queue so that the box does not linger while the caller goes on.
    while (gtk_events_pending())
        gtk_main_iteration();
    return response;
}

// The chooser's file when accepted.
std::optional<std::filesystem::path> run_chooser(GtkWidget* chooser)
{
    std::optional<std::filesystem::path> picked;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // GTK gives null when the choice has no local file name; the result then stays empty, as
        // after a cancel. The string belongs to the caller, so it is copied into the path and
        // freed with g_free.
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            picked = std::filesystem::path(name);
            g_free(name);
        }
    }
    run_and_destroy(chooser);
    return picked;
}

// Builds a chooser without a parent window, with the cancel button first and the accepting one
// second. The temporary strings live until the call returns, and the last nullptr ends GTK's
// variable list of label and response pairs.
GtkWidget* new_chooser(const Message& title, GtkFileChooserAction action, const Message& accept, Lang lang)
{
    return gtk_file_chooser_dialog_new(std::string(title.in(lang)).c_str(), nullptr, action,
        std::string(cancel_label.in(lang)).c_str(), GTK_RESPONSE_CANCEL, std::string(accept.in(lang)).c_str(),
        GTK_RESPONSE_ACCEPT, nullptr);
}

} // namespace

void show_startup_failure(const std::string& text)
{
    GtkWidget* dialog = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "Larkspire cannot start");
    // The text goes through "%s" because the function takes a printf format: a percent sign in a
    // path or error text would otherwise be read as a directive.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Larkspire cannot start");
    run_and_destroy(dialog);
}

StartupChoice ask_startup_failure(const StartupFailure& failure)
{
    // Own response ids start at 1 because GTK's built-in ones are negative. Closing the box with
    // Escape or the window button gives such a negative id, matches no case below and ends as
    // Quit.
    enum { restore = 1, choose = 2, quit = 3 };
    GtkWidget* dialog = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", failure.summary.c_str());
    auto secondary = failure.advice + "\n\n" + failure.detail;
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), failure.restore_label.c_str(), restore);
    gtk_dialog_add_button(GTK_DIALOG(dialog), failure.choose_label.c_str(), choose);
    gtk_dialog_add_button(GTK_DIALOG(dialog), failure.quit_label.c_str(), quit);
    // Enter picks quitting, the one way out that changes nothing.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), quit);
    gtk_window_set_title(GTK_WINDOW(dialog), failure.title.c_str());
    switch (run_and_destroy(dialog)) {
    case restore: return StartupChoice::Restore;
    case choose: return StartupChoice::ChooseFolder;
    default: return StartupChoice::Quit;
    }
}

std::optional<std::filesystem::path> choose_backup_archive(const std::filesystem::path& folder, Lang lang)
{
    GtkWidget* chooser = new_chooser(choose_backup_title, GTK_FILE_CHOOSER_ACTION_OPEN, open_label, lang);
    GtkFileFilter* archives = gtk_file_filter_new();
    gtk_file_filter_set_name(archives, std::string(archives_label.in(lang)).c_str());
    gtk_file_filter_add_pattern(archives, "*.zip");
    // The chooser takes over the new filter's floating reference, so it is not released here.
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), archives);
    std::error_code error;
    // The overload with an error code does not throw when the folder is missing or unreadable; the
    // chooser then opens wherever GTK chooses.
    if (std::filesystem::is_directory(folder, error))
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
    return run_chooser(chooser);
}

std::optional<std::filesystem::path> choose_data_folder(const std::filesystem::path& near, Lang lang)
{
    GtkWidget* chooser = new_chooser(choose_folder_title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, pick_label, lang);
    // Lets the user make a new folder inside the chooser, so the data need not go into an existing
    // one.
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), TRUE);
    std::error_code error;
    if (std::filesystem::is_directory(near, error))
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), near.c_str());
    return run_chooser(chooser);
}

} // namespace lk::app
