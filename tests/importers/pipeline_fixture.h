/*
 * Gives import tests a temporary folder, an open database in it and helpers that run an import and
 * hand back its report. Sources go through run, which turns an error into a test failure;
 * report_of narrows the outcome to a report, and import_one does the same for a single text. All
 * runs within one test share the same database.
 */
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/database.h"
#include "importers/disk_reader.h"
#include "importers/import_run.h"
#include "testing/temp_dir.h"

namespace lk::testing {

// A real database file and the whole import road over it.
class PipelineFixture : public ::testing::Test {
protected:
    // Must stay declared before db, whose path is built from it. Members are destroyed in reverse
    // order, so this handle on the database goes before the folder does.
    TempDir dir;
    db::DbHandle db = db::open_database((dir / "larkspire.db").string()).release_value();

    static std::string fixture_text(const std::string& name)
    {
        // LARKSPIRE_SOURCE_DIR must be set in the environment. Binary mode keeps the bytes of the
        // fixture, line endings included.
        std::ifstream in(
            std::string(std::getenv("LARKSPIRE_SOURCE_DIR")) + "/tests/importers/fixtures/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path write_file(const std::string& name, const std::string& bytes)
    {
        auto path = dir / name;
        // Lets a test name a file in a subfolder, such as "folder/exact.bin", without making the
        // folder first.
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    importers::RunOutcome run(const importers::ReadSources& sources, importers::MergeMode mode = importers::PlanMode {},
        Lang lang = Lang::En, importers::ArchiveBudget budget = {})
    {
        importers::RunOptions options {lang, std::move(mode), budget, {}};
        auto outcome = importers::run_import(*db, sources, options);
        EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error().display());
        // EXPECT_TRUE does not stop the test, so a failed run hands back an empty report and the
        // caller never reads a result that is not there.
        return outcome.ok() ? outcome.release_value() : importers::RunOutcome(importers::ImportReport {});
    }

    importers::ImportReport report_of(const importers::ReadSources& sources,
        importers::MergeMode mode = importers::PlanMode {}, Lang lang = Lang::En, importers::ArchiveBudget budget = {})
    {
        auto outcome = run(sources, std::move(mode), lang, budget);
        // Null when the run answered with plans instead of a report; the check then fails and an
        // empty report is returned.
        auto* report = std::get_if<importers::ImportReport>(&outcome);
        EXPECT_TRUE(report) << "the run answered plans";
        return report ? *report : importers::ImportReport {};
    }

    // One file the user named.
    importers::ImportReport import_one(const std::string& label, const std::string& bytes, Lang lang = Lang::En)
    {
        return report_of(importers::read_import_texts({{label, bytes}}), importers::PlanMode {}, lang);
    }

    // Each warning of the report as "location: message".
    static std::vector<std::string> warning_texts(const importers::ImportReport& report)
    {
        std::vector<std::string> texts;
        for (const auto& warning : report.warnings)
            texts.push_back(warning.location + ": " + warning.message);
        return texts;
    }

    std::int64_t count(const std::string& table_and_where)
    {
        // Held until the function returns, so the statement is stepped and read under the lock.
        auto guard = db->lock();
        auto statement = db::Statement::prepare(guard.value().connection(), "SELECT count(*) FROM " + table_and_where);
        EXPECT_TRUE(statement.ok());
        (void)statement.value().step();
        return statement.value().int64(0);
    }
};

} // namespace lk::testing
