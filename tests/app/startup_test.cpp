/*
 * Checks the start of the application against real data folders: which settings are applied, what
 * is created and with which permissions, who may own the folder and what is cleaned up. The tests
 * that start it share one pattern: point LARKSPIRE_DATA_DIR at a temporary folder, build an App
 * over a RecordingShell, run setup_app, then inspect the disk, the registered states and the
 * shell. The variable belongs to the whole process, so each of these tests sets it before calling
 * setup_app. Small tests of the state registry and the language lock close the set.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/base/data_dir.h"
#include "app/setup.h"
#include "app/startup_settings.h"
#include "db/kv.h"
#include "i18n/language.h"
#include "testing/test_app.h"

namespace lk {
namespace {

TEST(StartupSettings, LanguageAndZoomRules)
{
    struct Case {
        std::optional<std::string_view> settings;
        Lang lang;
        bool apply;
        double zoom;
    };
    // Zoom is applied from 0.5 to 2 with both ends included, so 0.49 and 2.01 are refused. A zoom
    // of 1 is valid but changes nothing, so it is not applied. It must be a number: the text "1.5"
    // is ignored. Unreadable settings, or ones that are not an object, give English and no zoom.
    const Case cases[] = {
        {std::nullopt, Lang::En, false, 1.0},
        {"not json", Lang::En, false, 1.0},
        {"[1,2]", Lang::En, false, 1.0},
        {R"({"language":"ru"})", Lang::Ru, false, 1.0},
        {R"({"language":"RU"})", Lang::En, false, 1.0},
        {R"({"language":"ru "})", Lang::En, false, 1.0},
        {R"({"language":1})", Lang::En, false, 1.0},
        {R"({"language":"ru","zoom":1})", Lang::Ru, false, 1.0},
        {R"({"zoom":1.0})", Lang::En, false, 1.0},
        {R"({"zoom":0.5})", Lang::En, true, 0.5},
        {R"({"zoom":2})", Lang::En, true, 2.0},
        {R"({"zoom":1.25})", Lang::En, true, 1.25},
        {R"({"zoom":0.49})", Lang::En, false, 0.49},
        {R"({"zoom":2.01})", Lang::En, false, 2.01},
        {R"({"zoom":"1.5"})", Lang::En, false, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings ? std::string(*c.settings) : "none");
        EXPECT_EQ(app::settings_language(c.settings), c.lang);
        auto zoom = app::saved_zoom(c.settings);
        EXPECT_EQ(zoom.apply, c.apply);
        // The zoom column is checked only for rows that apply, so the 0.49 and 2.01 in the table
        // claim nothing about the number returned.
        if (c.apply) {
            EXPECT_DOUBLE_EQ(zoom.zoom, c.zoom);
        }
    }
}

TEST(Startup, CreatesTheDataDirectoryWithItsParentsPrivately)
{
    testing::TempDir root;
    // None of the three levels exists yet, so setup has to create the parents as well.
    auto nested = root.path() / "a" / "b" / "data";
    ::setenv("LARKSPIRE_DATA_DIR", nested.c_str(), 1);
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    dispatch::App app(shell, runtime, dispatch::CommandTable {});
    auto result = app::setup_app(app);
    ASSERT_TRUE(result.ok()) << result.error().display();
    struct stat info { };
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    // The mask keeps the permission bits alone; 0700 lets only the owner in.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(nested / "larkspire.db"));
    EXPECT_EQ(app::data_dir(), nested);
}

TEST(Startup, AppliesLanguageAndZoomFromStoredSettings)
{
    testing::TempDir dir;
    {
        auto db = db::open_database((dir / "larkspire.db").string());
        ASSERT_TRUE(db.ok());
        // The guard is declared after the database and so is released first. Both end with this
        // block, before setup opens the same file.
        auto guard = db.value()->lock();
        ASSERT_TRUE(db::write_kv(guard.value().connection(), "settings", R"({"language":"ru","zoom":1.5})").ok());
    }
    ::setenv("LARKSPIRE_DATA_DIR", dir.path().c_str(), 1);
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    dispatch::App app(shell, runtime, dispatch::CommandTable {});
    ASSERT_TRUE(app::setup_app(app).ok());
    EXPECT_EQ(app.states().find<Language>()->current(), Lang::Ru);
    // A single menu, already in Russian, shows that the stored language is in force before the
    // start-up menu is installed.
    EXPECT_EQ(shell.installed_menus(), std::vector<Lang> {Lang::Ru});
    EXPECT_EQ(shell.zoom(), 1.5);
}

TEST(Startup, FailuresCarryTheHookText)
{
    testing::TempDir dir;
    // A regular file stands where a parent folder would have to be, so creating the data directory
    // fails with "Not a directory".
    auto file = dir / "plain-file";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    ::setenv("LARKSPIRE_DATA_DIR", (file / "inside").c_str(), 1);
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    dispatch::App app(shell, runtime, dispatch::CommandTable {});
    auto result = app::setup_app(app);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(app::setup_failure_text(result.error()),
        "Failed to setup app: error encountered during setup hook: Not a directory (os error 20)");
    // A failed start registers no database, so nothing can use one by mistake.
    EXPECT_FALSE(app.states().find<db::Db>());
}

mode_t mode_of(const std::filesystem::path& path)
{
    // lstat describes a symbolic link itself and not its target. The wider mask also keeps the
    // setuid, setgid and sticky bits, so a stray one would fail the comparison.
    struct stat info { };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(Startup, DataFilesArePrivate)
{
    testing::TempDir root;
    auto fresh = root / "fresh";
    auto old = root / "old";
    // An older start left a world-readable folder and files.
    std::filesystem::create_directories(old);
    ::chmod(old.c_str(), 0755);
    // An empty file is a valid new database to SQLite, so setup can open this one and has to
    // tighten its mode.
    for (const char* name : {"larkspire.db", ".window-state.json"}) {
        std::FILE* f = std::fopen((old / name).c_str(), "w");
        std::fclose(f);
        ::chmod((old / name).c_str(), 0644);
    }
    for (const auto& dir : {fresh, old}) {
        SCOPED_TRACE(dir.string());
        ::setenv("LARKSPIRE_DATA_DIR", dir.c_str(), 1);
        shell::RecordingShell shell;
        dispatch::Runtime runtime(1, 1);
        dispatch::App app(shell, runtime, dispatch::CommandTable {});
        auto result = app::setup_app(app);
        ASSERT_TRUE(result.ok()) << result.error().display();
        // The app and guard stay alive during the checks because SQLite removes the -wal and -shm
        // files when the last connection closes; the write makes sure they exist.
        auto guard = app.states().find<db::Db>()->lock();
        ASSERT_TRUE(db::write_kv(guard.value().connection(), "settings", "{}").ok());
        EXPECT_EQ(mode_of(dir), 0700u);
        for (const char* name : {"larkspire.db", "larkspire.db-wal", "larkspire.db-shm"})
            EXPECT_EQ(mode_of(dir / name), 0600u) << name;
    }
    // Only the old folder had a window state file, so it is checked outside the loop.
    EXPECT_EQ(mode_of(old / ".window-state.json"), 0600u);
}

TEST(Startup, OneProgramOwnsADataDirectory)
{
    testing::TempDir dir;
    ::setenv("LARKSPIRE_DATA_DIR", dir.path().c_str(), 1);
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    // Held by pointer so that the test can end this app's life halfway through, while the others
    // still run.
    auto first = std::make_unique<dispatch::App>(shell, runtime, dispatch::CommandTable {});
    ASSERT_TRUE(app::setup_app(*first).ok());

    dispatch::App second(shell, runtime, dispatch::CommandTable {});
    auto refused = app::setup_app(second);
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().display(),
        "The data in " + dir.path().string() +
            " is in use by another Larkspire window. Close that window first, or start Larkspire with another data "
            "directory (LARKSPIRE_DATA_DIR).");
    EXPECT_FALSE(second.states().find<db::Db>());

    // The claim ends with the program that held it.
    first.reset();
    // The refused second app still exists here, so this start also shows that a refusal leaves no
    // claim behind.
    dispatch::App third(shell, runtime, dispatch::CommandTable {});
    EXPECT_TRUE(app::setup_app(third).ok());
}

TEST(Startup, RemovesWhatACrashLeftOfBackups)
{
    testing::TempDir root;
    auto tmp = root / "tmp";
    auto data = root / "data";
    // Two kinds of leftovers are staged: a working folder with a database copy under TMPDIR, and
    // an unfinished .part archive in Backups.
    std::filesystem::create_directories(tmp / "larkspire-backup-Zq81Rt");
    std::filesystem::create_directories(data / "Backups");
    for (const auto& file :
        {tmp / "larkspire-backup-Zq81Rt" / "larkspire-backup-1.db", data / "Backups" / "b.zip.00112233445566ff.part"}) {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    auto saved = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv("LARKSPIRE_DATA_DIR", data.c_str(), 1);
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    dispatch::App app(shell, runtime, dispatch::CommandTable {});
    auto result = app::setup_app(app);
    // Restored before the assertions: a failing ASSERT returns at once and would leave TMPDIR
    // pointing at a deleted folder for later tests.
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(result.ok()) << result.error().display();
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    EXPECT_TRUE(std::filesystem::is_empty(data / "Backups"));
}

TEST(StateRegistry, SecondRegistrationKeepsTheFirst)
{
    dispatch::StateRegistry registry;
    EXPECT_TRUE(registry.manage(std::make_shared<Language>(Lang::Ru)));
    // A second object of the same type is refused, not swapped in, so pointers handed out earlier
    // still refer to the registered one.
    EXPECT_FALSE(registry.manage(std::make_shared<Language>(Lang::En)));
    EXPECT_EQ(registry.find<Language>()->current(), Lang::Ru);
    EXPECT_FALSE(registry.find<db::Db>());
}

TEST(Language, PoisonedLockReadsEnglishAndKeepsItsValue)
{
    Language language(Lang::Ru);
    language.poison();
    // The language was built as Russian, so English here is the fallback for a broken lock, and a
    // later set is refused.
    EXPECT_EQ(language.current(), Lang::En);
    EXPECT_FALSE(language.set(Lang::Ru));
}

} // namespace
} // namespace lk
