/*
 * Records what the core asks of the shell and lets a test read it back or wait for it. Events and
 * channel messages may come from several threads, so they are stored under one mutex, and each new
 * one wakes the waiting methods, which then check their own count again. The reading methods
 * return copies, which stay valid while recording goes on.
 */
#include "shell/recording_shell.h"

#include <chrono>

namespace lk::shell {

// Holds no messages itself: they go into the shell's map under the id, so two channels with the
// same id fill one list. It refers to the shell without owning it, so the shell must outlive it.
class RecordingShell::RecordingChannel final : public Channel {
public:
    RecordingChannel(RecordingShell& shell, std::uint64_t id) : m_shell(shell), m_id(id) { }

    void send(const Json& message) override
    {
        std::lock_guard lock(m_shell.m_mutex);
        m_shell.m_channels[m_id].push_back(message);
        // Waiters for events and for different channels share this condition variable; waking just
        // one could wake the wrong one.
        m_shell.m_changed.notify_all();
    }

private:
    RecordingShell& m_shell;
    std::uint64_t m_id;
};

void RecordingShell::emit(std::string_view event, const Json& payload)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back({std::string(event), payload});
    m_changed.notify_all();
}

ChannelPtr RecordingShell::channel(std::uint64_t id) { return std::make_shared<RecordingChannel>(*this, id); }

// Runs without the mutex held, so the task may itself call emit() or other locking methods; the
// mutex is not recursive.
void RecordingShell::post_to_main(std::function<void()> task) { task(); }

VoidResult RecordingShell::install_menu(Lang lang)
{
    std::lock_guard lock(m_mutex);
    // A set error is returned on each call, and the language is then not recorded.
    if (m_menu_error)
        return *m_menu_error;
    m_menus.push_back(lang);
    return {};
}

bool RecordingShell::set_main_zoom(double zoom)
{
    std::lock_guard lock(m_mutex);
    // Without a main window the zoom recorded earlier stays.
    if (!m_has_main_window)
        return false;
    m_zoom = zoom;
    return true;
}

void RecordingShell::restart()
{
    std::lock_guard lock(m_mutex);
    ++m_restarts;
}

int RecordingShell::restarts() const
{
    std::lock_guard lock(m_mutex);
    return m_restarts;
}

void RecordingShell::copy_text(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_copied.push_back(std::move(text));
}

std::vector<std::string> RecordingShell::copied_texts() const
{
    std::lock_guard lock(m_mutex);
    return m_copied;
}

std::vector<RecordingShell::Event> RecordingShell::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

bool RecordingShell::wait_for_events(std::size_t count, int timeout_ms) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping, so events already recorded count and the call
    // returns at once if there are enough. The mutex is released during the wait, which lets
    // emit() get in.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return m_events.size() >= count; });
}

std::vector<Json> RecordingShell::channel_messages(std::uint64_t id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_channels.find(id);
    // Looked up with find, so asking for an unused id adds no entry.
    return it == m_channels.end() ? std::vector<Json> {} : it->second;
}

bool RecordingShell::wait_for_channel(std::uint64_t id, std::size_t count, int timeout_ms) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        auto it = m_channels.find(id);
        return it != m_channels.end() && it->second.size() >= count;
    });
}

std::vector<Lang> RecordingShell::installed_menus() const
{
    std::lock_guard lock(m_mutex);
    return m_menus;
}

std::optional<double> RecordingShell::zoom() const
{
    std::lock_guard lock(m_mutex);
    return m_zoom;
}

} // namespace lk::shell
