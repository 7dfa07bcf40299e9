/*
 * Carries out the HTTP commands that arrive through the dispatch layer: sending and cancelling
 * requests, reading or saving response bodies, replacing the network settings and showing the
 * system proxy. The handlers read their arguments first, so a bad one ends the command before any
 * work is done. A send is answered later, through a reply held by its completion callback, while
 * the other handlers return their result directly. Reading and saving share one body lookup, so
 * both find a body by the same ids. The table at the end ties command names, run modes and
 * argument names to the handlers.
 */
#include "http/http_commands.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "db/database.h"
#include "dispatch/app.h"
#include "http/http_state.h"
#include "http/proxy_resolution.h"
#include "http/reindent_json.h"
#include "http/response_body.h"
#include "http/send_request.h"
#include "network/network_settings.h"
#include "support/file_path.h"
#include "support/unique_fd.h"

namespace lk::http {

using dispatch::CommandContext;
using dispatch::CommandFailure;
using dispatch::CommandResult;

namespace {

struct SendArgs {
    HttpRequest request;
    std::optional<HistoryInput> history;
    shell::ChannelPtr events;
};

dispatch::ArgResult<SendArgs> read_send_args(CommandContext& context)
{
    auto request = TRY(context.arg<HttpRequest>("request"));
    auto history = TRY(context.optional_arg<HistoryInput>("history"));
    auto events = TRY(context.channel("onEvents"));
    return SendArgs {std::move(request), std::move(history), std::move(events)};
}

void send_request(CommandContext& context, dispatch::Reply reply)
{
    // This handler returns nothing, so an argument error has to go out through the reply instead
    // of a return value.
    auto args = read_send_args(context);
    if (args.is_error()) {
        reply(args.release_error());
        return;
    }
    SendArgs send = args.release_value();
    // The callback holds its own copy of the reply, so it can still answer after this function has
    // returned.
    start_send_request(context.app(), std::move(send.request), std::move(send.history), std::move(send.events),
        [reply](Result<ResponseMeta, SendError> outcome) {
            if (outcome.is_error())
                reply(CommandFailure::object(write_json_value(outcome.error())));
            else
                reply(dispatch::written_answer(write_json_text(outcome.value())));
        });
}

CommandResult cancel_request(CommandContext& context)
{
    auto exec_id = TRY(context.arg<std::string>("execId"));
    auto http = TRY(context.state<HttpState>("http"));
    // False when no send with this id is registered.
    return Json(http->cancel_send(exec_id));
}

// A null `execId` reads a history entry's body by `historyId` alone.
Result<SharedBytes, CommandFailure> lookup_body(
    CommandContext& context, const std::optional<std::string>& exec_id, std::optional<std::int64_t> history_id)
{
    // Without an exec id the kept bodies are left out of the search by passing a null state, so
    // the fallback id is not looked up there.
    auto http = context.app().states().find<HttpState>();
    auto db = context.app().states().find<db::Db>();
    auto body = find_response_body(exec_id ? http.get() : nullptr, db.get(), exec_id.value_or(""), history_id);
    if (body.is_error())
        return CommandFailure(body.error());
    return body.release_value();
}

CommandResult response_body(CommandContext& context)
{
    auto exec_id = TRY(context.optional_arg<std::string>("execId"));
    auto history_id = TRY(context.optional_arg<std::int64_t>("historyId"));
    auto pretty = TRY(context.arg<bool>("pretty"));
    SharedBytes body = TRY(lookup_body(context, exec_id, history_id));
    // The bytes are copied out, because the shared body may still be held by the list of kept
    // bodies.
    if (!pretty)
        return dispatch::Bytes(body->begin(), body->end());
    // A throw from the blocking job reaches the dispatcher's guard, which answers it.
    std::string indented = context.app().runtime().run_blocking([body] { return reindent_json(*body); });
    return dispatch::Bytes(indented.begin(), indented.end());
}

CommandResult save_response_body(CommandContext& context)
{
    auto exec_id = TRY(context.optional_arg<std::string>("execId"));
    auto history_id = TRY(context.optional_arg<std::int64_t>("historyId"));
    auto path = TRY(context.arg<std::string>("path"));
    TRY(file_path_from_text(path));
    // The body is found before the file is opened, since O_TRUNC empties an existing file at once;
    // a failed lookup leaves that file as it was.
    SharedBytes body = TRY(lookup_body(context, exec_id, history_id));
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid())
        return CommandFailure(AppError::from_errno(errno));
    const char* data = body->data();
    std::size_t left = body->size();
    // write may take only part of the data, so the loop moves on by what was taken: with 10 bytes
    // left and 4 written, the next call starts 4 bytes further with 6 left. An empty body skips
    // the loop and gives an empty file.
    while (left > 0) {
        ssize_t n = ::write(fd.get(), data, left);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR)
                continue;
            return CommandFailure(AppError::from_errno(errno));
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Closing can still report a write error that came late, so success is answered only after it.
    if (!fd.close())
        return CommandFailure(AppError::from_errno(errno));
    return Json();
}

CommandResult set_network(CommandContext& context)
{
    auto network = TRY(context.arg<network::Network>("network"));
    auto state = TRY(context.state<network::NetworkState>("state"));
    state->replace(std::move(network));
    return Json();
}

CommandResult system_proxy(CommandContext& context)
{
    // The answer comes through the engine's proxy cache and can therefore be a few seconds old.
    auto http = TRY(context.state<HttpState>("http"));
    return dispatch::written_answer(write_json_text(http->engine().proxies().system_config()));
}

} // namespace

void register_http_commands(dispatch::CommandTable& table)
{
    // The argument names must match the ones the handlers ask the context for, so a rename has to
    // be made in both places.
    table.add_deferred("send_request", {"request", "history", "onEvents"}, send_request);
    table.add("cancel_request", dispatch::RunMode::Quick, {"execId"}, cancel_request);
    table.add("response_body", dispatch::RunMode::Task, {"execId", "historyId", "pretty"}, response_body);
    table.add("save_response_body", dispatch::RunMode::Task, {"execId", "historyId", "path"}, save_response_body);
    table.add("set_network", dispatch::RunMode::Quick, {"network"}, set_network);
    table.add("system_proxy", dispatch::RunMode::Task, {}, system_proxy);
}

} // namespace lk::http
