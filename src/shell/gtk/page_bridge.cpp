#include "shell/gtk/page_bridge.h"

#include <mutex>
#include <optional>

#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include "dispatch/app.h"
#include "dispatch/dispatcher.h"
#include "shell/gtk/bridge_wire.h"
#include "shell/gtk/page_bridge_script.h"
#include "shell/gtk/page_server.h"
#include "shell/gtk/shell_permissions.h"
#include "shell/gtk/shell_window.h"

namespace lk::shell::gtk {

namespace {

constexpr const char* refused_text = "Refused: only Larkspire's own page may call the core";

// The page's script goes to the top frame of the app's own page only.
const gchar* const own_page_only[] = {"larkspire://localhost/*", nullptr};

// A channel of one call: messages numbered from 0, then an end marker when the
// last holder lets go. Thread-safe.
class GtkChannel final : public Channel {
public:
    using Deliver = std::function<void(Json)>;
    GtkChannel(std::uint64_t id, Deliver deliver) : m_id(id), m_deliver(std::move(deliver)) { }
    ~GtkChannel() override
    {
        std::lock_guard lock(m_mutex);
        m_deliver(Json {{"type", "channel-end"}, {"channel", m_id}, {"seq", m_next}});
    }

    void send(const Json& message) override
    {
        // Numbered and queued under one lock, so queue order is number order.
        std::lock_guard lock(m_mutex);
        m_deliver(Json {{"type", "channel"}, {"channel", m_id}, {"seq", m_next++}, {"message", message}});
    }

private:
    std::mutex m_mutex;
    std::uint64_t m_id;
    std::uint64_t m_next = 0;
    Deliver m_deliver;
};

} // namespace

// A command's answer made ready for the page off the main thread: the
// envelope's text, or bytes the page fetches.
struct PageBridge::ReadyAnswer {
    std::string text;
    std::optional<std::string> bytes;

    static ReadyAnswer of(dispatch::CommandResult result)
    {
        try {
            if (result.is_error())
                return {failure_answer(result.error().value()), std::nullopt};
            if (result.value().is_written())
                return {written_success_answer(result.value().written_text()), std::nullopt};
            if (!result.value().is_bytes())
                return {success_answer(result.value().json()), std::nullopt};
            const auto& bytes = result.value().bytes();
            return {std::string(), std::string(bytes.begin(), bytes.end())};
        } catch (const std::exception& error) {
            return {failure_answer(Json(fmt::format("{}: {}", unanswerable_text, error.what()))), std::nullopt};
        }
    }
};

PageBridge::PageBridge(
    ShellWindow& window, WebKitUserContentManager* content, bool automation, ShellCommand shell_command)
    : m_window(window), m_content(content), m_automation(automation), m_shell_command(std::move(shell_command))
{
}

PageBridge::~PageBridge()
{
    if (m_expiry_source)
        g_source_remove(m_expiry_source);
}

// Only the app's own page is told anything. The delivery goes as a string the page
// reads with JSON.parse: the function's text stays the same, so it is compiled once,
// and a large message is not parsed as script.
void PageBridge::deliver(const Json& delivery)
{
    if (!m_window.showing_own_page())
        return;
    static constexpr const char* receive =
        "const bridge = window.__LARKSPIRE_IPC__; if (bridge) bridge.deliver(JSON.parse(delivery));";
    std::string text = write_json(delivery);
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "delivery", g_variant_new_string(text.c_str()));
    webkit_web_view_call_async_javascript_function(
        m_window.view(), receive, -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
}

void PageBridge::post_delivery(Json delivery)
{
    auto* self = this;
    m_queue->post([self, delivery = std::move(delivery)] { self->deliver(delivery); });
}

void PageBridge::emit_shell_event(std::string_view event, Json payload)
{
    deliver(Json {{"type", "event"}, {"event", event}, {"payload", std::move(payload)}});
}

ChannelPtr PageBridge::channel(std::uint64_t id)
{
    auto* self = this;
    return std::make_shared<GtkChannel>(id, [self](Json delivery) { self->post_delivery(std::move(delivery)); });
}

void PageBridge::answer_ready(const PendingPtr& pending, ReadyAnswer ready)
{
    if (!ready.bytes) {
        pending->answer(ready.text);
        return;
    }
    // Raw bytes are fetched by the page from the command endpoint, once.
    std::string id = m_pending_bytes.put(std::move(*ready.bytes), PendingBytes::Clock::now());
    watch_pending_bytes();
    pending->answer(bytes_answer(fmt::format("{}://localhost/bytes/{}", ipc_scheme, id)));
}

// Bytes the page did not fetch go after their lifetime.
void PageBridge::watch_pending_bytes()
{
    if (m_expiry_source || m_pending_bytes.empty())
        return;
    auto seconds = static_cast<guint>(PendingBytes::lifetime.count());
    m_expiry_source = g_timeout_add_seconds(
        seconds,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<PageBridge*>(data);
            self->m_expiry_source = 0;
            self->m_pending_bytes.expire(PendingBytes::Clock::now());
            self->watch_pending_bytes();
            return G_SOURCE_REMOVE;
        },
        this);
}

void PageBridge::page_load_started()
{
    m_next_token = new_bridge_token();
    webkit_user_content_manager_remove_all_scripts(m_content);
    std::string script_text = page_bridge_script(m_next_token, m_automation);
    g_autoptr(WebKitUserScript) script = webkit_user_script_new(script_text.c_str(),
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_page_only, nullptr);
    webkit_user_content_manager_add_script(m_content, script);
}

// The new document runs the script with the new token; the old one's token and
// its unfetched answers go with it.
void PageBridge::page_load_committed()
{
    m_token = m_next_token;
    m_pending_bytes.clear();
}

void PageBridge::page_call(JSCValue* message, WebKitScriptMessageReply* reply)
{
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    if (!m_window.showing_own_page() || !jsc_value_is_string(message) || m_token.empty()) {
        pending->fail(refused_text);
        return;
    }
    g_autofree char* raw = jsc_value_to_string(message);
    std::string text = raw ? raw : "";
    auto call = split_bridge_call(text);
    if (!call || call->token != m_token) {
        pending->fail(refused_text);
        return;
    }
    std::string command(call->command);
    if (command.empty()) {
        pending->fail("The call names no command");
        return;
    }
    auto args = parse_call_arguments(command, call->arguments);
    if (args.is_error()) {
        pending->fail(args.error());
        return;
    }
    if (is_shell_command(command)) {
        m_shell_command(command, args.value(), pending);
        return;
    }
    if (!m_app) {
        pending->fail(dispatch::command_not_found_text(command));
        return;
    }
    auto* self = this;
    auto main = m_queue;
    dispatch::Call dispatched {
        .name = command,
        .payload = args.release_value(),
        // Called on the thread that ran the command: the answer's text is made there.
        .reply =
            [self, main, pending](dispatch::CommandResult result) {
                main->post([self, pending, ready = ReadyAnswer::of(std::move(result))]() mutable {
                    self->answer_ready(pending, std::move(ready));
                });
            },
    };
    if (!dispatch::dispatch(*m_app, std::move(dispatched)))
        pending->fail(dispatch::command_not_found_text(command));
}

} // namespace lk::shell::gtk
