/*
 * Opens addresses and paths with the desktop's default handlers, shows files in the file manager
 * and starts the notification settings. Targets are first brought to URI form: an address passes
 * through unchanged, a path goes through file_uri. From there launch_default opens the URI, or
 * show_selected asks the file manager over D-Bus and turns to launch_default for the containing
 * folder if that fails. The calls keep no state of their own and report failure as an I/O error.
 */
#include "platform/shell_open.h"

#include <array>
#include <string>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace lk::platform {

namespace {

std::string error_text(const GError* error) { return error ? error->message : "unknown error"; }

// "scheme:" as RFC 3986 spells a scheme: a letter, then letters, digits, "+", "-", ".".
bool has_uri_scheme(std::string_view target)
{
    // "mailto:a@b" passes with the scheme "mailto". "dir/a:b" fails on the slash and "1:30" on its
    // leading digit, so both are treated as paths.
    auto colon = target.find(':');
    if (colon == std::string_view::npos || colon == 0 || !g_ascii_isalpha(target[0]))
        return false;
    for (char c : target.substr(0, colon)) {
        if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The file URI of a path (relative paths against the working folder).
std::string file_uri(std::string_view path)
{
    g_autoptr(GFile) file = g_file_new_for_path(std::string(path).c_str());
    g_autofree char* uri = g_file_get_uri(file);
    return uri ? uri : "";
}

VoidResult launch_default(const std::string& uri)
{
    g_autoptr(GError) error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return AppError::io(error_text(error));
    return {};
}

// org.freedesktop.FileManager1.ShowItems on the session bus.
bool show_in_file_manager(const std::string& uri)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus)
        return false;
    // ShowItems takes a list of URIs and a startup id, left empty here. The "^as" part of the
    // format reads a null-terminated array, so the closing nullptr is required.
    const char* uris[] = {uri.c_str(), nullptr};
    // The call waits at most 10000 milliseconds. A timeout counts as failure like any other error,
    // and the caller then opens the folder.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1",
        "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    return reply != nullptr;
}

VoidResult show_selected(const std::string& uri)
{
    if (show_in_file_manager(uri))
        return {};
    // No file manager answers on the bus: open the containing folder instead.
    g_autoptr(GFile) file = g_file_new_for_uri(uri.c_str());
    // The root folder has no parent; its own URI is opened in that case.
    g_autoptr(GFile) parent = g_file_get_parent(file);
    g_autofree char* parent_uri = parent ? g_file_get_uri(parent) : nullptr;
    return launch_default(parent_uri ? std::string(parent_uri) : uri);
}

} // namespace

VoidResult shell_open(std::string_view target, OpenMode mode)
{
    if (target.empty())
        return AppError::io("Nothing to open: the path is empty");
    if (mode == OpenMode::Select)
        return show_selected(
            has_uri_scheme(target) && target.starts_with("file:") ? std::string(target) : file_uri(target));
    if (target[0] != '/' && has_uri_scheme(target))
        return launch_default(std::string(target));
    // Text without a scheme ends up here, so "example.com" means a file of that name in the
    // working folder, not a web address.
    return launch_default(file_uri(target));
}

VoidResult reveal_in_folder(const std::filesystem::path& path)
{
    if (path.empty())
        return AppError::io("Nothing to show: the path is empty");
    return show_selected(file_uri(path.native()));
}

VoidResult open_notification_settings()
{
    // The notification pages of the common desktops' settings programs.
    static constexpr std::array<const char*, 3> desktop_ids {
        "gnome-notifications-panel.desktop",
        "kcm_notifications.desktop",
        "xfce4-notifyd-config.desktop",
    };
    // The first entry that is installed decides, whichever desktop is running. If it fails to
    // launch, its error is returned and the later ones are not tried.
    for (const char* id : desktop_ids) {
        g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new(id);
        if (!info)
            continue;
        g_autoptr(GError) error = nullptr;
        if (!g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
            return AppError::io(error_text(error));
        return {};
    }
    return AppError::io("No settings program for notifications is installed");
}

} // namespace lk::platform
