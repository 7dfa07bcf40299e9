#include "shell/gtk/gtk_shell.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <mutex>

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "app/base/menu.h"
#include "commands/file_commands.h"
#include "dispatch/app.h"
#include "dispatch/dispatcher.h"
#include "dispatch/runtime.h"
#include "platform/shell_open.h"
#include "shell/gtk/bridge_wire.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/main_queue.h"
#include "shell/gtk/navigation_policy.h"
#include "shell/gtk/pending_bytes.h"
#include "shell/gtk/web_storage.h"
#include "shell/gtk/native_dialogs.h"
#include "shell/gtk/native_menu.h"
#include "shell/gtk/page_bridge_script.h"
#include "shell/gtk/shell_permissions.h"
#include "shell/gtk/window_state.h"
#include "visualize/scheme_response.h"

namespace lk::shell::gtk {

namespace {

constexpr const char* app_scheme = "larkspire";
constexpr const char* ipc_scheme = "ipc";
constexpr const char* refused_text = "Refused: only Larkspire's own page may call the core";
constexpr const char* unanswerable_text = "The answer could not be passed to the page";
constexpr std::string_view close_requested_event = "close-requested";
// How long the page may take to write what is pending before the window closes.
constexpr guint close_answer_ms = 3000;
// JavaScript strings hold fewer UTF-16 units than this; no UTF-8 text longer
// than it is passed as one.
constexpr std::size_t longest_answer = (std::size_t(1) << 31) - 1;

bool is_own_page(const char* uri) { return is_app_address(uri ? uri : ""); }

// The page's script goes to the top frame of the app's own page only.
const gchar* const own_page_only[] = {"larkspire://localhost/*", nullptr};

// A page call waiting for its one answer. Main thread only.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context)))
    {
    }
    ~PendingReply()
    {
        if (m_reply)
            webkit_script_message_reply_unref(m_reply);
        g_object_unref(m_context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // The envelope's JSON text, as one string; one that cannot be made a
    // string gives a failure instead.
    void answer(const std::string& text)
    {
        if (!m_reply)
            return;
        g_autoptr(JSCValue) value = text.size() <= longest_answer ? jsc_value_new_string(m_context, text.c_str())
                                                                  : nullptr;
        if (!value)
            value = jsc_value_new_string(m_context, failure_answer(Json(unanswerable_text)).c_str());
        webkit_script_message_reply_return_value(m_reply, value);
        webkit_script_message_reply_unref(m_reply);
        m_reply = nullptr;
    }
    void succeed(const Json& value) { answer(success_answer(value)); }
    void fail(const Json& error) { answer(failure_answer(error)); }

private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

using PendingPtr = std::shared_ptr<PendingReply>;

// A command's answer made ready for the page off the main thread: the
// envelope's text, or bytes the page fetches.
struct ReadyAnswer {
    std::string text;
    std::optional<std::string> bytes;
};

ReadyAnswer ready_answer(dispatch::CommandResult result)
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

void finish_with_bytes(WebKitURISchemeRequest* request, int status, const std::string& content_type, std::string bytes,
    const std::vector<std::pair<std::string, std::string>>& headers)
{
    auto size = static_cast<gint64>(bytes.size());
    auto* owned = new std::string(std::move(bytes));
    g_autoptr(GBytes) data = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);
    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, status, soup_status_get_phrase(status));
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers)
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    // The response takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

constexpr const char* missing_page_html =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Larkspire</title></head>"
    "<body><p>The page is not part of this build: build it in web/ and build the core again.</p></body></html>";

} // namespace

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

struct GtkShell::Impl {
    ShellContext context;
    Options options;
    // The token of the page shown, and the one the page being loaded gets.
    std::string token;
    std::string next_token;
    std::shared_ptr<MainQueue> queue = MainQueue::create();
    dispatch::App* app = nullptr;

    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* web_context = nullptr;
    WebKitUserContentManager* content = nullptr;
    std::unique_ptr<NativeMenu> menu;

