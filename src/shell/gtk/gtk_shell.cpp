/*
 * Builds the main window around a web view and joins it to the core. `create` makes the web
 * context, the content manager, the window, the bridge and the server in that order, as later
 * parts take earlier ones; `attach` then gives the bridge and the server the application. GTK and
 * WebKit call plain functions that carry the `Impl` pointer and forward to its parts. Work from
 * other threads reaches the window through the bridge's queue.
 */
#include "shell/gtk/gtk_shell.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/base/menu.h"
#include "dispatch/app.h"
#include "dispatch/runtime.h"
#include "platform/shell_open.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/page_bridge_script.h"
#include "shell/gtk/page_server.h"
#include "shell/gtk/shell_window.h"
#include "shell/gtk/view_navigation.h"
#include "shell/gtk/web_storage.h"
#include "shell/gtk/window_commands.h"
#include "visualize/scheme_response.h"

namespace lk::shell::gtk {

namespace {

constexpr std::string_view close_requested_event = "close-requested";

// Gives up one reference on destruction. A `GObjectPtr` takes over the reference it is handed and
// adds none.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace

// The shell's parts, wired together: the window, the bridge to the core and the
// server of the page's schemes.
struct GtkShell::Impl {
    ShellContext context;
    Options options;
    // Null until `attach`; not owned, so the application must outlive its use here.
    dispatch::App* app = nullptr;
    // The program's path, taken at start: after an update has replaced the file,
    // "/proc/self/exe" names the old, deleted one.
    std::string executable_path;

    GObjectPtr<WebKitWebContext> web_context;
    GObjectPtr<WebKitUserContentManager> content;
    std::unique_ptr<ShellWindow> window;
    std::unique_ptr<PageBridge> bridge;
    std::unique_ptr<PageServer> server;

    Impl(const ShellContext& shell_context, Options shell_options)
        : context(shell_context), options(std::move(shell_options))
    {
        // With an error code the lookup does not throw. If it fails, the link itself is kept,
        // which `execv` can still follow.
        std::error_code error;
        auto path = std::filesystem::read_symlink("/proc/self/exe", error);
        executable_path = error ? std::string("/proc/self/exe") : path.string();
    }

    // The window goes first, while the parts its view calls are still there.
    ~Impl() { window.reset(); }

    void open_outside(std::string uri)
    {
        // Before `attach` there is no runtime to open anything with, so the request is dropped.
        if (!app)
            return;
        // Run as a task, so the main thread does not wait for the outside program. The task owns
        // the address, and a failure to open it is ignored.
        app->runtime().spawn([uri = std::move(uri)] { (void)platform::shell_open(uri, platform::OpenMode::Open); });
    }
};

// GTK signal trampolines.
namespace {

using Impl = GtkShell::Impl;

gboolean on_page_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    static_cast<Impl*>(data)->bridge->page_call(message, reply);
    // TRUE tells WebKit that the message is taken and that its reply object will carry the answer,
    // possibly later.
    return TRUE;
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data)
{
    static_cast<Impl*>(data)->server->serve_page(request);
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data)
{
    static_cast<Impl*>(data)->server->serve_ipc(request);
}

void on_visualization_request(WebKitURISchemeRequest* request, gpointer data)
{
    static_cast<Impl*>(data)->server->serve_visualization_page(request);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto& bridge = *static_cast<Impl*>(data)->bridge;
    // Started means a new load was asked for, while the old page may still be there; committed
    // means the new page's content begins to arrive. The bridge is told of both, and the other
    // load events are ignored.
    if (event == WEBKIT_LOAD_STARTED)
        bridge.page_load_started();
    else if (event == WEBKIT_LOAD_COMMITTED)
        bridge.page_load_committed();
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* impl = static_cast<Impl*>(data);
    // The result tells WebKit whether the decision was taken here. An address meant for outside
    // comes back through the callback.
    return decide_view_policy(decision, type, [impl](std::string uri) { impl->open_outside(std::move(uri)); });
}

WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data)
{
    // The session asks for a new view but gets the window's own, so it drives the page the user
    // would see.
    return static_cast<Impl*>(data)->window->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    auto* impl = static_cast<Impl*>(data);
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, impl->context.config().product_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), impl);
}

// The web context with the app's schemes, served by `self->server`.
void make_web_context(Impl* self)
{
    // The web context holds its own reference, so this one may be dropped when the function ends.
    g_autoptr(WebKitWebsiteDataManager) website_data = new_website_data_manager(self->options.state_folder);
    self->web_context.reset(webkit_web_context_new_with_website_data_manager(website_data));
    WebKitWebContext* web_context = self->web_context.get();
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // The page and ipc schemes count as secure and may take part in cross-origin requests; the
    // visualization scheme below is made secure only.
    for (const char* scheme : {app_scheme, ipc_scheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    // `self->server` does not exist yet. That is fine because these callbacks read it when a
    // request comes, and nothing is loaded during `create`.
    webkit_web_context_register_uri_scheme(web_context, app_scheme, on_page_request, self, nullptr);
    webkit_web_context_register_uri_scheme(web_context, ipc_scheme, on_ipc_request, self, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, visualize::scheme_name);
    webkit_web_context_register_uri_scheme(
        web_context, visualize::scheme_name, on_visualization_request, self, nullptr);
    if (self->options.automation) {
        webkit_web_context_set_automation_allowed(web_context, TRUE);
        g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), self);
    }
}

WebKitWebView* make_view(Impl* self)
{
    // These properties can be set only while the view is being constructed, so the context and the
    // content manager must exist by now.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self->web_context.get(),
        "user-content-manager", self->content.get(), "is-controlled-by-automation",
        static_cast<gboolean>(self->options.automation), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), self);
    // The bridge is made after the view, so the callback goes through `self` and looks it up when
    // a drag happens.
    attach_file_drop(
        GTK_WIDGET(view), [self](Json drop) { self->bridge->emit_shell_event(file_drop_event, std::move(drop)); });
    return view;
}

} // namespace

