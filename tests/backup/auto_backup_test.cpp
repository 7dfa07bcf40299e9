/*
 * Runs backup_auto and backup_auto_state on folders below the fixture's work directory and in the
 * default place, to check when a backup is due, which files pruning removes and how a stamp
 * becomes part of a file name. Whether a backup is due depends on the last-write times of the
 * files already there, so the tests move those times with age instead of waiting. A successful
 * outcome with a null value means that nothing was due, which is different from a failure.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "backup/backup_folder.h"
#include "backup_fixture.h"
#include "support/clock.h"

namespace lk::backup::test {
namespace {

class AutoBackup : public BackupTest {
protected:
    // The numbers are passed as Json, so one case can send 24 and another 0.5 or -3 without
    // forcing them into one C++ type.
    testing::CallOutcome run(const std::filesystem::path& folder, const std::string& stamp, Json keep, Json hours)
    {
        return app().call("backup_auto",
            {{"dir", folder.string()}, {"stamp", stamp}, {"keep", std::move(keep)}, {"everyHours", std::move(hours)}});
    }

    Json state(Json dir) { return app().call("backup_auto_state", {{"dir", std::move(dir)}}).value; }

    // Sets a file's last-write time to now plus the given hours.
    static void age(const std::filesystem::path& path, double hours_from_now)
    {
        // The product is made in double and then cut to whole milliseconds: -192 hours gives
        // -691200000 ms.
        std::int64_t ms = now_unix_ms() + static_cast<std::int64_t>(hours_from_now * 3600 * 1000);
        // Access and modification time get the same value. The milliseconds are split into seconds
        // and a rest of 0 to 999, which times 1000000 gives the nanoseconds.
        timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
        // Without AT_SYMLINK_NOFOLLOW, ageing a link would change the file it points to and leave
        // the link's own time as it was.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    static std::vector<std::string> names_in(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before a comparison.
        // The order is by byte, which puts "Larkspire" before "by hand".
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(SanitizeStamp, KeepsAsciiLettersDigitsAndBlanksOnly)
{
    struct Case {
        const char* stamp;
        const char* expected;
    };
    // Every other character turns into one "-", counted by character and not by byte. In the
    // fourth case the slash and the backslash give one each, and the two dots and the last
    // character give the final three.
    const Case cases[] = {
        {"2025-01-31 1405", "2025-01-31 1405"},
        {"2025-01-31 14:05", "2025-01-31 14-05"},
        {"\xc3\xa9t\xc3\xa9 1", "-t- 1"}, // é is one character, one "-"
        {"a/b\\c..\xf0\x9f\x99\x82", "a-b-c---"}, // a four-byte character too
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitize_stamp(c.stamp), c.expected) << c.stamp;
}

TEST_F(AutoBackup, AMissingFolderIsDueAtOnceAndTheIntervalHoldsTheNext)
{
    seed_workspace();
    // Neither "a" nor "a/b" has been made by the test. The state must still answer with count 0
    // and a null last, and the first run must create the path.
    auto folder = work() / "a" / "b";
    auto empty = state(folder.string());
    EXPECT_EQ(empty, Json::parse(R"({"dir":")" + folder.string() + R"(","count":0,"last":null})"));

    auto first = run(folder, "2025-01-31 14:05", 5, 24);
    ASSERT_TRUE(first.ok) << first.failure_text();
    auto written = folder / "Larkspire auto-backup 2025-01-31 14-05.zip";
    EXPECT_EQ(first.value["path"], written.string());
    EXPECT_EQ(first.value["manifest"]["vault"], false); // never sealed, whatever the vault holds
    // grep -c prints 0 but exits with a failure when nothing matches, so the output is compared
    // and not the status.
    EXPECT_EQ(run_shell("unzip -l '" + written.string() + "' | grep -c vault.json").output, "0\n");

    struct Case {
        const char* name;
        Json hours;
        bool due;
    };
    // The cases share one folder and must run in this order, since each is judged against the
    // backups made before it. Zero and negative hours are due even right after a backup.
    const Case cases[] = {
        {"daily, just made", 24, false},
        {"a fraction of an hour", 0.5, false},
        {"zero", 0, true},
        {"negative", -3, true},
        {"weekly after eight days", 168, true},
    };
    // Counts the backup above and then each due case, and also makes the stamps differ. The three
    // due cases write "stamp 1", "stamp 2" and "stamp 3", so made ends at 4. Keeping 100 means
    // pruning takes none of them.
    int made = 1;
    for (const auto& c : cases) {
        // All the backups must be aged, because a single fresh one would hold the next back. Eight
        // days are 192 hours, more than the 168 asked for.
        if (std::string(c.name).starts_with("weekly"))
            for (const auto& backup : list_auto_backups(folder))
                age(backup.path, -8 * 24);
        auto outcome = run(folder, "stamp " + std::to_string(made), 100, c.hours);
        ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.failure_text();
        EXPECT_EQ(!outcome.value.is_null(), c.due) << c.name;
        made += c.due ? 1 : 0;
    }
    auto after = state(folder.string());
    EXPECT_EQ(after["count"], made);
    auto newest = list_auto_backups(folder).front();
    EXPECT_EQ(after["last"], newest.modified_ms);
    EXPECT_TRUE(temp_leftovers().empty());
}

TEST_F(AutoBackup, PruningRemovesOnlyTheOldestAutomaticBackupFiles)
{
    auto folder = work() / "backups";
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= 3; ++i) {
        auto outcome = run(folder, "old " + std::to_string(i), 3, 0);
        ASSERT_TRUE(outcome.ok) << outcome.failure_text();
        age(outcome.value["path"].get<std::string>(), -100 + i); // "old 1" is the oldest
    }
    // Things that look like automatic backups, or sit beside them, and are not ours to remove.
    auto lookalike = folder / "Larkspire auto-backup folder.zip";
    std::filesystem::create_directories(lookalike / "inside");
    write_file(lookalike / "inside" / "keep.txt", "x");
    write_file(work() / "elsewhere.zip", "mine");
    std::filesystem::create_symlink(work() / "elsewhere.zip", folder / "Larkspire auto-backup link.zip");
    write_file(folder / "Larkspire before restore 2025-01-01 0000.zip", "safety");
    write_file(folder / "by hand.zip", "hand");
    write_file(folder / "larkspire auto-backup lower.zip", "case counts");
    // These are made far older than the real backups, so pruning would take them first if it
    // counted them. It is done after the writes, which would set the times anew.
    for (const char* name : {"Larkspire auto-backup folder.zip", "Larkspire auto-backup link.zip",
             "Larkspire before restore 2025-01-01 0000.zip", "by hand.zip", "larkspire auto-backup lower.zip"})
        age(folder / name, -1000);

    EXPECT_EQ(state(folder.string())["count"], 3);
    // The fourth backup with keep 3 pushes out "old 1" alone.
    auto outcome = run(folder, "new", 3, 0);
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(names_in(folder),
        (std::vector<std::string> {"Larkspire auto-backup folder.zip", "Larkspire auto-backup link.zip",
            "Larkspire auto-backup new.zip", "Larkspire auto-backup old 2.zip", "Larkspire auto-backup old 3.zip",
            "Larkspire before restore 2025-01-01 0000.zip", "by hand.zip", "larkspire auto-backup lower.zip"}));
    EXPECT_EQ(read_file(lookalike / "inside" / "keep.txt"), "x");
    EXPECT_EQ(read_file(work() / "elsewhere.zip"), "mine");

    // keep 0 keeps one, like 1; the same stamp twice replaces the file.
    ASSERT_TRUE(run(folder, "new", 0, 0).ok);
    // "old 2" and "old 3" are gone, and the one just written stays.
    EXPECT_EQ(state(folder.string())["count"], 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "Larkspire auto-backup new.zip"));
}

TEST_F(AutoBackup, ABackupDatedInTheFutureDelaysTheNextAndBlankDirMeansTheDefault)
{
    auto folder = work() / "future";
    auto first = run(folder, "one", 5, 0);
    ASSERT_TRUE(first.ok);
    // The backup now lies two hours ahead, so its age is about -2 hours, below the interval of 1,
    // and the next run is not due.
    age(first.value["path"].get<std::string>(), 2);
    auto outcome = run(folder, "two", 5, 1);
    ASSERT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.value.is_null());

    auto blank = app().call(
        "backup_auto", {{"dir", "   "}, {"stamp", "2025-01-31 1405"}, {"keep", 1}, {"everyHours", 24}});
    ASSERT_TRUE(blank.ok) << blank.failure_text();
    auto expected = data_dir() / "Backups" / "Larkspire auto-backup 2025-01-31 1405.zip";
    EXPECT_EQ(blank.value["path"], expected.string());
    // Null and a blank string lead to the same default folder as the three blanks above.
    EXPECT_EQ(state(Json())["dir"], (data_dir() / "Backups").string());
    EXPECT_EQ(state(" ")["count"], 1);

    // A negative keep is refused as an argument, unlike keep 0 or negative hours, which are
    // accepted.
    auto bad_keep = app().call("backup_auto", {{"dir", nullptr}, {"stamp", "x"}, {"keep", -1}, {"everyHours", 24}});
    EXPECT_FALSE(bad_keep.ok);
    EXPECT_NE(bad_keep.failure_text().find("invalid args `keep` for command `backup_auto`"), std::string::npos)
        << bad_keep.failure_text();
}

} // namespace
} // namespace lk::backup::test
