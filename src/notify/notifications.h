#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace lk::notify {

// Whether notifications can be shown. "denied" and "quiet" belong to the values
// the page understands; desktop notification servers have no such setting.
enum class Permission { Allowed, Denied, Unavailable, Quiet };

// "allowed", "denied", "unavailable", "quiet".
std::string_view permission_text(Permission permission);

// A failure of `show`: its text ("unavailable" or the system's message).
struct NotifyError {
    std::string message;
};

// Desktop notifications over D-Bus (the freedesktop notification server),
// attributed to the application identifier. A notification replaces the one
// shown earlier with the same tag. Thread-safe; calls block on D-Bus.
class Notifications {
public:
    explicit Notifications(std::string application_id);

    // "allowed" when a notification server answers on the session bus, else "unavailable".
    Permission permission() const;

    // Shows title and body as plain text; the server's id of the notification.
    Result<std::uint32_t, NotifyError> show(std::string_view id, std::string_view title, std::string_view body);

private:
    static constexpr std::size_t remembered_tags = 256;

    std::optional<std::uint32_t> shown_with(const std::string& tag) const;
    void remember(const std::string& tag, std::uint32_t server_id);

    std::string m_application_id;
    // libnotify keeps one process-wide proxy that it makes on first use without
    // a lock of its own: every call into it is made under this one.
    mutable std::mutex m_library_mutex;
    mutable std::mutex m_mutex;
    std::map<std::string, std::uint32_t> m_server_ids; // tag -> the server's id
    std::deque<std::string> m_tag_order; // oldest first
};

} // namespace lk::notify
