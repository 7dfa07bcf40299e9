/*
 * Shows desktop notifications through libnotify and replaces an earlier one when the same id
 * returns. show turns the id into a tag, looks up the server id remembered for it, and stores the
 * id the server gives back. Calls to the server run under m_library_mutex, while m_mutex guards
 * just the tag records. Where both are needed, m_library_mutex is taken first.
 */
#include "notify/notifications.h"

#include <algorithm>
#include <memory>

#include <libnotify/notify.h>

#include "notify/notification_tag.h"

// libnotify declares no cleanup of its own.
G_DEFINE_AUTOPTR_CLEANUP_FUNC(NotifyNotification, g_object_unref)

namespace lk::notify {

std::string_view permission_text(Permission permission)
{
    switch (permission) {
    case Permission::Allowed: return "allowed";
    case Permission::Denied: return "denied";
    case Permission::Unavailable: return "unavailable";
    case Permission::Quiet: return "quiet";
    }
    // Reached only by a value outside the enumeration.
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
    // These start as null so that g_autofree has nothing to free if the call fails. The texts are
    // dropped; only whether a server answered counts.
    g_autofree char* name = nullptr;
    g_autofree char* vendor = nullptr;
    g_autofree char* version = nullptr;
    g_autofree char* spec_version = nullptr;
    bool answered = notify_get_server_info(&name, &vendor, &version, &spec_version);
    return answered ? Permission::Allowed : Permission::Unavailable;
}

struct TextListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_free); }
};

// Servers that read markup in bodies get the text escaped, so it shows as written.
static bool server_reads_body_markup()
{
    // The caller holds m_library_mutex. The list and its strings belong to this function, and a
    // null list reads as no markup support.
    std::unique_ptr<GList, TextListDeleter> capabilities(notify_get_server_caps());
    for (GList* item = capabilities.get(); item; item = item->next) {
        if (g_strcmp0(static_cast<const char*>(item->data), "body-markup") == 0)
            return true;
    }
    return false;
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

Result<std::uint32_t, NotifyError> Notifications::show(
    std::string_view id, std::string_view title, std::string_view body)
{
    // permission() locks m_library_mutex itself, and std::mutex is not recursive, so this call
    // must come before the lock below.
    if (permission() != Permission::Allowed)
        return NotifyError {"unavailable"};
    std::lock_guard lock(m_library_mutex);

    // The library takes C strings: a NUL would cut the text short.
    std::string summary = nul_replaced(title);
    std::string text = nul_replaced(body);
    if (server_reads_body_markup()) {
        g_autofree char* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
        text = escaped;
    }
    std::string tag = notification_tag(id);

    g_autoptr(NotifyNotification) notification = notify_notification_new(summary.c_str(), text.c_str(), nullptr);
    notify_notification_set_hint(notification, "desktop-entry", g_variant_new_string(m_application_id.c_str()));
    // Setting the earlier id before showing makes the server replace that notification instead of
    // adding another.
    if (auto earlier = shown_with(tag))
        g_object_set(notification, "id", static_cast<gint>(*earlier), nullptr);

    g_autoptr(GError) error = nullptr;
    bool shown = notify_notification_show(notification, &error);
    gint server_id = 0;
    // Read after the show call, because the server assigns the id during it.
    g_object_get(notification, "id", &server_id, nullptr);
    if (!shown)
        return NotifyError {error ? error->message : "The notification could not be shown"};
    // Reached only on success, so a failed attempt leaves the earlier id in place. The library
    // lock is still held, so a second call with the same tag finds this id.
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
    // second is true only for a new tag. A known tag gets the new server id but keeps its place in
    // m_tag_order, so age counts from when it was first recorded.
    if (m_server_ids.insert_or_assign(tag, server_id).second) {
        m_tag_order.push_back(tag);
        // The 257th tag pushes out the oldest from both containers, which must hold the same tags.
        // A forgotten tag shows up as a new notification next time.
        while (m_tag_order.size() > remembered_tags) {
            m_server_ids.erase(m_tag_order.front());
            m_tag_order.pop_front();
        }
    }
}

} // namespace lk::notify
