/*
 * Lets a driving session exercise the bridge and read back the state of the window. Commands that
 * only pass values, or use shell calls allowed from any thread, run as tasks; those that touch the
 * GTK window run on the main thread. The latter hold the shell by reference, so it must outlive
 * the command table's use of them.
 */
#include "shell/gtk/automation_commands.h"

#include <gtk/gtk.h>

#include "dispatch/app.h"
#include "shell/gtk/gtk_shell.h"

namespace lk::shell::gtk {

using dispatch::CommandContext;
using dispatch::CommandResult;
using dispatch::RunMode;

static CommandResult automation_emit(CommandContext& context)
{
    auto event = TRY(context.arg<std::string>("event"));
    // An event without a payload is still emitted, with an empty `Json` in its place.
    auto payload = TRY(context.optional_arg<Json>("payload"));
    context.app().shell().emit(event, payload.value_or(Json()));
    return Json();
}

static CommandResult automation_stream(CommandContext& context)
{
    auto count = TRY(context.arg<std::uint64_t>("count"));
    auto channel = TRY(context.channel("onEvent"));
    // A missing channel comes back as null rather than as a failure, so it needs its own check.
    if (!channel)
        return context.invalid_args("onEvent", "a channel is needed");
    // The count is answered after the last send: 3 sends the indexes 0, 1 and 2 and then answers
    // 3, while 0 sends nothing.
    for (std::uint64_t index = 0; index < count; ++index)
        channel->send(Json {{"index", index}});
    return Json(count);
}

static CommandResult automation_bytes(CommandContext& context)
{
    auto size = TRY(context.arg<std::uint64_t>("size"));
    // Capped at 1 << 24, or 16,777,216 bytes: a larger size gets a shorter answer, not a failure.
    dispatch::Bytes bytes(std::min<std::uint64_t>(size, 1 << 24));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 256);
    return bytes;
}

// Answers its argument as it came: the bridge's round trip, both ways.
static CommandResult automation_echo(CommandContext& context)
{
    auto value = TRY(context.optional_arg<Json>("value"));
    return value.value_or(Json());
}

static CommandResult automation_copy(CommandContext& context)
{
    auto text = TRY(context.arg<std::string>("text"));
    // The GTK shell queues the copy for the main thread, so the answer can arrive before the
    // clipboard holds the text.
    context.app().shell().copy_text(text);
    return Json();
}

void register_automation_commands(dispatch::CommandTable& table, GtkShell& shell)
{
    table.add("automation_emit", RunMode::Task, {"event", "payload"}, automation_emit);
    table.add("automation_stream", RunMode::Task, {"count", "onEvent"}, automation_stream);
    table.add("automation_bytes", RunMode::Task, {"size"}, automation_bytes);
    table.add("automation_copy", RunMode::Task, {"text"}, automation_copy);
    table.add("automation_echo", RunMode::Task, {"value"}, automation_echo);
    // Quick: these run on the main thread, where GTK may be asked.
    // Closes the window the way its close button does.
    table.add("automation_close", RunMode::Quick, {}, [&shell](CommandContext&) -> CommandResult {
        // A window already closed is no failure; the command then does nothing.
        if (GtkWindow* window = shell.main_window())
            gtk_window_close(window);
        return Json();
    });
    table.add("automation_window", RunMode::Quick, {}, [&shell](CommandContext&) -> CommandResult {
        Json report = Json::object();
        report["zoom"] = shell.main_zoom();
        // Waiting for the text runs the main loop, so other events, even a close, may be handled
        // meanwhile. The window is therefore asked for afterwards.
        g_autofree gchar* clipboard = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        report["clipboard"] = clipboard ? Json(clipboard) : Json();
        // Without a window the size and position are left out of the report, and the zoom is 0.
        if (GtkWindow* window = shell.main_window()) {
            int width = 0, height = 0, x = 0, y = 0;
            gtk_window_get_size(window, &width, &height);
            gtk_window_get_position(window, &x, &y);
            report["width"] = width;
            report["height"] = height;
            report["x"] = x;
            report["y"] = y;
        }
        return report;
    });
}

} // namespace lk::shell::gtk
