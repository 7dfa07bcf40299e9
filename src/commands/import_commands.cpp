/*
 * Imports files or pasted text in one or two rounds. The first round reads the sources and runs
 * the import in plan mode, which ends either in a report or in merge plans; with plans, the
 * sources are kept in PendingImports and the page gets a token. In the second round the page sends
 * that token back with its decisions, and the kept sources are run again in apply mode, or it
 * discards them. Reading and importing happen inside run_blocking, with progress sent to the page
 * as events.
 */
#include "commands/import_commands.h"

#include <array>
#include <cstdint>
#include <filesystem>

#include "commands/answer_text.h"
#include "db/database.h"
#include "dispatch/app.h"
#include "i18n/language.h"
#include "importers/disk_reader.h"
#include "importers/import_messages.h"
#include "importers/import_run.h"
#include "importers/pending_imports.h"
#include "support/file_path.h"
#include "support/json_record.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandFailure;
using dispatch::CommandResult;
using importers::PendingImports;

namespace {

// Tells the page how far a long import has come: at most about a hundred events a run.
std::function<void(std::size_t, std::size_t)> progress_events(shell::Shell& shell)
{
    // The lambda owns its "last" counter and changes it from call to call, hence mutable. The
    // shell is held by reference and must outlive the returned function.
    return [&shell, last = std::size_t(0)](std::size_t done, std::size_t total) mutable {
        // An event needs at least a hundredth of the total since the last one: with a total of
        // 1000, done 9 is skipped (900 < 1000) and 10 is sent. The final step is sent regardless,
        // so the page sees the end. With totals up to 100, any step forward is sent.
        if (done != total && (done - last) * 100 < total)
            return;
        last = done;
        shell.emit("import-progress", write_json_value(ImportProgress {done, total}));
    };
}

// One import with merges asked: a report, or the plans kept under a token.
CommandResult run_asking(CommandContext& context, const std::function<importers::ReadSources(Lang)>& read)
{
    auto db = TRY(context.state<db::Db>("db"));
    auto language = TRY(context.state<Language>("language"));
    auto pending = TRY(context.state<PendingImports>("pending"));
    auto& shell = context.app().shell();
    return context.app().runtime().run_blocking([&]() -> CommandResult {
        // Read once per run, so the messages of one import are in one language even if the setting
        // changes meanwhile.
        const Lang lang = language->current();
        auto sources = read(lang);
        // Plan mode lets run_import come back with questions in place of a report; the two
        // outcomes are told apart by the variant's type just below.
        importers::RunOptions options {lang, importers::PlanMode {}, {}, progress_events(shell)};
        auto outcome = TRY(importers::run_import(*db, sources, options));
        if (auto* report = std::get_if<importers::ImportReport>(&outcome))
            return report_answer(std::move(*report));
        auto& plans = std::get<std::vector<importers::MergePlan>>(outcome);
        // The sources move into the store only now that run_import has finished with them;
        // import_apply needs them because it runs the import afresh. The plans are not stored and
        // go to the page with the token.
        auto token = pending->keep(importers::PendingImport {std::move(sources), {}}, lang);
        if (token.is_error())
            return CommandFailure::text(token.release_error().text);
        return merge_answer(token.release_value(), std::move(plans));
    });
}

CommandResult import_paths(CommandContext& context)
{
    auto texts = TRY(context.arg<std::vector<std::string>>("paths"));
    // A check only, whose converted value is dropped: one bad path fails the command before any
    // file is read.
    for (const auto& text : texts)
        TRY(file_path_from_text(text));
    std::vector<std::filesystem::path> paths(texts.begin(), texts.end());
    return run_asking(context, [&](Lang lang) { return importers::read_import_paths(paths, lang); });
}

CommandResult import_text(CommandContext& context)
{
    auto text = TRY(context.arg<std::string>("text"));
    return run_asking(context, [&](Lang lang) {
        // Pasted text has no file name, so a label in the current language takes its place.
        return importers::read_import_texts({{importers::pick_message(lang, importers::texts::pasted_text), text}});
    });
}

CommandResult import_apply(CommandContext& context)
{
    auto token = TRY(context.arg<std::string>("token"));
    auto decisions = TRY(context.arg<std::vector<importers::MergeDecision>>("decisions"));
    auto db = TRY(context.state<db::Db>("db"));
    auto language = TRY(context.state<Language>("language"));
    auto pending = TRY(context.state<PendingImports>("pending"));
    auto& shell = context.app().shell();
    return context.app().runtime().run_blocking([&]() -> CommandResult {
        const Lang lang = language->current();
        auto import = pending->take(token);
        // Nothing comes back when no import waits under the token; the page gets a message in its
        // language and the database is left alone.
        if (!import)
            return CommandFailure::text(importers::pick_message(lang, importers::texts::no_longer_waiting));
        // The decisions are moved out of the enclosing function, so this lambda can run only once.
        importers::RunOptions options {lang, importers::ApplyMode {std::move(decisions)}, {}, progress_events(shell)};
        auto outcome = TRY(importers::run_import(*db, import->sources, options));
        // Apply mode is expected to end in a report; std::get would throw if the outcome held
        // plans.
        auto& report = std::get<importers::ImportReport>(outcome);
        // Items skipped in the first round were kept with the import and are added after those of
        // this run, so one report covers both.
        for (auto& skipped : import->skipped)
            report.skipped.push_back(std::move(skipped));
        // The report goes out bare here, without the {report} wrapper that the first round's
        // answer has.
        return written_answer(write_json_text(report));
    });
}

CommandResult import_discard(CommandContext& context)
{
    auto token = TRY(context.arg<std::string>("token"));
    auto pending = TRY(context.state<PendingImports>("pending"));
    // The answer is null whatever the token was.
    pending->discard(token);
    return Json();
}

} // namespace

