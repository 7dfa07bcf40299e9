/*
 * Looks up a call's command and runs it on the calling thread or as a runtime task, turning a
 * thrown std::exception into a failure reply. An unknown name gives false and no reply.
 */
#include "dispatch/dispatcher.h"

#include <atomic>
#include <exception>
#include <memory>

#include <fmt/format.h>

namespace lk::dispatch {

std::string command_not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

// A command body that throws is a programming error; the page still gets one answer.
static CommandResult run_guarded(App& app, const Command& command, const Payload& payload)
{
    try {
        CommandContext context(app, command, payload);
        return command.handler(context);
    } catch (const std::exception& error) {
        return CommandFailure::text(fmt::format("Background task failed: {}", error.what()));
    }
}

// The reply of a deferred command goes out once, whether the work or the guard sends it.
static Reply reply_once(Reply reply)
{
    // Copies of the returned function share this flag, so a late completion after the guard's
    // failure reply is dropped.
    auto sent = std::make_shared<std::atomic<bool>>(false);
    return [sent, reply = std::move(reply)](CommandResult result) {
        if (!sent->exchange(true))
            reply(std::move(result));
    };
}

static void run_deferred_guarded(App& app, const Command& command, const Payload& payload, Reply reply)
{
    try {
        CommandContext context(app, command, payload);
        // Passes a copy of the reply, so the catch below still has one to call.
        command.deferred(context, reply);
    } catch (const std::exception& error) {
        reply(CommandFailure::text(fmt::format("Background task failed: {}", error.what())));
    }
}

bool dispatch(App& app, Call call)
{
    const Command* command = app.commands().find(call.name);
    if (!command)
        return false;
    // Tested before the mode, since a deferred command has an empty handler.
    if (command->deferred) {
        // The task owns the call, and its payload dies when the task ends, so a deferred handler
        // must read its arguments before it returns.
        app.runtime().spawn([&app, command, call = std::move(call)]() mutable {
            run_deferred_guarded(app, *command, call.payload, reply_once(std::move(call.reply)));
        });
        return true;
    }
    if (command->mode == RunMode::Quick) {
        call.reply(run_guarded(app, *command, call.payload));
        return true;
    }
    app.runtime().spawn(
        [&app, command, call = std::move(call)]() mutable { call.reply(run_guarded(app, *command, call.payload)); });
    return true;
}

} // namespace lk::dispatch
