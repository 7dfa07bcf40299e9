/*
 * Answers two commands of the page: one lists what a Postman account holds, the other downloads
 * picked items and imports them. Each handler gathers its arguments and shared states, starts
 * asynchronous work and returns; the callback given to that work sends the answer later, so it
 * holds the reply and the states by value. Downloads end in the general import run, which gives
 * either a report or merge plans, and the plans are answered with a token while their sources wait
 * in `PendingImports`.
 */
#include "postman_api/postman_commands.h"

#include "commands/import_commands.h"
#include "db/database.h"
#include "dispatch/app.h"
#include "i18n/language.h"
#include "importers/import_run.h"
#include "importers/pending_imports.h"
#include "postman_api/account_listing.h"
#include "postman_api/api_import.h"
#include "postman_api/import_cancel.h"

namespace lk::postman_api {

using dispatch::CommandContext;
using dispatch::CommandFailure;
using dispatch::CommandResult;
using dispatch::Reply;

namespace {

// Ends the run's cancel flag when the last step of the run lets go of it.
class RunScope {
public:
    // The flag comes from `m_cancel`, as the parameter is already moved from. Members are
    // initialised in the order of their declaration, so `m_cancel` must stay declared before
    // `m_flag`.
    RunScope(std::shared_ptr<ImportCancel> cancel) : m_cancel(std::move(cancel)), m_flag(m_cancel->begin_run()) { }
    ~RunScope() { m_cancel->end_run(m_flag); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    const ImportCancel::Flag& flag() const { return m_flag; }

private:
    std::shared_ptr<ImportCancel> m_cancel;
    ImportCancel::Flag m_flag;
};

// The client of this run, with the user's language and network settings.
Result<PostmanClient, CommandFailure> client_for(CommandContext& context, const std::string& key, Lang lang)
{
    auto network = context.app().states().find<network::NetworkState>();
    auto client = new_postman_client(postman_api_base(), key, lang, network::network_snapshot(network.get()));
    if (client.is_error())
        return CommandFailure(client.error());
    return client.release_value();
}

void postman_account(CommandContext& context, Reply reply)
{
    // Run at once, so that `TRY` can leave at the first failure and the code below answers it in
    // one place. Success means only that the listing was started; its callback replies then.
    auto started = [&]() -> Result<void, CommandFailure> {
        auto key = TRY(context.arg<std::string>("key"));
        auto db = TRY(context.state<db::Db>("db"));
        auto language = TRY(context.state<Language>("language"));
        auto http = TRY(context.state<http::HttpState>("http"));
        auto client = TRY(client_for(context, key, language->current()));
        auto stored = context.app().runtime().run_blocking([&] { return db->with_connection(stored_postman_ids); });
        if (stored.is_error())
            return CommandFailure(stored.error());
        // Nothing else here keeps this flag, so a listing has no way to be cancelled; the road
        // merely needs one.
        CallRoad road {http->engine(), context.app().runtime(), std::make_shared<std::atomic<bool>>(false)};
        list_account(std::move(client), stored.release_value(), road,
            [reply, http](Result<AccountListing, std::string> listing) {
                // The captured `http` keeps the state that the road's engine came from until the
                // listing is answered.
                if (listing.is_error())
                    return reply(CommandFailure::text(listing.release_error()));
                reply(dispatch::written_answer(write_json_text(listing.value())));
            });
        return {};
    }();
    if (started.is_error())
        reply(started.release_error());
}

// The downloads through the import run: a report with the failures at its end,
// or the plans with the downloads kept for the user's decisions.
CommandResult import_downloads(dispatch::App& app, Downloads downloads, Lang lang)
{
    auto db = app.states().find<db::Db>();
    auto pending = app.states().find<importers::PendingImports>();
    if (!db || !pending)
        return CommandFailure::text("The import is not available");
    return app.runtime().run_blocking([&]() -> CommandResult {
        // Only the documents are moved out; the failures stay in `downloads` for either outcome
        // below.
        auto sources = importers::read_import_texts(std::move(downloads.documents));
        importers::RunOptions options {lang, importers::PlanMode {}, {}, {}};
        auto outcome = TRY(importers::run_import(*db, sources, options));
        if (auto* report = std::get_if<importers::ImportReport>(&outcome)) {
            // With 2 entries skipped by the run and 3 failed downloads, the report ends with 5,
            // the downloads last.
            for (auto& failure : downloads.failures)
                report->skipped.push_back(std::move(failure));
            return commands::report_answer(std::move(*report));
        }
        auto& plans = std::get<std::vector<importers::MergePlan>>(outcome);
        // The sources are kept with the plans' token, so the user's decisions can be applied
        // without downloading again.
        auto token = pending->keep(importers::PendingImport {std::move(sources), std::move(downloads.failures)}, lang);
        if (token.is_error())
            return CommandFailure::text(token.release_error().text);
        return commands::merge_answer(token.release_value(), std::move(plans));
    });
}

void postman_import(CommandContext& context, Reply reply)
{
    auto started = [&]() -> Result<void, CommandFailure> {
        auto key = TRY(context.arg<std::string>("key"));
        auto picks = TRY(context.arg<std::vector<PostmanPick>>("picks"));
        auto language = TRY(context.state<Language>("language"));
        auto http = TRY(context.state<http::HttpState>("http"));
        auto cancel = TRY(context.state<ImportCancel>("cancel"));
        // Begun only once the arguments and states are there. The callback holds a share, so the
        // run lasts until the callback is let go; if the client cannot be made, leaving this scope
        // ends it.
        auto run = std::make_shared<RunScope>(cancel);
        // Copied once, so a language change during the download does not mix languages within one
        // import.
        const Lang lang = language->current();
        auto client = TRY(client_for(context, key, lang));
        dispatch::App& app = context.app();
        CallRoad road {http->engine(), app.runtime(), run->flag()};
        auto progress = [&app](const DownloadProgress& step) {
            app.shell().emit("postman-import", write_json_value(step));
        };
        download_picks(std::move(client), distinct_picks(std::move(picks)), road, progress,
            [reply, http, run, &app, lang](Result<Downloads, std::string> downloads) {
                if (downloads.is_error())
                    return reply(CommandFailure::text(downloads.release_error()));
                // `run` is still held here, so its cancel flag is not ended before the import step
                // has answered.
                reply(import_downloads(app, downloads.release_value(), lang));
            });
        return {};
    }();
    if (started.is_error())
        reply(started.release_error());
}

} // namespace

void register_postman_commands(dispatch::CommandTable& table)
{
    table.add_deferred("postman_account", {"key"}, postman_account);
    table.add_deferred("postman_import", {"key", "picks"}, postman_import);
}

} // namespace lk::postman_api