Result<std::unique_ptr<GtkShell>> GtkShell::create(const ShellContext& context, Options options)
{
    // The callbacks keep the bare `self` pointer. It stays valid when the shell takes over `impl`,
    // because moving the owner does not move the object.
    auto impl = std::make_unique<Impl>(context, std::move(options));
    Impl* self = impl.get();

    if (!self->options.automation)
        clear_inspector_environment();
    make_web_context(self);

    self->content.reset(webkit_user_content_manager_new());
    // The part after "::" limits the signal to this one handler's messages. It is connected before
    // the handler is registered, so no message arrives unheard.
    std::string signal = std::string("script-message-with-reply-received::") + bridge_handler_name;
    g_signal_connect(self->content.get(), signal.c_str(), G_CALLBACK(on_page_call), self);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            self->content.get(), bridge_handler_name, nullptr))
        return AppError::msg("The web view refused the page bridge");

    ShellWindow::Options window_options {
        .automation = self->options.automation,
        .state_folder = self->options.state_folder,
        .ask_page_to_close = [self] { self->bridge->emit_shell_event(close_requested_event, nullptr); },
    };
    self->window = std::make_unique<ShellWindow>(self->context, std::move(window_options), make_view(self));
    self->bridge = std::make_unique<PageBridge>(*self->window, self->content.get(), self->options.automation,
        [self](const std::string& name, const Json& args, const PendingPtr& pending) {
            run_window_command(*self->window, name, args, pending);
        });
    // Made last, because it takes the bridge's pending bytes.
    self->server = std::make_unique<PageServer>(self->context, self->bridge->pending_bytes());
    // The constructor is private, so `std::make_unique` cannot call it.
    return std::unique_ptr<GtkShell>(new GtkShell(std::move(impl)));
}

GtkShell::GtkShell(std::unique_ptr<Impl> impl) : m(std::move(impl)) { }
GtkShell::~GtkShell() = default;

void GtkShell::attach(dispatch::App& app)
{
    m->app = &app;
    m->bridge->attach(app);
    m->server->attach(app);
}

void GtkShell::show() { m->window->show(); }

void GtkShell::run() { gtk_main(); }

void GtkShell::emit(std::string_view event, const Json& payload)
{
    // The "type" field marks this delivery as an event; a "postman-import" event carries that name
    // in "event" and its progress step in "payload".
    m->bridge->post_delivery(Json {{"type", "event"}, {"event", event}, {"payload", payload}});
}

ChannelPtr GtkShell::channel(std::uint64_t id) { return m->bridge->channel(id); }

void GtkShell::post_to_main(std::function<void()> task) { m->bridge->queue()->post(std::move(task)); }

VoidResult GtkShell::install_menu(Lang lang)
{
    GtkWidget* window = m->window->window();
    if (!window)
        return AppError::msg("The window is closed");
    auto* self = this;
    // A failed build returns here, before the window's present menu is touched. A chosen item
    // reaches the page as a menu event with the item's id.
    auto built = TRY(NativeMenu::build(
        lang, GTK_WINDOW(window), [self](const std::string& id) { self->emit(app::menu_event_name, Json(id)); }));
    m->window->set_menu(std::move(built));
    return {};
}

bool GtkShell::set_main_zoom(double zoom)
{
    WebKitWebView* view = m->window->view();
    if (!view)
        return false;
    webkit_web_view_set_zoom_level(view, zoom);
    return true;
}

void GtkShell::restart()
{
    Impl* impl = m.get();
    auto restart_now = [impl] {
        // Saved first, since a successful `execv` replaces the process without running any
        // destructors.
        impl->window->save_state();
        // A copy that lives until `execv`: the argument pointers below point into its strings. It
        // must not be empty, as the first argument is by custom the program's name.
        std::vector<std::string> line = impl->options.command_line;
        if (line.empty())
            line.push_back("larkspire");
        std::vector<char*> args;
        for (auto& part : line)
            args.push_back(part.data());
        // `execv` finds the end of the arguments by this null, so two arguments make three
        // pointers.
        args.push_back(nullptr);
        // Output still in the stdio buffers would be lost with the old process image.
        std::fflush(nullptr);
        ::execv(impl->executable_path.c_str(), args.data());
        // Reached only when `execv` failed, since it does not return on success. The process then
        // ends at once, without destructors, because `restart` has no way to report a failure.
        std::fprintf(stderr, "Cannot restart Larkspire: %s\n", std::strerror(errno));
        std::_Exit(1);
    };
    // On the main thread the restart must run directly: a posted task would wait for a loop that
    // the endless sleep below keeps from running.
    if (g_main_context_is_owner(g_main_context_default())) {
        restart_now();
        return;
    }
    m->bridge->queue()->post(restart_now);
    // The process is replaced from the main thread; this caller waits for it.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

double GtkShell::main_zoom() const
{
    WebKitWebView* view = m->window->view();
    return view ? webkit_web_view_get_zoom_level(view) : 0.0;
}

GtkWindow* GtkShell::main_window() const
{
    GtkWidget* window = m->window->window();
    return window ? GTK_WINDOW(window) : nullptr;
}

void GtkShell::copy_text(std::string text)
{
    // The clipboard belongs to the main thread, so the task takes the text with it. GTK makes its
    // own copy, and the text may go when the task ends.
    m->bridge->queue()->post([text = std::move(text)] {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), static_cast<int>(text.size()));
        // Kept after the program ends where a clipboard manager runs.
        gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    });
}

} // namespace lk::shell::gtk
