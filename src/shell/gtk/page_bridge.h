#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/gtk/main_queue.h"
#include "shell/gtk/pending_bytes.h"
#include "shell/gtk/pending_reply.h"
#include "shell/shell.h"

typedef struct _JSCValue JSCValue;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace lk::dispatch {
class App;
}

namespace lk::shell::gtk {

class ShellWindow;

// The bridge between the page and the core: page calls, each checked against the
// token of the page load that made it, go to the dispatcher or to the shell's own
// commands; answers, events and channel messages go back to the page. Only the
// app's own page is answered or told anything. Main thread only, except
// `post_delivery` and the channels, which any thread may use.
class PageBridge {
public:
    using ShellCommand = std::function<void(const std::string& name, const Json& args, const PendingPtr& pending)>;

    PageBridge(ShellWindow& window, WebKitUserContentManager* content, bool automation, ShellCommand shell_command);
    ~PageBridge();
    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;

    void attach(dispatch::App& app) { m_app = &app; }
    const std::shared_ptr<MainQueue>& queue() const { return m_queue; }
    // Bytes answers waiting to be fetched from the command endpoint.
    PendingBytes& pending_bytes() { return m_pending_bytes; }

    // Core -> page.
    void deliver(const Json& delivery);
    void post_delivery(Json delivery);
    void emit_shell_event(std::string_view event, Json payload);
    ChannelPtr channel(std::uint64_t id);

    // The page's script goes in at the start of each load, with its own token.
    void page_load_started();
    void page_load_committed();
    void page_call(JSCValue* message, WebKitScriptMessageReply* reply);

private:
    struct ReadyAnswer;
    void answer_ready(const PendingPtr& pending, ReadyAnswer ready);
    void watch_pending_bytes();

    ShellWindow& m_window;
    WebKitUserContentManager* m_content;
    bool m_automation;
    ShellCommand m_shell_command;
    dispatch::App* m_app = nullptr;
    std::shared_ptr<MainQueue> m_queue = MainQueue::create();
    // The token of the page shown, and the one the page being loaded gets.
    std::string m_token;
    std::string m_next_token;
    PendingBytes m_pending_bytes;
    unsigned m_expiry_source = 0;
};

} // namespace lk::shell::gtk