dispatch::CommandValue report_answer(importers::ImportReport report)
{
    return written_answer(write_json_text(ReportAnswer {std::move(report)}));
}

dispatch::CommandValue merge_answer(std::string token, std::vector<importers::MergePlan> plans)
{
    // The outer braces build the MergeAnswer, the inner ones the MergeQuestion inside it.
    return written_answer(write_json_text(MergeAnswer {{std::move(token), std::move(plans)}}));
}

void register_import_commands(dispatch::CommandTable& table)
{
    table.add("import_paths", dispatch::RunMode::Task, {"paths"}, import_paths);
    table.add("import_text", dispatch::RunMode::Task, {"text"}, import_text);
    table.add("import_apply", dispatch::RunMode::Task, {"token", "decisions"}, import_apply);
    // Unlike the other import commands, this one neither queries the database nor uses
    // run_blocking, and it is registered as Quick.
    table.add("import_discard", dispatch::RunMode::Quick, {"token"}, import_discard);
}

} // namespace lk::commands

namespace lk {

namespace {

using namespace commands;

// These tables hold the JSON names the page reads, so renaming a string here changes the page's
// side of the contract, while renaming a C++ member does not.
constexpr std::array import_progress_fields {
    json_field<&ImportProgress::done>("done", JsonPresence::Required),
    json_field<&ImportProgress::total>("total", JsonPresence::Required),
};

constexpr std::array report_answer_fields {
    json_field<&ReportAnswer::report>("report", JsonPresence::Required),
};

constexpr std::array merge_question_fields {
    json_field<&MergeQuestion::token>("token", JsonPresence::Required),
    json_field<&MergeQuestion::plans>("plans", JsonPresence::Required),
};

constexpr std::array merge_answer_fields {
    json_field<&MergeAnswer::merge>("merge", JsonPresence::Required),
};

} // namespace

// Defines the codecs the header declares; they must sit in namespace lk, as the declarations do.
LK_JSON_RECORD_CODEC(ImportProgress, "struct ImportProgress", import_progress_fields)
LK_JSON_RECORD_CODEC(ReportAnswer, "struct ReportAnswer", report_answer_fields)
LK_JSON_RECORD_CODEC(MergeQuestion, "struct MergeQuestion", merge_question_fields)
LK_JSON_RECORD_CODEC(MergeAnswer, "struct MergeAnswer", merge_answer_fields)

} // namespace lk
