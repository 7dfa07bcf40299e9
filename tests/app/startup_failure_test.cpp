/*
 * Checks what the user is told when the database or data folder cannot be opened, and the restore
 * that can follow. The first tests pass hand-made errors to describe_startup_failure and look at
 * the summary, detail, advice and button labels in English and Russian; the language choice from
 * locale variables is tested beside them. The StartRestore fixture then works on real files: it
 * makes a database and a backup of it, each test damages the database, and restore_at_start must
 * either bring the backup in or leave the folder as it was.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "app/start_restore.h"
#include "app/startup_failure.h"
#include "backup/make_backup.h"
#include "db/database.h"
#include "testing/temp_dir.h"

namespace lk::app {
namespace {

void write_file(const std::filesystem::path& path, std::string_view text)
{
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the caller goes on. An existing file is emptied first, which is how
    // the tests damage a database.
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as empty text, not as an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StartupFailure, NamesThePlaceAndThePlainProblemInBothLanguages)
{
    testing::TempDir folder;
    auto file = (folder.path() / "larkspire.db").string();
    struct Case {
        AppError error;
        std::string place;
        std::string_view en;
        std::string_view ru;
    };
    // The same opening, "The file is not a Larkspire database", leads to two different summaries:
    // another program's file when it mentions foreign tables, damage when it wraps the SQLite
    // text. The words after the colon decide, not the opening.
    const Case cases[] = {
        {AppError::db("database disk image is malformed"), file, "is damaged", "данные повреждены."},
        {AppError::db("file is not a database"), file, "is damaged or is not a database", "или это не база данных"},
        {AppError::msg("The database was written by a newer version of Larkspire (schema version 99, this version "
                       "knows up to 10); update Larkspire to open it"),
            file, "newer version of Larkspire", "более новой версией"},
        {AppError::msg("The file is not a Larkspire database: it holds the tables of another program"), file,
            "another program", "файл другой программы"},
        {AppError::msg("The file is not a Larkspire database: Database error: file is not a database"), file,
            "is damaged or is not a database", "данные повреждены, или"},
        {AppError::io("Permission denied (os error 13)"), file, "no permission", "нет прав"},
        {AppError::db("database or disk is full"), file, "the disk is full", "диск заполнен"},
    };
    for (const auto& c : cases) {
        auto en = describe_startup_failure(c.error, folder.path(), Lang::En);
        // The space after the path, and the colon in Russian below, make sure the path ends there
        // and nothing is appended to it.
        EXPECT_NE(en.summary.find("The database file " + c.place + " "), std::string::npos) << en.summary;
        EXPECT_NE(en.summary.find(c.en), std::string::npos) << en.summary;
        // The summary is in plain words, while the detail keeps the error as it was displayed.
        EXPECT_EQ(en.detail, c.error.display());
        auto ru = describe_startup_failure(c.error, folder.path(), Lang::Ru);
        EXPECT_NE(ru.summary.find("Файл базы данных " + c.place + ": "), std::string::npos) << ru.summary;
        EXPECT_NE(ru.summary.find(c.ru), std::string::npos) << ru.summary;
    }
}

TEST(StartupFailure, NamesTheFolderWhenTheFolderIsAtFault)
{
    testing::TempDir scratch;
    // The path runs through a regular file, so no folder can be made there. The error is handed
    // in, but the disk agrees with it.
    auto blocked = scratch.path() / "a-file" / "inside";
    write_file(scratch.path() / "a-file", "not a folder");
    auto failure = describe_startup_failure(AppError::io("Not a directory (os error 20)"), blocked, Lang::En);
    EXPECT_EQ(failure.summary,
        "The data folder " + blocked.string() + " cannot be made: part of its path is a file, not a folder.");
    // The message names "X" while the expected summary names the scratch folder, so the path must
    // come from the argument and not from the error text.
    auto held = describe_startup_failure(
        AppError::msg("The data in X is in use by another Larkspire window."), scratch.path(), Lang::Ru);
    EXPECT_EQ(
        held.summary, "Папка данных " + scratch.path().string() + ": данные уже открыты в другом окне Larkspire.");
}

TEST(StartupFailure, OffersRestoreAnotherFolderAndQuit)
{
    testing::TempDir folder;
    auto en = describe_startup_failure(AppError::db("malformed"), folder.path(), Lang::En);
    EXPECT_EQ(en.title, "Larkspire cannot start");
    for (auto words : {"restore a backup", "choose another data folder", "quit"})
        EXPECT_NE(en.advice.find(words), std::string::npos) << words;
    EXPECT_EQ(en.restore_label, "_Restore a backup…");
    EXPECT_EQ(en.choose_label, "_Choose another data folder…");
    EXPECT_EQ(en.quit_label, "_Quit");
    auto ru = describe_startup_failure(AppError::db("malformed"), folder.path(), Lang::Ru);
    for (auto words : {"восстановить резервную копию", "выбрать другую папку данных", "выйти"})
        EXPECT_NE(ru.advice.find(words), std::string::npos) << words;
    EXPECT_EQ(ru.title, "Larkspire не может запуститься");
}

TEST(StartupFailure, LocaleLanguageTakesTheFirstVariableSet)
{
    using V = std::optional<std::string_view>;
    struct Case {
        V language, lc_all, lc_messages, lang;
        Lang expected;
    };
    // The order is language, lc_all, lc_messages, lang, and the first one set decides alone:
    // C.UTF-8 in lc_all gives English although lang is Russian. An empty text counts as unset, so
    // the fourth row falls through to lc_messages. In a list such as ru:en the first language
    // wins.
    const Case cases[] = {
        {{}, {}, {}, {}, Lang::En},
        {{}, {}, {}, "ru_RU.UTF-8", Lang::Ru},
        {{}, "C.UTF-8", {}, "ru_RU.UTF-8", Lang::En},
        {"", {}, "ru_RU.UTF-8", "en_GB.UTF-8", Lang::Ru},
        {"ru:en", {}, {}, "en_US.UTF-8", Lang::Ru},
        {"en_US", {}, {}, "ru_RU.UTF-8", Lang::En},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locale_language(c.language, c.lc_all, c.lc_messages, c.lang), c.expected);
}

// A data folder whose database has one row, backed up, then damaged.
class StartRestore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handle is local to SetUp, so the database is no longer held here when a test
        // overwrites the file. The row named Kept is what a later restore is recognised by.
        auto db = db::open_database(database().string());
        ASSERT_TRUE(db.ok()) << db.error().display();
        auto written = db.value()->with_connection([](db::Connection& connection) {
            return connection.exec("INSERT INTO collections (id, name, sort, data, created_at, updated_at) "
                                   "VALUES ('c1', 'Kept', 0, '{}', 1, 1)");
        });
        ASSERT_TRUE(written.ok()) << written.error().display();
        auto made = backup::make_backup(*db.value(), archive(), std::nullopt);
        ASSERT_TRUE(made.ok()) << made.error().display();
    }

    std::filesystem::path database() const { return m_folder / "larkspire.db"; }
    // The archive lies outside the data folder, so the directory scans in the tests see only the
    // database and what the restore leaves there.
    std::filesystem::path archive() const { return m_scratch / "backup.zip"; }
    const std::filesystem::path& folder() const { return m_folder; }
    const std::filesystem::path& scratch() const { return m_scratch; }

private:
    testing::TempDir m_data;
    testing::TempDir m_other;
    // Members are initialised in the order they are declared, so the two TempDir objects must stay
    // above the paths copied from them.
    std::filesystem::path m_folder = m_data.path();
    std::filesystem::path m_scratch = m_other.path();
};

TEST_F(StartRestore, PutsTheBackupInPlaceAndKeepsTheDamagedFileBeside)
{
    // The text begins like a SQLite header but is no database, so the row read later can only have
    // come from the archive.
    write_file(database(), "SQLite format 3 and then garbage");
    ASSERT_TRUE(restore_at_start(folder(), archive(), Lang::En).ok());
    auto db = db::open_database(database().string());
    ASSERT_TRUE(db.ok()) << db.error().display();
    auto names = db.value()->with_connection([](db::Connection& connection) -> Result<std::string> {
        // group_concat puts the names of all rows into one, so a stray second row would show up as
        // "Kept,..." and fail the comparison.
        auto statement = TRY(db::Statement::prepare(connection, "SELECT group_concat(name) FROM collections"));
        TRY(statement.step());
        return statement.text(0);
    });
    ASSERT_TRUE(names.ok()) << names.error().display();
    EXPECT_EQ(names.value(), "Kept");
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        auto name = entry.path().filename().string();
        // The damaged file must survive byte for byte under a new name, and exactly one such copy
        // may exist.
        if (name.starts_with("larkspire.db.damaged-")) {
            ++kept;
            EXPECT_EQ(read_file(entry.path()), "SQLite format 3 and then garbage");
        }
        // No file under the restoring name may be left once the restore has succeeded.
        EXPECT_NE(name, "larkspire.db.restoring");
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(StartRestore, LeavesTheFileAloneWhenTheArchiveIsNoBackup)
{
    write_file(database(), "damaged");
    auto not_a_backup = scratch() / "notes.zip";
    write_file(not_a_backup, "PK not really");
    EXPECT_FALSE(restore_at_start(folder(), not_a_backup, Lang::En).ok());
    EXPECT_EQ(read_file(database()), "damaged");
    // The prefix ends in a dot, so larkspire.db itself passes, while a damaged copy or a
    // half-finished restore would be caught.
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("larkspire.db.")) << entry.path();
}

} // namespace
} // namespace lk::app
