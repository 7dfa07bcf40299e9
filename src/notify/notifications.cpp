#include "notify/notifications.h"

#include <algorithm>

#include <libnotify/notify.h>

#include "notify/notification_tag.h"

namespace lk::notify {

std::string_view permission_text(Permission permission)
{
    switch (permission) {
    case Permission::Allowed: return "allowed";
    case Permission::Denied: return "denied";
    case Permission::Unavailable: return "unavailable";
    case Permission::Quiet: return "quiet";
    }
    return "unavailable";
}

Notifications::Notifications(std::string application_id) : m_application_id(std::move(application_id))
{
    // Connects to nothing yet; the bus is reached by the first query.
    if (!notify_is_initted())
        notify_init("Larkspire");
}

Permission Notifications::permission() const
{
    std::lock_guard lock(m_library_mutex);
    char* name = nullptr;
    char* vendor = nullptr;
    char* version = nullptr;
    char* spec_version = nullptr;
    bool answered = notify_get_server_info(&name, &vendor, &version, &spec_version);
    g_free(name);
    g_free(vendor);
    g_free(version);
    g_free(spec_version);
    return answered ? Permission::Allowed : Permission::Unavailable;
}

// Servers that read markup in bodies get the text escaped, so it shows as written.
static bool server_reads_body_markup()
{
    GList* capabilities = notify_get_server_caps();
    bool markup = false;
    for (GList* item = capabilities; item; item = item->next) {
        if (g_strcmp0(static_cast<const char*>(item->data), "body-markup") == 0)
            markup = true;
    }
    g_list_free_full(capabilities, g_free);
    return markup;
}

// The text with each NUL byte as U+FFFD.
static std::string nul_replaced(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out += c;
    }
    return out;
}

Result<std::uint32_t, NotifyError> Notifications::show(std::string_view id, std::string_view title, std::string_view body)
{
    if (permission() != Permission::Allowed)
        return NotifyError {"unavailable"};
    std::lock_guard lock(m_library_mutex);

    // The library takes C strings: a NUL would cut the text short.
    std::string summary = nul_replaced(title);
    std::string text = nul_replaced(body);
    if (server_reads_body_markup()) {
        char* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
        text = escaped;
        g_free(escaped);
    }
    std::string tag = notification_tag(id);

    NotifyNotification* notification = notify_notification_new(summary.c_str(), text.c_str(), nullptr);
    notify_notification_set_hint(notification, "desktop-entry", g_variant_new_string(m_application_id.c_str()));
    if (auto earlier = shown_with(tag))
        g_object_set(notification, "id", static_cast<gint>(*earlier), nullptr);

    GError* error = nullptr;
    bool shown = notify_notification_show(notification, &error);
    gint server_id = 0;
    g_object_get(notification, "id", &server_id, nullptr);
    g_object_unref(notification);
    if (!shown) {
        NotifyError failure {error ? error->message : "The notification could not be shown"};
        if (error)
            g_error_free(error);
        return failure;
    }
    remember(tag, static_cast<std::uint32_t>(server_id));
    return static_cast<std::uint32_t>(server_id);
}

std::optional<std::uint32_t> Notifications::shown_with(const std::string& tag) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_server_ids.find(tag);
    if (it == m_server_ids.end())
        return std::nullopt;
    return it->second;
}

void Notifications::remember(const std::string& tag, std::uint32_t server_id)
{
    std::lock_guard lock(m_mutex);
    if (m_server_ids.insert_or_assign(tag, server_id).second) {
        m_tag_order.push_back(tag);
        while (m_tag_order.size() > remembered_tags) {
            m_server_ids.erase(m_tag_order.front());
            m_tag_order.pop_front();
        }
    }
}

} // namespace lk::notify
