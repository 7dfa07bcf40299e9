#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "shell/shell.h"

namespace lk::shell {

// A shell without a window: it keeps what the core emitted and sent, runs
// main-thread tasks at once on the caller's thread, and records menus and zoom.
class RecordingShell final : public Shell {
public:
    struct Event {
        std::string name;
        Json payload;
    };

    void emit(std::string_view event, const Json& payload) override;
    ChannelPtr channel(std::uint64_t id) override;
    void post_to_main(std::function<void()> task) override;
    VoidResult install_menu(Lang lang) override;
    bool set_main_zoom(double zoom) override;
    void restart() override;
    void copy_text(std::string text) override;

    std::vector<Event> events() const;
    // Waits until at least `count` events were emitted or the time is up.
    bool wait_for_events(std::size_t count, int timeout_ms) const;
    std::vector<Json> channel_messages(std::uint64_t id) const;
    // Waits until the channel has at least `count` messages or the time is up.
    bool wait_for_channel(std::uint64_t id, std::size_t count, int timeout_ms) const;
    std::vector<Lang> installed_menus() const;
    std::optional<double> zoom() const;
    int restarts() const;
    std::vector<std::string> copied_texts() const;

    void set_has_main_window(bool present) { m_has_main_window = present; }
    void fail_menu_with(std::optional<AppError> error) { m_menu_error = std::move(error); }

private:
    class RecordingChannel;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Event> m_events;
    std::map<std::uint64_t, std::vector<Json>> m_channels;
    std::vector<Lang> m_menus;
    std::optional<double> m_zoom;
    std::optional<AppError> m_menu_error;
    bool m_has_main_window = true;
    int m_restarts = 0;
    std::vector<std::string> m_copied;
};

} // namespace lk::shell