    WindowState state;
    PendingBytes pending_bytes;
    guint expiry_source = 0;
    guint close_fallback = 0;
    bool prefer_dark_at_start = false;
    // The program's path, taken at start: after an update has replaced the file,
    // "/proc/self/exe" names the old, deleted one.
    std::string executable_path;

    Impl(const ShellContext& shell_context, Options shell_options)
        : context(shell_context), options(std::move(shell_options))
    {
        std::error_code error;
        auto path = std::filesystem::read_symlink("/proc/self/exe", error);
        executable_path = error ? std::string("/proc/self/exe") : path.string();
    }

    ~Impl()
    {
        if (expiry_source)
            g_source_remove(expiry_source);
        if (close_fallback)
            g_source_remove(close_fallback);
        drop_menu();
        if (window)
            gtk_widget_destroy(window);
        if (content)
            g_object_unref(content);
        if (web_context)
            g_object_unref(web_context);
    }

    void drop_menu() { menu.reset(); }

    const WindowConfig& window_config() const { return context.config().window; }

    bool showing_own_page() const { return view && is_own_page(webkit_web_view_get_uri(view)); }

    // Core -> page, on the main thread; only the app's own page is told anything.
    void deliver(const Json& delivery)
    {
        if (!showing_own_page())
            return;
        std::string script = "window.__LARKSPIRE_IPC__&&window.__LARKSPIRE_IPC__.deliver(" + write_json(delivery) + ")";
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    void post_delivery(Json delivery)
    {
        auto* self = this;
        queue->post([self, delivery = std::move(delivery)] { self->deliver(delivery); });
    }

    void answer_ready(const PendingPtr& pending, ReadyAnswer ready)
    {
        if (!ready.bytes) {
            pending->answer(ready.text);
            return;
        }
        // Raw bytes are fetched by the page from the command endpoint, once.
        std::string id = pending_bytes.put(std::move(*ready.bytes), PendingBytes::Clock::now());
        watch_pending_bytes();
        pending->answer(bytes_answer(fmt::format("{}://localhost/bytes/{}", ipc_scheme, id)));
    }

    // Bytes the page did not fetch go after their lifetime.
    void watch_pending_bytes()
    {
        if (expiry_source || pending_bytes.empty())
            return;
        auto seconds = static_cast<guint>(PendingBytes::lifetime.count());
        expiry_source = g_timeout_add_seconds(
            seconds,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<Impl*>(data);
                self->expiry_source = 0;
                self->pending_bytes.expire(PendingBytes::Clock::now());
                self->watch_pending_bytes();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    // The page's script for the next page load, with that load's own token.
    void prepare_page_load()
    {
        next_token = new_bridge_token();
        webkit_user_content_manager_remove_all_scripts(content);
        std::string script_text = page_bridge_script(next_token, options.automation);
        g_autoptr(WebKitUserScript) script = webkit_user_script_new(script_text.c_str(),
            WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_page_only, nullptr);
        webkit_user_content_manager_add_script(content, script);
    }

    // The window stays on the app's page: frames load only what the page frames,
    // and a link the user follows out of it opens in the system's browser or
    // mail program instead.
    bool decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
            if (!webkit_response_policy_decision_is_main_frame_main_resource(response) || is_own_page(uri))
                return false;
            webkit_policy_decision_ignore(decision);
            return true;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return false;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        std::string uri = raw ? raw : "";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && may_load_in_frame(uri))
            return false;
        webkit_policy_decision_ignore(decision);
        // Links follow open_url's rules.
        if (webkit_navigation_action_is_user_gesture(action) && commands::is_web_address(uri))
            open_outside(std::move(uri));
        return true;
    }

    void open_outside(std::string uri)
    {
        if (!app)
            return;
        app->runtime().spawn([uri = std::move(uri)] { (void)platform::shell_open(uri, platform::OpenMode::Open); });
    }

    // An event of the shell itself to the page.
    void emit_shell_event(std::string_view event, Json payload)
    {
        deliver(Json {{"type", "event"}, {"event", event}, {"payload", std::move(payload)}});
    }

    void load_changed(WebKitLoadEvent event)
    {
        if (event == WEBKIT_LOAD_STARTED) {
            prepare_page_load();
        } else if (event == WEBKIT_LOAD_COMMITTED) {
            // The new document runs the script with the new token; the old
            // one's token and its unfetched answers go with it.
            token = next_token;
            pending_bytes.clear();
        }
    }

    void page_call(JSCValue* message, WebKitScriptMessageReply* reply)
    {
        auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
        if (!showing_own_page() || !jsc_value_is_string(message) || token.empty()) {
            pending->fail(refused_text);
            return;
        }
        g_autofree char* raw = jsc_value_to_string(message);
        std::string text = raw ? raw : "";
        auto call = split_bridge_call(text);
        if (!call || call->token != token) {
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
            shell_command(command, args.value(), pending);
            return;
        }
        if (!app) {
            pending->fail(dispatch::command_not_found_text(command));
            return;
        }
        auto* self = this;
        auto main = queue;
        dispatch::Call dispatched {
            .name = command,
            .payload = args.release_value(),
            // Called on the thread that ran the command: the answer's text is made there.
            .reply =
                [self, main, pending](dispatch::CommandResult result) {
                    main->post([self, pending, ready = ready_answer(std::move(result))]() mutable {
                        self->answer_ready(pending, std::move(ready));
                    });
                },
        };
        if (!dispatch::dispatch(*app, std::move(dispatched)))
            pending->fail(dispatch::command_not_found_text(command));
    }

    void shell_command(const std::string& name, const Json& args, const PendingPtr& pending)
    {
        if (!shell_command_allowed(window_config().label, name)) {
            pending->fail(fmt::format("{} not allowed: the page's permissions do not grant it", name));
            return;
        }
        if (!window) {
            pending->fail("The window is closed");
            return;
        }
        if (name == "plugin:webview|set_zoom") {
            auto factor = args.find("factor");
            if (factor == args.end() || !factor->is_number() || factor->get<double>() <= 0) {
                pending->fail("set_zoom needs a positive number `factor`");
                return;
            }
            webkit_web_view_set_zoom_level(view, factor->get<double>());
            pending->succeed(nullptr);
        } else if (name == "plugin:window|set_theme") {
            auto theme = args.find("theme");
            bool dark = prefer_dark_at_start;
            if (theme != args.end() && theme->is_string())
                dark = theme->get<std::string>() == "dark";
            g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
            pending->succeed(nullptr);
        } else if (name == "plugin:window|start_dragging") {
            GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
            int x = 0;
            int y = 0;
            gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
            gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, GDK_CURRENT_TIME);
            pending->succeed(nullptr);
        } else if (name == "plugin:window|close") {
            pending->succeed(nullptr);
            close_window();
        } else if (name == "plugin:dialog|open" || name == "plugin:dialog|save") {
            auto kind = name == "plugin:dialog|open" ? FileDialogKind::Open : FileDialogKind::Save;
            show_file_dialog(GTK_WINDOW(window), kind, args, [pending](Json answer) { pending->succeed(answer); });
        } else {
            pending->fail(fmt::format("{} is not available here", name));
        }
    }

