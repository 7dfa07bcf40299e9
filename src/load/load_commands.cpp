/*
 * Answers the page's commands that start and stop load tests, check schedules, and list, read and
 * delete stored runs. load_start checks a plan, gathers network settings, cookies and secrets, and
 * hands them to run_load_test; the callbacks built here then carry the run's messages to the page,
 * take it out of LoadRuns at its end and store its row. Stored documents come back from the
 * database as compressed JSON, and LoadRuns keeps one decoded for load_window. Whatever replaces
 * or deletes a stored run must drop that kept copy too, or load_window would go on answering from
 * it.
 */
#include "load/load_commands.h"

#include <zlib.h>

#include "commands/vault_entry.h"
#include "db/database.h"
#include "db/environment_store.h"
#include "db/kv.h"
#include "dispatch/app.h"
#include "db/load_run_store.h"
#include "db/schedule_queries.h"
#include "http/http_state.h"
#include "i18n/language.h"
#include "load/load_runs.h"
#include "load/plan_validation.h"
#include "load/run_task.h"
#include "load/window_totals.h"
#include "network/network_settings.h"

namespace lk::load {

using dispatch::CommandContext;
using dispatch::CommandFailure;
using dispatch::CommandResult;

namespace {

constexpr Message schedule_gone {
    "The load test schedule is no longer available.", "Расписание нагрузочного теста больше недоступно."};

Lang language_of(CommandContext& context)
{
    auto language = context.app().states().find<Language>();
    return language ? language->current() : Lang::En;
}

Result<db::DbHandle> database(CommandContext& context)
{
    auto db = context.app().states().find<db::Db>();
    if (!db)
        return AppError::poisoned_lock();
    return db;
}

// The folder must match exactly: a target with no folder does not accept a schedule of one of the
// collection's folders.
bool is_load_schedule(const db::ScheduleRecord& schedule, const std::string& collection_id,
    const std::optional<std::string>& folder_id, const std::string& id)
{
    const Json& data = schedule.data;
    // For data that is not an object `kind` is only a placeholder; the is_object() test in the
    // return comes before it is read. {"kind":"load"} passes, {"kind":1} does not.
    auto kind = data.is_object() ? data.find("kind") : data.end();
    return schedule.id == id && schedule.collection_id == collection_id && schedule.folder_id == folder_id &&
        data.is_object() && kind != data.end() && kind->is_string() && kind->get<std::string>() == "load";
}

// Whether the schedule still exists as a load schedule of this target.
Result<void, CommandFailure> schedule_check(CommandContext& context, const std::string& schedule_id,
    const std::string& collection_id, const std::optional<std::string>& folder_id)
{
    auto db = TRY(database(context));
    auto schedules = TRY(db->with_connection([](db::Connection& c) { return db::load_schedules(c); }));
    for (const auto& schedule : schedules)
        if (is_load_schedule(schedule, collection_id, folder_id, schedule_id))
            return {};
    return CommandFailure::text(std::string(schedule_gone.in(language_of(context))));
}

// Sends each message on the page's channel; the end first leaves the registry.
RunCallbacks callbacks_for(CommandContext& context, std::string id, shell::ChannelPtr channel)
{
    // The callbacks may outlive this command, so they hold weak pointers and lock them at each
    // call instead of keeping the registry or the database alive.
    std::weak_ptr<LoadRuns> runs = context.app().states().find<LoadRuns>();
    std::weak_ptr<db::Db> db = context.app().states().find<db::Db>();
    RunCallbacks callbacks;
    callbacks.progress = [runs, id, channel](bool end, std::string message) {
        // The entry goes before the end message does, so a page that starts the same id on
        // receiving it is not told the test is already running.
        if (end)
            if (auto registry = runs.lock())
                registry->remove(id);
        auto parsed = parse_json(message);
        if (channel && parsed.ok())
            channel->send(parsed.value());
    };
    callbacks.store = [db, runs](db::LoadRunRow row) -> std::optional<std::string> {
        auto handle = db.lock();
        if (!handle)
            return "Database lock is poisoned";
        // The new row may replace a stored run of the same id, whose cached seconds would then be
        // out of date.
        if (auto registry = runs.lock())
            registry->forget_window(row.id);
        auto stored = handle->with_connection([&](db::Connection& c) { return db::store_load_run(c, row); });
        if (stored.is_error())
            return stored.error().display();
        return std::nullopt;
    };
    return callbacks;
}

// The values of the vault and of the environments' secret variables. A vault that
// cannot be opened adds nothing: the page could not have used its values either.
Result<std::vector<std::string>, CommandFailure> user_secrets(CommandContext& context)
{
    auto db = TRY(database(context));
    std::vector<std::string> values;
    auto environments = TRY(db->with_connection([](db::Connection& c) -> Result<std::vector<db::Environment>> {
        auto rows = TRY(db::Statement::prepare(c, "SELECT id, name, is_global, sort, variables FROM environments"));
        std::vector<db::Environment> out;
        while (TRY(rows.step()))
            out.push_back(db::environment_from_row(rows));
        return out;
    }));
    for (const auto& environment : environments)
        for (const auto& variable : environment.variables)
            if (variable.secret)
                values.push_back(variable.value);
    // A failing read of the entry fails the command, while a missing entry just leaves the
    // environments' values.
    auto stored = TRY(db->with_connection([](db::Connection& c) { return db::read_kv(c, "vault"); }));
    if (!stored)
        return values;
    auto plain = commands::read_vault_entry(context, *stored);
    // A vault that did not open becomes an empty JsonError, so it and unparsable text take the
    // same path past the loop.
    auto vault = plain.ok() ? parse_json(plain.value()) : Result<Json, JsonError>(JsonError {});
    if (vault.ok() && vault.value().is_object())
        for (const auto& [name, value] : vault.value().items())
            if (value.is_string())
                values.push_back(value.get<std::string>());
    return values;
}

// Everything that can refuse the plan or fail to load comes before run_load_test, so an error up
// to there leaves no test to stop and nothing in LoadRuns.
CommandResult load_start(CommandContext& context)
{
    auto raw_plan = TRY(context.arg<Json>("plan"));
    auto schedule_id = TRY(context.optional_arg<std::string>("scheduleId"));
    auto channel = TRY(context.channel("onEvent"));
    auto runs = TRY(context.state<LoadRuns>("runs"));
    auto read = read_load_plan(raw_plan);
    if (read.is_error())
        return context.invalid_args("plan", read.error());
    LoadPlan plan = read.release_value();
    if (schedule_id) {
        if (!plan.target)
            return CommandFailure::text("A scheduled load test needs a target");
        TRY(schedule_check(context, *schedule_id, plan.target->collection_id, plan.target->folder_id));
    }
    if (auto valid = validate_load_plan(plan); valid.is_error())
        return CommandFailure::text(valid.release_error());
    // Copied because the plan is moved away below, while the registry still needs the id.
    std::string id = plan.id;
    if (runs->running(id))
        return CommandFailure::text("The load test " + id + " is already running");
    auto network = network::network_snapshot(context.app().states().find<network::NetworkState>().get());
    std::vector<db::Cookie> jar;
    if (plan.cookies) {
        auto db = TRY(database(context));
        jar = TRY(db->with_connection([](db::Connection& c) { return db::load_cookie_jar(c); }));
    }
    auto http = TRY(context.state<http::HttpState>("http"));
    auto callbacks = callbacks_for(context, id, channel);
    callbacks.secrets = TRY(user_secrets(context));
    auto started = run_load_test(
        std::move(plan), std::move(network), std::move(jar), std::move(callbacks), http->engine().ca_bundles());
    if (started.is_error())
        return CommandFailure::text(started.release_error());
    // A short test can end before this line, when its end message finds no entry to remove; add()
    // then has to leave it out.
    runs->add(id, started.release_value());
    return Json();
}

CommandResult load_stop(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto runs = TRY(context.state<LoadRuns>("runs"));
    // Only asks the run to stop: its entry stays until the end message. An unknown id gets the
    // same empty answer.
    runs->stop(id);
    return Json();
}

// The target of the stored runs' commands.
struct TargetArgs {
    std::string collection_id;
    std::optional<std::string> folder_id;
};

dispatch::ArgResult<TargetArgs> target_args(CommandContext& context)
{
    return TargetArgs {
        TRY(context.arg<std::string>("collectionId")), TRY(context.optional_arg<std::string>("folderId"))};
}

CommandResult load_runs_list(CommandContext& context)
{
    auto target = TRY(target_args(context));
    auto db = TRY(database(context));
    return TRY(db->with_connection(
        [&](db::Connection& c) { return db::query_load_runs(c, target.collection_id, target.folder_id); }));
}

CommandResult load_run_delete(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(database(context));
    TRY(db->with_connection([&](db::Connection& c) { return db::delete_load_run(c, id); }));
    // The deleted run may be the one kept for load_window. A missing registry does not fail the
    // delete.
    if (auto runs = context.app().states().find<LoadRuns>())
        runs->forget_window(id);
    return Json();
}

CommandResult load_runs_clear(CommandContext& context)
{
    auto target = TRY(target_args(context));
    auto db = TRY(database(context));
    TRY(db->with_connection(
        [&](db::Connection& c) { return db::clear_load_runs(c, target.collection_id, target.folder_id); }));
    // The cache knows only a run id, not its collection or folder, so it is emptied whatever it
    // holds; at worst another run is read once more.
    if (auto runs = context.app().states().find<LoadRuns>())
        runs->forget_window(std::nullopt);
    return Json();
}

CommandFailure unreadable_run(std::string_view why)
{
    return CommandFailure::text("The kept run cannot be read: " + std::string(why));
}

// A kept document: raw DEFLATE of a JSON text.
Result<std::string, CommandFailure> inflate_raw(const std::string& blob)
{
    z_stream stream {};
    // Negative window bits make zlib expect bare DEFLATE with no header or checksum, and 15 allows
    // its largest window, 32 KB.
    if (inflateInit2(&stream, -15) != Z_OK)
        return unreadable_run("the decoder cannot start");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(blob.data()));
    stream.avail_in = static_cast<uInt>(blob.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    // Each turn takes at most one buffer of output: 150,000 bytes of text arrive as 65,536, 65,536
    // and 18,928, and the last turn ends with Z_STREAM_END.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
        // The input ran out before the stream's end mark, so no progress is possible; the check
        // below then refuses the blob. An empty blob ends here too.
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    // Only a stream that reached its end counts, so a partial text is not handed on. zlib's msg
    // points to fixed text and stays readable after inflateEnd.
    if (status != Z_STREAM_END)
        return unreadable_run(stream.msg ? stream.msg : "the stream is cut short");
    return out;
}

CommandResult load_run_points(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(database(context));
    auto blob = TRY(
        db->with_connection([&](db::Connection& c) { return db::read_load_run_blob(c, id, db::LoadRunBlob::Points); }));
    auto text = TRY(inflate_raw(blob));
    auto points = parse_json(text);
    if (points.is_error())
        return unreadable_run(points.error().display());
    return points.release_value();
}

// A kept document of a stored run, inflated and parsed.
Result<Json, CommandFailure> read_kept_document(CommandContext& context, const std::string& id, db::LoadRunBlob which)
{
    auto db = TRY(database(context));
    auto blob = TRY(db->with_connection([&](db::Connection& c) { return db::read_load_run_blob(c, id, which); }));
    auto text = TRY(inflate_raw(blob));
    auto document = parse_json(text);
    if (document.is_error())
        return unreadable_run(document.error().display());
    return document.release_value();
}

CommandResult load_window(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto from = TRY(context.arg<std::uint32_t>("from"));
    auto to = TRY(context.arg<std::uint32_t>("to"));
    auto runs = TRY(context.state<LoadRuns>("runs"));
    // The first window of a run pays for reading, inflating and parsing; later ones reuse the
    // parsed document until another run takes the single place or it is forgotten.
    auto kept = runs->cached_window(id);
    if (!kept) {
        // Shared and const: this answer keeps its document even if another command replaces or
        // forgets the cached one meanwhile.
        kept = std::make_shared<const Json>(TRY(read_kept_document(context, id, db::LoadRunBlob::Seconds)));
        runs->cache_window(id, kept);
    }
    return dispatch::written_answer(window_totals_json(*kept, from, to));
}

CommandResult check_load_schedule(CommandContext& context)
{
    auto schedule_id = TRY(context.arg<std::string>("scheduleId"));
    auto target = TRY(target_args(context));
    TRY(schedule_check(context, schedule_id, target.collection_id, target.folder_id));
    return Json();
}

} // namespace

// The listed names are the arguments each handler reads, so both change together. load_stop alone
// is Quick: it only takes a lock and signals the run, while the other handlers may go to the
// database.
void register_load_commands(dispatch::CommandTable& table)
{
    table.add("load_start", dispatch::RunMode::Task, {"plan", "scheduleId", "onEvent"}, load_start);
    table.add("load_stop", dispatch::RunMode::Quick, {"id"}, load_stop);
    table.add("load_runs_list", dispatch::RunMode::Task, {"collectionId", "folderId"}, load_runs_list);
    table.add("load_run_delete", dispatch::RunMode::Task, {"id"}, load_run_delete);
    table.add("load_runs_clear", dispatch::RunMode::Task, {"collectionId", "folderId"}, load_runs_clear);
    table.add("load_run_points", dispatch::RunMode::Task, {"id"}, load_run_points);
    table.add("load_window", dispatch::RunMode::Task, {"id", "from", "to"}, load_window);
    table.add("check_load_schedule", dispatch::RunMode::Task, {"scheduleId", "collectionId", "folderId"},
        check_load_schedule);
}

} // namespace lk::load
