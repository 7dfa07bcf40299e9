/*
 * Reads the user's proxy configuration from GNOME's settings or, failing that, from the
 * environment, and returns it without normalising it. The two sources are never merged: once GNOME
 * names a manual or automatic mode its result is final, even if it holds no proxy at all. Values
 * differ in form by source: GNOME's are put together as "host:port", while the variables are
 * passed on as written, scheme included.
 */
#include "platform/system_proxy_source.h"

#include <cstdlib>

#include <gio/gio.h>

namespace lk::platform {

namespace {

std::optional<std::string> non_empty(const char* value)
{
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

// The lower-case name wins, but one set to an empty string counts as unset and lets the upper-case
// name be tried. A null upper name means there is no second try.
std::optional<std::string> env(const char* lower, const char* upper)
{
    if (auto value = non_empty(std::getenv(lower)))
        return value;
    return upper ? non_empty(std::getenv(upper)) : std::nullopt;
}

// Runs of separators yield no empty entries: "localhost, .corp;;a" gives "localhost", ".corp" and
// "a".
std::vector<std::string> split_list(const std::string& text)
{
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == ';') {
            if (!piece.empty())
                out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        out.push_back(piece);
    return out;
}

// g_settings_new aborts the whole program when a schema is not installed, so read_gnome has to ask
// here first.
bool has_gnome_proxy_schema()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    g_autoptr(GSettingsSchema) schema = g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE);
    return schema != nullptr;
}

std::string settings_text(GSettings* settings, const char* key)
{
    g_autofree gchar* value = g_settings_get_string(settings, key);
    return value ? value : "";
}

// "host:port" of one protocol's child settings; none without a host.
std::optional<std::string> host_port(GSettings* proxy, const char* child_name)
{
    g_autoptr(GSettings) child = g_settings_get_child(proxy, child_name);
    if (!child)
        return std::nullopt;
    std::string host = settings_text(child, "host");
    if (host.empty())
        return std::nullopt;
    // A port of 0 means not configured, so a host without a port is no proxy either.
    int port = g_settings_get_int(child, "port");
    if (port <= 0)
        return std::nullopt;
    return host + ":" + std::to_string(port);
}

std::optional<SystemProxySource> read_gnome()
{
    if (!has_gnome_proxy_schema())
        return std::nullopt;
    g_autoptr(GSettings) proxy = g_settings_new("org.gnome.system.proxy");
    std::string mode = settings_text(proxy, "mode");
    // Any other mode, such as "none", leaves the decision to the environment variables.
    if (mode != "manual" && mode != "auto")
        return std::nullopt;
    SystemProxySource out;
    g_auto(GStrv) ignore = g_settings_get_strv(proxy, "ignore-hosts");
    for (gchar** entry = ignore; entry && *entry; ++entry)
        out.bypass.emplace_back(*entry);
    if (mode == "auto") {
        out.pac_url = non_empty(settings_text(proxy, "autoconfig-url").c_str());
        // Automatic mode without a script address means the script has to be discovered. The
        // manual hosts are not read in this mode.
        out.auto_discovery = !out.pac_url;
        return out;
    }
    out.http = host_port(proxy, "http");
    out.https = host_port(proxy, "https");
    // The HTTP proxy stands in only when HTTPS has no usable entry of its own.
    if (!out.https && g_settings_get_boolean(proxy, "use-same-proxy"))
        out.https = out.http;
    out.socks = host_port(proxy, "socks");
    return out;
}

SystemProxySource read_environment()
{
    SystemProxySource out;
    // HTTP_PROXY in upper case is not taken: CGI programs receive it from a request header.
    out.http = env("http_proxy", nullptr);
    out.https = env("https_proxy", "HTTPS_PROXY");
    if (auto all = env("all_proxy", "ALL_PROXY")) {
        // A SOCKS address fills only the socks field. Any other value is a default for HTTP and
        // HTTPS and does not replace what their own variables gave.
        if (all->starts_with("socks")) {
            out.socks = all;
        } else {
            if (!out.http)
                out.http = all;
            if (!out.https)
                out.https = all;
        }
    }
    if (auto no_proxy = env("no_proxy", "NO_PROXY"))
        out.bypass = split_list(*no_proxy);
    return out;
}

} // namespace

SystemProxySource read_system_proxy_source()
{
    if (auto gnome = read_gnome())
        return *gnome;
    return read_environment();
}

} // namespace lk::platform