    void serve_page(WebKitURISchemeRequest* request)
    {
        std::string path = webkit_uri_scheme_request_get_path(request);
        if (path.empty() || path == "/")
            path = window_config().content;
        if (!context.has_page() && path == window_config().content) {
            finish_with_bytes(request, 200, "text/html; charset=utf-8", missing_page_html, {});
            return;
        }
        auto asset = context.asset(path);
        if (!asset) {
            finish_with_bytes(request, 404, "text/plain; charset=utf-8", "Not found: " + path, {});
            return;
        }
        std::vector<std::pair<std::string, std::string>> headers {
            {"Content-Security-Policy", context.content_security_policy(path)},
            {"Cache-Control", "no-store"},
        };
        finish_with_bytes(request, 200, asset->content_type, std::move(asset->bytes), headers);
    }

    void serve_ipc(WebKitURISchemeRequest* request)
    {
        std::string_view path = webkit_uri_scheme_request_get_path(request);
        std::vector<std::pair<std::string, std::string>> headers {
            {"Access-Control-Allow-Origin", std::string(app_origin)},
            {"Cache-Control", "no-store"},
        };
        constexpr std::string_view prefix = "/bytes/";
        if (path.starts_with(prefix)) {
            auto bytes = pending_bytes.take(path.substr(prefix.size()), PendingBytes::Clock::now());
            if (bytes) {
                finish_with_bytes(request, 200, "application/octet-stream", std::move(*bytes), headers);
                return;
            }
        }
        finish_with_bytes(request, 404, "text/plain; charset=utf-8", "Not found", headers);
    }

