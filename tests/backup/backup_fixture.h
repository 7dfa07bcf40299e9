#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/sqlite.h"
#include "testing/test_app.h"
#include "testing/temp_dir.h"

namespace lk::backup::test {

// A workspace through the real dispatcher, with the system's temporary folder
// pointed at a folder of its own so that leftovers can be seen.
class BackupTest : public ::testing::Test {
protected:
    BackupTest();
    ~BackupTest() override;

    testing::TestApp& app() { return *m_app; }
    std::filesystem::path data_dir() const { return m_app->dir().path(); }
    std::filesystem::path live_path() const { return data_dir() / "larkspire.db"; }
    const std::filesystem::path& work() const { return m_work; }

    // Runs SQL on the live connection.
    void exec(const std::string& sql);
    // Two collections (one folder, three requests, an example), an environment,
    // two history rows, a cookie, settings and a vault with one secret.
    void seed_workspace();
    // Every row of every table of the live file, read through a connection of its own.
    std::string live_dump() const;
    // Names in the temporary folder that start with "larkspire-backup-".
    std::vector<std::string> temp_leftovers() const;

private:
    testing::TempDir m_root;
    std::filesystem::path m_tmp;
    std::filesystem::path m_work;
    std::string m_saved_tmpdir;
    bool m_had_tmpdir = false;
    std::unique_ptr<testing::TestApp> m_app;
};

// Every row of every table, tables by name, rows in text order.
std::string dump_database(db::Connection& connection);
std::string dump_file(const std::filesystem::path& path);

struct ShellRun {
    int status = -1;
    std::string output;
};
// Runs a command line through /bin/sh and collects stdout and stderr.
ShellRun run_shell(const std::string& command);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// A ZIP archive of the given entries, written with the backup's own writer.
void write_zip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace lk::backup::test
