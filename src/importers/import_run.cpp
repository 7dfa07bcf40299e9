#include "importers/import_run.h"

#include "db/database.h"

namespace lk::importers {

static Result<RunOutcome> write_in_transaction(
    db::Connection& connection, const DecodedImport& decoded, const RunOptions& options)
{
    auto transaction = TRY(db::Transaction::begin(connection));
    auto importer = TRY(new_importer(connection, options.language));
    importer.merge_mode = options.mode;
    TRY(write_steps(importer, decoded, default_converters(), options.progress));
    auto plans = std::exchange(importer.plans, {});
    auto report = finish_import(std::move(importer));
    if (!plans.empty())
        return RunOutcome(std::move(plans)); // the transaction rolls back as it goes
    TRY(transaction.commit());
    // An import may grow the log by the size of what it wrote; the data is safe either way.
    (void)db::shrink_wal(connection);
    return RunOutcome(std::move(report));
}

Result<RunOutcome> run_import(db::Db& db, const ReadSources& sources, const RunOptions& options)
{
    auto decoded = decode_sources(sources, options.language, options.budget);
    return db.with_connection(
        [&](db::Connection& connection) { return write_in_transaction(connection, decoded, options); });
}

} // namespace lk::importers