    // Visualization pages kept by the core, framed by the page.
    void serve_visualization_page(WebKitURISchemeRequest* request)
    {
        std::shared_ptr<visualize::Pages> pages;
        if (app)
            pages = app->states().find<visualize::Pages>();
        visualize::Pages none;
        auto answer = visualize::serve_visualization(pages ? *pages : none, webkit_uri_scheme_request_get_uri(request));
        std::string content_type = "text/html; charset=utf-8";
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& [name, value] : answer.headers) {
            if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
                content_type = value;
            else
                headers.emplace_back(name, value);
        }
        finish_with_bytes(request, answer.status, content_type, std::move(answer.body), headers);
    }

    // alert and confirm as native boxes; under automation the session answers them.
    bool script_dialog(WebKitScriptDialog* dialog)
    {
        if (options.automation)
            return false;
        auto type = webkit_script_dialog_get_dialog_type(dialog);
        if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)
            return false;
        bool confirmed = run_script_box(GTK_WINDOW(window), context.config().product_name,
            webkit_script_dialog_get_message(dialog), type == WEBKIT_SCRIPT_DIALOG_CONFIRM);
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
        return true;
    }

    // A kept position on a monitor that is gone would put the window out of sight.
    bool on_some_monitor(int x, int y) const
    {
        GdkDisplay* display = gtk_widget_get_display(window);
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            GdkRectangle area {};
            gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
            // The title bar's corner must be on it.
            if (x + 40 > area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height)
                return true;
        }
        return false;
    }

    void restore_window_state()
    {
        const auto& config = window_config();
        gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
        state.width = config.width;
        state.height = config.height;
        if (options.state_folder.empty())
            return;
        auto saved = load_window_states(options.state_folder);
        auto it = saved.find(config.label);
        if (it == saved.end())
            return;
        const WindowState& kept = it->second;
        if (kept.width > 0 && kept.height > 0) {
            state.width = std::max(kept.width, config.min_width);
            state.height = std::max(kept.height, config.min_height);
            gtk_window_set_default_size(GTK_WINDOW(window), state.width, state.height);
        }
        if (kept.x && kept.y && on_some_monitor(*kept.x, *kept.y)) {
            state.x = kept.x;
            state.y = kept.y;
            gtk_window_move(GTK_WINDOW(window), *kept.x, *kept.y);
        }
        gtk_window_set_decorated(GTK_WINDOW(window), kept.decorated);
        if (kept.maximized)
            gtk_window_maximize(GTK_WINDOW(window));
        if (kept.fullscreen)
            gtk_window_fullscreen(GTK_WINDOW(window));
        // NOTE: a window kept as hidden is shown all the same: the app has no other window.
    }

    void save_window_state()
    {
        if (options.state_folder.empty() || !window)
            return;
        state.visible = gtk_widget_get_visible(window);
        state.decorated = gtk_window_get_decorated(GTK_WINDOW(window));
        auto states = load_window_states(options.state_folder);
        states[window_config().label] = state;
        (void)save_window_states(options.state_folder, states); // a failed save loses only the geometry
    }

    void window_configured()
    {
        if (state.maximized || state.fullscreen)
            return;
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        gtk_window_get_size(GTK_WINDOW(window), &width, &height);
        gtk_window_get_position(GTK_WINDOW(window), &x, &y);
        state.width = width;
        state.height = height;
        state.x = x;
        state.y = y;
    }

    // Closing asks the page first, so that its pending writes (drafts, settings)
    // reach the core; a page that does not answer in time is closed anyway, and
    // asking again closes at once.
    void ask_page_to_close()
    {
        if (close_fallback || !showing_own_page()) {
            close_window();
            return;
        }
        close_fallback = g_timeout_add(
            close_answer_ms,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<Impl*>(data);
                self->close_fallback = 0;
                self->close_window();
                return G_SOURCE_REMOVE;
            },
            this);
        emit_shell_event(close_requested_event, nullptr);
    }

    void close_window()
    {
        if (close_fallback) {
            g_source_remove(close_fallback);
            close_fallback = 0;
        }
        if (!window)
            return;
        save_window_state();
        drop_menu();
        GtkWidget* closing = window;
        window = nullptr;
        view = nullptr;
        gtk_widget_destroy(closing);
    }
};

