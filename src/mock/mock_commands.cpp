/*
 * Connects the application's command table to the mock servers and defines the JSON form of
 * mock_start's answer. The handlers take their arguments from the CommandContext, and all but
 * mock_routes then work on the shared MockServers state. mock_start and mock_routes also read the
 * collection's routes from the database through listed_routes. Failures pass up through TRY, so
 * the steps after a failed one do not run.
 */
#include "mock/mock_commands.h"

#include <array>
#include <map>

#include "i18n/language.h"
#include "http/records.h"
#include "mock/mock_servers.h"

namespace lk::mock {

using dispatch::CommandContext;
using dispatch::CommandFailure;
using dispatch::CommandResult;

namespace {

// Falls back to English when the application holds no Language state.
Lang language_of(CommandContext& context)
{
    auto language = context.app().states().find<Language>();
    return language ? language->current() : Lang::En;
}

// Builds the table from the database on each call instead of asking a running server's cache, so
// the routes can be listed without a server.
Result<std::vector<ListedRoute>> listed_routes(CommandContext& context, const std::string& collection_id)
{
    auto db = context.app().states().find<db::Db>();
    if (!db)
        return AppError::poisoned_lock();
    auto table = TRY(
        db->with_connection([&](db::Connection& connection) { return build_route_table(connection, collection_id); }));
    return route_list(table);
}

// The recording as an object, or an array of its fields in order.
dispatch::ArgResult<Recording> read_recording(CommandContext& context, const Json& value)
{
    // Gives null for a missing key or an array that is too short, so both forms treat absent
    // fields alike: an array of one element sets just the target. It expects an object or an
    // array, which the check below ensures before its first use.
    auto field = [&](const char* key, std::size_t index) -> const Json* {
        if (value.is_object())
            return value.contains(key) ? &value[key] : nullptr;
        return index < value.size() ? &value[index] : nullptr;
    };
    if (!value.is_object() && !value.is_array())
        return context.invalid_args("recording", "invalid type: expected a recording");
    Recording recording;
    auto target = field("target", 0);
    // Only the type is checked here, not whether the text is a usable address.
    if (!target || !target->is_string())
        return context.invalid_args("recording", "the target must be a text");
    recording.target = target->get<std::string>();
    // A missing or null variable leaves the field unset; any other type but a text is an error.
    if (auto variable = field("variable", 1); variable && !variable->is_null()) {
        if (!variable->is_string())
            return context.invalid_args("recording", "the variable must be a text or null");
        recording.variable = variable->get<std::string>();
    }
    // Missing or null options keep the defaults of HttpOptions.
    if (auto options = field("options", 2); options && !options->is_null()) {
        auto read = http::read_http_options(*options);
        if (read.is_error())
            return context.invalid_args("recording", read.error().message);
        recording.options = read.release_value();
    }
    return recording;
}

CommandResult mock_start(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto port = TRY(context.optional_arg<std::uint16_t>("port"));
    auto delay = TRY(context.optional_arg<std::uint64_t>("delay"));
    auto channel = TRY(context.channel("onEvent"));
    auto servers = TRY(context.state<MockServers>("servers"));
    // An absent delay means 0, while an absent port is passed on as absent for start to deal with.
    auto started = TRY(
        servers->start(context.app(), collection_id, port, delay.value_or(0), channel, language_of(context)));
    auto routes = TRY(listed_routes(context, collection_id));
    return dispatch::written_answer(write_json_text(MockStarted {started.port, std::move(routes)}));
}

CommandResult mock_stop(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto servers = TRY(context.state<MockServers>("servers"));
    servers->stop(collection_id);
    return Json();
}

CommandResult mock_running(CommandContext& context)
{
    auto servers = TRY(context.state<MockServers>("servers"));
    auto running = servers->running();
    // The map puts the servers in the order of their collection ids.
    std::map<std::string, std::uint16_t> ports(running.begin(), running.end());
    return dispatch::written_answer(write_json_text(ports));
}

// The delay is required here, unlike in mock_start. It is passed on as given; handle_mock_call
// applies max_delay_ms to each call.
CommandResult mock_set_delay(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto delay = TRY(context.arg<std::uint64_t>("delay"));
    auto servers = TRY(context.state<MockServers>("servers"));
    servers->set_delay(collection_id, delay);
    return Json();
}

CommandResult mock_record(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto raw = TRY(context.optional_arg<Json>("recording"));
    auto servers = TRY(context.state<MockServers>("servers"));
    // Stays empty when the argument is absent, and record is then told that there is no recording.
    std::optional<Recording> recording;
    if (raw)
        recording = TRY(read_recording(context, *raw));
    TRY(servers->record(collection_id, std::move(recording), language_of(context)));
    return Json();
}

CommandResult mock_routes(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    return dispatch::written_answer(write_json_text(TRY(listed_routes(context, collection_id))));
}

} // namespace

// The names in braces must match those the handlers ask the context for. The two commands that
// build a route table from the database run as Task, the others as Quick.
void register_mock_commands(dispatch::CommandTable& table)
{
    table.add("mock_start", dispatch::RunMode::Task, {"collectionId", "port", "delay", "onEvent"}, mock_start);
    table.add("mock_stop", dispatch::RunMode::Quick, {"collectionId"}, mock_stop);
    table.add("mock_running", dispatch::RunMode::Quick, {}, mock_running);
    table.add("mock_set_delay", dispatch::RunMode::Quick, {"collectionId", "delay"}, mock_set_delay);
    table.add("mock_record", dispatch::RunMode::Quick, {"collectionId", "recording"}, mock_record);
    table.add("mock_routes", dispatch::RunMode::Task, {"collectionId"}, mock_routes);
}

} // namespace lk::mock

namespace lk {

namespace {

// Ties each JSON key to its member; a field added to MockStarted must be listed here too to become
// part of the JSON.
constexpr std::array mock_started_fields {
    json_field<&mock::MockStarted::port>("port", JsonPresence::Required),
    json_field<&mock::MockStarted::routes>("routes", JsonPresence::Required),
};

} // namespace

LK_JSON_RECORD_CODEC(mock::MockStarted, "struct MockStarted", mock_started_fields)

} // namespace lk
