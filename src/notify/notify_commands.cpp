/*
 * Connects the page's notification commands to the shared Notifications object and the platform's
 * settings opener. Handlers fetch their arguments and state with TRY, which ends the command early
 * on an error. Calls that wait for D-Bus go through the runtime's run_blocking.
 */
#include "notify/notify_commands.h"

#include "dispatch/app.h"
#include "notify/notifications.h"
#include "platform/shell_open.h"

namespace lk::notify {

using dispatch::CommandContext;
using dispatch::CommandFailure;
using dispatch::CommandResult;

static CommandResult notify(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto title = TRY(context.arg<std::string>("title"));
    auto body = TRY(context.arg<std::string>("body"));
    auto notifications = TRY(context.state<Notifications>("notifications"));
    // The captures by reference hold because the result is needed before this function goes on.
    auto shown = context.app().runtime().run_blocking([&] { return notifications->show(id, title, body); });
    if (shown.is_error())
        return CommandFailure::text(shown.error().message);
    // The server's notification id stays here and is not passed to the page.
    return Json();
}

// Desktop servers ask nothing of the user: asking answers the permission.
static CommandResult notify_permission(CommandContext& context)
{
    auto notifications = TRY(context.state<Notifications>("notifications"));
    auto permission = context.app().runtime().run_blocking([&] { return notifications->permission(); });
    return Json(std::string(permission_text(permission)));
}

static CommandResult notify_settings(CommandContext&)
{
    TRY(platform::open_notification_settings());
    return Json();
}

void register_notify_commands(dispatch::CommandTable& table)
{
    // The argument names must match those that the handler reads. The commands that use
    // run_blocking are registered as Task, notify_settings as Quick.
    table.add("notify", dispatch::RunMode::Task, {"id", "title", "body"}, notify);
    table.add("notify_permission", dispatch::RunMode::Task, {}, notify_permission);
    table.add("notify_ask", dispatch::RunMode::Task, {}, notify_permission);
    table.add("notify_settings", dispatch::RunMode::Quick, {}, notify_settings);
}

} // namespace lk::notify