// GTK signal trampolines.
namespace {

using Impl = GtkShell::Impl;

gboolean on_page_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    static_cast<Impl*>(data)->page_call(message, reply);
    return TRUE;
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) { static_cast<Impl*>(data)->serve_page(request); }
void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) { static_cast<Impl*>(data)->serve_ipc(request); }
void on_visualization_request(WebKitURISchemeRequest* request, gpointer data)
{
    static_cast<Impl*>(data)->serve_visualization_page(request);
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
{
    return static_cast<Impl*>(data)->script_dialog(dialog);
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<Impl*>(data)->window_configured();
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    auto* impl = static_cast<Impl*>(data);
    impl->state.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    impl->state.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<Impl*>(data)->ask_page_to_close();
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    static_cast<Impl*>(data)->load_changed(event);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    return static_cast<Impl*>(data)->decide_policy(decision, type);
}

// WebDriver and window.close() close the window through the web view, at once.
void on_view_close(WebKitWebView*, gpointer data) { static_cast<Impl*>(data)->close_window(); }

void on_destroy(GtkWidget*, gpointer) { gtk_main_quit(); }

WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) { return static_cast<Impl*>(data)->view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    auto* impl = static_cast<Impl*>(data);
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, impl->context.config().product_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), impl);
}

} // namespace

