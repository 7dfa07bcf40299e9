/*
 * Connects the page's WebSocket commands to the connection code. Connecting checks the address,
 * works out the network rules for it, claims the connection id in the shared Sockets registry and
 * only then starts the connection. Sending and closing find that connection again by its id in the
 * same registry. A refused connect is reported as events on the channel with an empty result,
 * while a failed send or close is returned as the command's own failure.
 */
#include "websocket/ws_commands.h"

#include "dispatch/app.h"
#include "http/http_state.h"
#include "network/network_settings.h"
#include "websocket/connection.h"
#include "websocket/socket_events.h"

namespace lk::websocket {

using dispatch::CommandContext;
using dispatch::CommandFailure;
using dispatch::CommandResult;

namespace {

// A connection that ends before its task starts: the error, then the close.
void refuse(const shell::ChannelPtr& channel, const std::string& message)
{
    // Without a channel there is nobody to tell, so the refusal passes silently. Both events go
    // out as one array in a single send, error first.
    if (channel)
        channel->send(write_json_value(std::vector {error_event(message), closed_event(std::nullopt, "", false)}));
}

CommandResult ws_connect(CommandContext& context)
{
    auto request = TRY(context.arg<WsRequest>("request"));
    auto channel = TRY(context.channel("onEvent"));
    auto network = TRY(context.state<network::NetworkState>("network"));
    auto sockets = TRY(context.state<Sockets>("sockets"));
    auto http_state = TRY(context.state<http::HttpState>("http"));
    auto target = parse_ws_target(request.url);
    if (!target) {
        refuse(channel, invalid_ws_url);
        return Json();
    }
    auto snapshot = network->snapshot();
    // The rules are looked up by the http form of the address. The lambda holds the snapshot and
    // the HTTP state by value, so the work has one fixed view of the settings.
    auto rules = context.app().runtime().run_blocking([snapshot, http_state, url = target->http_url] {
        return http::connection_rules(*snapshot, url, http_state->engine());
    });
    if (rules.is_error()) {
        refuse(channel, rules.error());
        return Json();
    }
    auto queue = std::make_shared<SocketQueue>();
    // The id is claimed before the connection starts, so two requests with the same id cannot both
    // go ahead. The registry and the connection share this one queue.
    if (!sockets->add(request.conn_id, queue)) {
        refuse(channel, "A connection with this id is already open");
        return Json();
    }
    // The request and the target are moved from here, so nothing below may read them; the id was
    // already used above.
    ConnectionStart start {std::move(request), std::move(*target), rules.release_value(), channel, queue, sockets};
    start_connection(context.app().runtime().io(), std::move(start));
    return Json();
}

CommandResult ws_send(CommandContext& context)
{
    auto conn_id = TRY(context.arg<std::string>("connId"));
    auto message = TRY(context.arg<WsOutgoing>("message"));
    auto sockets = TRY(context.state<Sockets>("sockets"));
    auto failure = send_socket_message(*sockets, conn_id, message);
    if (failure)
        return CommandFailure::text(*failure);
    return Json();
}

CommandResult ws_close(CommandContext& context)
{
    auto conn_id = TRY(context.arg<std::string>("connId"));
    auto code = TRY(context.optional_arg<std::uint16_t>("code"));
    auto reason = TRY(context.optional_arg<std::string>("reason"));
    auto sockets = TRY(context.state<Sockets>("sockets"));
    auto failure = close_socket(*sockets, conn_id, code, reason);
    if (failure)
        return CommandFailure::text(*failure);
    return Json();
}

} // namespace

void register_websocket_commands(dispatch::CommandTable& table)
{
    // Connecting waits for the network rules, so it runs as a task; the other two are registered
    // as quick. The names in braces match those the handlers ask the context for.
    table.add("ws_connect", dispatch::RunMode::Task, {"request", "onEvent"}, ws_connect);
    table.add("ws_send", dispatch::RunMode::Quick, {"connId", "message"}, ws_send);
    table.add("ws_close", dispatch::RunMode::Quick, {"connId", "code", "reason"}, ws_close);
}

} // namespace lk::websocket
