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
        if (c.apply)
            EXPECT_DOUBLE_EQ(zoom.zoom, c.zoom);
    }
}

TEST(Startup, CreatesTheDataDirectoryWithItsParentsPrivately)
{
    testing::TempDir root;
    auto nested = root.path() / "a" / "b" / "data";
    ::setenv("LARKSPIRE_DATA_DIR", nested.c_str(), 1);
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    dispatch::App app(shell, runtime, dispatch::CommandTable {});
    auto result = app::setup_app(app);
    ASSERT_TRUE(result.ok()) << result.error().display();
    struct stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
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
        auto guard = db.value()->lock();
        ASSERT_TRUE(db::write_kv(guard.value().connection(), "settings", R"({"language":"ru","zoom":1.5})").ok());
    }
    ::setenv("LARKSPIRE_DATA_DIR", dir.path().c_str(), 1);
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    dispatch::App app(shell, runtime, dispatch::CommandTable {});
    ASSERT_TRUE(app::setup_app(app).ok());
    EXPECT_EQ(app.states().find<Language>()->current(), Lang::Ru);
    EXPECT_EQ(shell.installed_menus(), std::vector<Lang> {Lang::Ru});
    EXPECT_EQ(shell.zoom(), 1.5);
}

TEST(Startup, FailuresCarryTheHookText)
{
    testing::TempDir dir;
    auto file = dir / "plain-file";
    { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
    ::setenv("LARKSPIRE_DATA_DIR", (file / "inside").c_str(), 1);
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    dispatch::App app(shell, runtime, dispatch::CommandTable {});
    auto result = app::setup_app(app);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(app::setup_failure_text(result.error()),
        "Failed to setup app: error encountered during setup hook: Not a directory (os error 20)");
    EXPECT_FALSE(app.states().find<db::Db>());
}

TEST(StateRegistry, SecondRegistrationKeepsTheFirst)
{
    dispatch::StateRegistry registry;
    EXPECT_TRUE(registry.manage(std::make_shared<Language>(Lang::Ru)));
    EXPECT_FALSE(registry.manage(std::make_shared<Language>(Lang::En)));
    EXPECT_EQ(registry.find<Language>()->current(), Lang::Ru);
    EXPECT_FALSE(registry.find<db::Db>());
}

TEST(Language, PoisonedLockReadsEnglishAndKeepsItsValue)
{
    Language language(Lang::Ru);
    language.poison();
    EXPECT_EQ(language.current(), Lang::En);
    EXPECT_FALSE(language.set(Lang::Ru));
}

} // namespace
} // namespace lk