Result<std::unique_ptr<GtkShell>> GtkShell::create(const ShellContext& context, Options options)
{
    auto impl = std::make_unique<Impl>(context, std::move(options));
    Impl* self = impl.get();
    const auto& config = self->window_config();

    if (!self->options.automation)
        clear_inspector_environment();
    g_autoptr(WebKitWebsiteDataManager) website_data = new_website_data_manager(self->options.state_folder);
    self->web_context = webkit_web_context_new_with_website_data_manager(website_data);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(self->web_context);
    for (const char* scheme : {app_scheme, ipc_scheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(self->web_context, app_scheme, on_page_request, self, nullptr);
    webkit_web_context_register_uri_scheme(self->web_context, ipc_scheme, on_ipc_request, self, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, visualize::scheme_name);
    webkit_web_context_register_uri_scheme(
        self->web_context, visualize::scheme_name, on_visualization_request, self, nullptr);
    if (self->options.automation) {
        webkit_web_context_set_automation_allowed(self->web_context, TRUE);
        g_signal_connect(self->web_context, "automation-started", G_CALLBACK(on_automation_started), self);
    }

    self->content = webkit_user_content_manager_new();
    std::string signal = std::string("script-message-with-reply-received::") + bridge_handler_name;
    g_signal_connect(self->content, signal.c_str(), G_CALLBACK(on_page_call), self);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            self->content, bridge_handler_name, nullptr))
        return AppError::msg("The web view refused the page bridge");

    self->view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self->web_context, "user-content-manager", self->content,
            "is-controlled-by-automation", static_cast<gboolean>(self->options.automation), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(self->view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    g_signal_connect(self->view, "script-dialog", G_CALLBACK(on_script_dialog), self);
    g_signal_connect(self->view, "close", G_CALLBACK(on_view_close), self);
    g_signal_connect(self->view, "load-changed", G_CALLBACK(on_load_changed), self);
    g_signal_connect(self->view, "decide-policy", G_CALLBACK(on_decide_policy), self);
    attach_file_drop(
        GTK_WIDGET(self->view), [self](Json drop) { self->emit_shell_event(file_drop_event, std::move(drop)); });

    self->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(self->window), config.title.c_str());
    gtk_widget_set_name(self->window, config.label.c_str());
    GdkGeometry minimum {};
    minimum.min_width = config.min_width;
    minimum.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(self->window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    self->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(self->box), GTK_WIDGET(self->view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(self->window), self->box);
    self->restore_window_state();
    g_signal_connect(self->window, "configure-event", G_CALLBACK(on_configure), self);
    g_signal_connect(self->window, "window-state-event", G_CALLBACK(on_window_state), self);
    g_signal_connect(self->window, "delete-event", G_CALLBACK(on_delete), self);
    g_signal_connect(self->window, "destroy", G_CALLBACK(on_destroy), self);

    gboolean prefer_dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
    self->prefer_dark_at_start = prefer_dark;
    return std::unique_ptr<GtkShell>(new GtkShell(std::move(impl)));
}

GtkShell::GtkShell(std::unique_ptr<Impl> impl) : m(std::move(impl)) { }
GtkShell::~GtkShell() = default;

void GtkShell::attach(dispatch::App& app) { m->app = &app; }

void GtkShell::show()
{
    if (!m->window)
        return;
    std::string address = std::string(app_origin) + m->window_config().content;
    webkit_web_view_load_uri(m->view, address.c_str());
    gtk_widget_show_all(m->window);
    gtk_widget_grab_focus(GTK_WIDGET(m->view));
}

void GtkShell::run() { gtk_main(); }

void GtkShell::emit(std::string_view event, const Json& payload)
{
    m->post_delivery(Json {{"type", "event"}, {"event", event}, {"payload", payload}});
}

ChannelPtr GtkShell::channel(std::uint64_t id)
{
    Impl* impl = m.get();
    return std::make_shared<GtkChannel>(id, [impl](Json delivery) { impl->post_delivery(std::move(delivery)); });
}

void GtkShell::post_to_main(std::function<void()> task) { m->queue->post(std::move(task)); }

VoidResult GtkShell::install_menu(Lang lang)
{
    if (!m->window)
        return AppError::msg("The window is closed");
    auto* self = this;
    auto built = TRY(NativeMenu::build(
        lang, GTK_WINDOW(m->window), [self](const std::string& id) { self->emit(app::menu_event_name, Json(id)); }));
    m->menu.reset();
    m->menu = std::move(built);
    m->menu->attach(GTK_BOX(m->box));
    gtk_widget_show_all(m->menu->menu_bar());
    return {};
}

bool GtkShell::set_main_zoom(double zoom)
{
    if (!m->view)
        return false;
    webkit_web_view_set_zoom_level(m->view, zoom);
    return true;
}

void GtkShell::restart()
{
    Impl* impl = m.get();
    auto restart_now = [impl] {
        impl->save_window_state();
        std::vector<std::string> line = impl->options.command_line;
        if (line.empty())
            line.push_back("larkspire");
        std::vector<char*> args;
        for (auto& part : line)
            args.push_back(part.data());
        args.push_back(nullptr);
        std::fflush(nullptr);
        ::execv(impl->executable_path.c_str(), args.data());
        std::fprintf(stderr, "Cannot restart Larkspire: %s\n", std::strerror(errno));
        std::_Exit(1);
    };
    if (g_main_context_is_owner(g_main_context_default())) {
        restart_now();
        return;
    }
    m->queue->post(restart_now);
    // The process is replaced from the main thread; this caller waits for it.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

double GtkShell::main_zoom() const { return m->view ? webkit_web_view_get_zoom_level(m->view) : 0.0; }

GtkWindow* GtkShell::main_window() const { return m->window ? GTK_WINDOW(m->window) : nullptr; }

void GtkShell::copy_text(std::string text)
{
    m->queue->post([text = std::move(text)] {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), static_cast<int>(text.size()));
        // Kept after the program ends where a clipboard manager runs.
        gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    });
}

} // namespace lk::shell::gtk
