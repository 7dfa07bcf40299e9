/*
 * Runs commands through the dispatcher and checks what comes back: the failure texts, the thread
 * that answers, and the effects on stored keys, the language and running imports. Most tests go
 * through TestApp, which makes the call and hands back an outcome with found, ok, value and
 * failure text. Two call dispatch directly with their own callback, one to use a private command
 * table and one to see which thread answers. Exact texts are compared, so a reworded message fails
 * here.
 */
#include <gtest/gtest.h>

#include <thread>

#include "dispatch/dispatcher.h"
#include "i18n/language.h"
#include "postman_api/import_cancel.h"
#include "testing/test_app.h"

namespace lk {
namespace {

using testing::TestApp;

TEST(Dispatcher, UnknownNamesAreNotFoundAsSent)
{
    TestApp app;
    // Wrong case, a trailing space, a bare prefix and the empty name: nothing is trimmed or folded
    // before the lookup, and the failure repeats the name as it was sent, space included.
    for (const char* name : {"Load_workspace", "load_workspace ", "kv", "", "no_such_command"}) {
        auto outcome = app.call(name);
        EXPECT_FALSE(outcome.found) << name;
        EXPECT_EQ(outcome.failure_text(), std::string("Command ") + name + " not found");
    }
}

TEST(Dispatcher, ArgumentFailureTexts)
{
    TestApp app;
    struct Case {
        const char* command;
        Json args;
        const char* failure;
    };
    // An absent key and a key sent as null fail differently: the first is a missing required key,
    // the second an invalid type. Scalars show their value in the text, while arrays and objects
    // are named only as sequence and map.
    const Case cases[] = {
        {"kv_get", Json::object(), "invalid args `key` for command `kv_get`: command kv_get missing required key key"},
        {"set_language", Json {{"lang", 5}},
            "invalid args `lang` for command `set_language`: invalid type: integer `5`, expected a string"},
        {"kv_set", Json {{"key", "k"}, {"value", nullptr}},
            "invalid args `value` for command `kv_set`: invalid type: null, expected a string"},
        {"kv_set", Json {{"key", true}, {"value", "v"}},
            "invalid args `key` for command `kv_set`: invalid type: boolean `true`, expected a string"},
        {"kv_get", Json {{"key", Json::array()}},
            "invalid args `key` for command `kv_get`: invalid type: sequence, expected a string"},
        {"kv_get", Json {{"key", Json::object()}},
            "invalid args `key` for command `kv_get`: invalid type: map, expected a string"},
    };
    for (const auto& c : cases) {
        auto outcome = app.call(c.command, c.args);
        // A bad argument still counts as a found command; found is false only for an unknown name.
        ASSERT_TRUE(outcome.found);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.failure_text(), c.failure);
    }
    // A call with a bytes payload has no keys to look up, so it gets its own text instead of the
    // missing key one.
    auto bytes = app.call_bytes("kv_get", {1, 2, 3});
    EXPECT_EQ(bytes.failure_text(),
        "invalid args `key` for command `kv_get`: command kv_get expected a value for "
        "key key but the IPC call used a bytes payload");
}

// A body that reads a key its command did not declare fails, whether the page
// sent the key or not, so a test running the command catches the drift.
TEST(Dispatcher, UndeclaredKeysAreRefused)
{
    shell::RecordingShell shell;
    dispatch::Runtime runtime(1, 1);
    dispatch::CommandTable table;
    // One body serves both registrations below, so the declared key list is the only thing that
    // can make their answers differ. The second TRY returns early for the undeclared key, before
    // the names are joined.
    auto body = [](dispatch::CommandContext& context) -> dispatch::CommandResult {
        auto name = TRY(context.arg<std::string>("name"));
        auto extra = TRY(context.optional_arg<std::string>("extra"));
        return Json(name + extra.value_or(""));
    };
    table.add("declared", dispatch::RunMode::Quick, {"name", "extra"}, body);
    table.add("undeclared", dispatch::RunMode::Quick, {"name"}, body);
    dispatch::App app(shell, runtime, std::move(table));
    const char* refused =
        "invalid args `extra` for command `undeclared`: command undeclared does not declare the key extra";
    struct Case {
        const char* command;
        Json args;
        Json answer;
    };
    const Case cases[] = {
        {"declared", Json {{"name", "a"}}, "a"},
        {"declared", Json {{"name", "a"}, {"extra", "b"}}, "ab"},
        {"undeclared", Json {{"name", "a"}}, refused},
        {"undeclared", Json {{"name", "a"}, {"extra", "b"}}, refused},
    };
    for (const auto& c : cases) {
        // Both commands are Quick, so the callback has filled this by the time dispatch returns
        // and no waiting is needed.
        std::optional<dispatch::CommandResult> result;
        ASSERT_TRUE(dispatch::dispatch(
            app, dispatch::Call {c.command, c.args, [&](dispatch::CommandResult r) { result = std::move(r); }}));
        ASSERT_TRUE(result.has_value());
        // The error text or the value is turned into Json, so one answer column serves both
        // outcomes.
        EXPECT_EQ(result->is_error() ? Json(result->error().message()) : result->value().json(), c.answer)
            << c.command << " " << write_json(c.args);
    }
}

TEST(Dispatcher, UnmanagedStateIsNamed)
{
    // This set-up has no database state. The command exists and its argument is valid, so the
    // missing state is what answers, naming the field that wanted it.
    TestApp app(TestApp::Setup::StatesOnly);
    auto outcome = app.call("kv_get", {{"key", "settings"}});
    EXPECT_EQ(outcome.failure_text(),
        "state not managed for field `db` on command `kv_get`. You must call "
        "`.manage()` before using this command");
}

TEST(Dispatcher, QuickCommandsRunOnTheCallingThreadAndTasksOnTheRuntime)
{
    TestApp app;
    std::thread::id ran_on;
    dispatch::CommandTable probe;
    auto caller = std::this_thread::get_id();
    bool quick_answered_inline = false;
    bool found = dispatch::dispatch(
        app.app(), dispatch::Call {"app_info", Json::object(), [&](dispatch::CommandResult) {
                                       ran_on = std::this_thread::get_id();
                                       quick_answered_inline = true;
                                   }});
    ASSERT_TRUE(found);
    EXPECT_TRUE(quick_answered_inline); // answered before dispatch returned
    EXPECT_EQ(ran_on, caller);

    // Waiting on the future does two jobs: it keeps the promise in scope until the callback has
    // used it, and it brings the other thread's id back for the comparison.
    std::promise<std::thread::id> task_thread;
    dispatch::dispatch(app.app(), dispatch::Call {"kv_get", Json {{"key", "x"}}, [&](dispatch::CommandResult) {
                                                      task_thread.set_value(std::this_thread::get_id());
                                                  }});
    EXPECT_NE(task_thread.get_future().get(), caller);
}

TEST(KvCommands, RoundTripThroughTheDispatcher)
{
    TestApp app;
    EXPECT_TRUE(app.call("kv_get", {{"key", "never"}}).value.is_null());

    // Values are plain texts and need not be JSON. The empty one must come back as an empty
    // string, distinct from the null that a key never set gives. The last value, "second", is what
    // the refused write below must leave in place.
    const char* values[] = {"{\"a\":1}", "not json at all", "", "second"};
    for (const char* value : values) {
        auto set = app.call("kv_set", {{"key", "doc"}, {"value", value}});
        ASSERT_TRUE(set.ok) << set.failure_text();
        EXPECT_TRUE(set.value.is_null());
        auto got = app.call("kv_get", {{"key", "doc"}});
        ASSERT_TRUE(got.value.is_string());
        EXPECT_EQ(got.value.get<std::string>(), value);
    }
    // Keys compare exactly, case included; a refused null leaves the value alone.
    EXPECT_TRUE(app.call("kv_get", {{"key", "DOC"}}).value.is_null());
    EXPECT_FALSE(app.call("kv_set", {{"key", "doc"}, {"value", nullptr}}).ok);
    EXPECT_EQ(app.call("kv_get", {{"key", "doc"}}).value, "second");
}

TEST(KvCommands, PoisonedLockFailsEveryCall)
{
    TestApp app;
    // Poisoning marks the database lock as broken; reads and writes must then both report it
    // rather than go on with the data.
    app.db()->poison();
    EXPECT_EQ(app.call("kv_get", {{"key", "a"}}).failure_text(), "Database lock is poisoned");
    EXPECT_EQ(app.call("kv_set", {{"key", "a"}, {"value", "b"}}).failure_text(), "Database lock is poisoned");
}

TEST(AppCommands, AppInfoAndSetLanguage)
{
    TestApp app;
    auto info = app.call("app_info");
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.value.dump(),
        Json({{"version", "0.8.1"}, {"dataDir", app.dir().path().string()}, {"userAgent", "Larkspire/0.8.1"},
                 {"backupDir", (app.dir().path() / "Backups").string()}})
            .dump());

    auto language = app.app().states().find<Language>();
    // The menu count is the measure of rebuilds: it starts at 1, becomes 2 with the change to
    // Russian and stays 2 when the same language is set again.
    ASSERT_EQ(app.shell().installed_menus().size(), 1u); // the start-up menu
    EXPECT_TRUE(app.call("set_language", {{"lang", "ru"}}).ok);
    EXPECT_EQ(language->current(), Lang::Ru);
    EXPECT_TRUE(app.call("set_language", {{"lang", "ru"}}).ok); // unchanged: no rebuild
    EXPECT_EQ(app.shell().installed_menus().size(), 2u);
    // Language codes match exactly, so "RU" is not Russian and falls back to English. That is a
    // real change from Russian, hence a third menu.
    EXPECT_TRUE(app.call("set_language", {{"lang", "RU"}}).ok);
    EXPECT_EQ(language->current(), Lang::En);
    EXPECT_EQ(app.shell().installed_menus(), (std::vector<Lang> {Lang::En, Lang::Ru, Lang::En}));

    // The language is English at this point, so setting "ru" is a change and reaches the menu
    // rebuild, which now fails.
    app.shell().fail_menu_with(AppError::msg("menu failed"));
    EXPECT_EQ(app.call("set_language", {{"lang", "ru"}}).failure_text(), "menu failed");
    EXPECT_EQ(language->current(), Lang::Ru); // the language stays changed
}

} // namespace
} // namespace lk

namespace lk {
namespace {

TEST(AppCommands, PostmanImportCancelStopsTheRunsUnderWayOnly)
{
    testing::TestApp app;
    auto cancel = app.app().states().find<postman_api::ImportCancel>();
    ASSERT_TRUE(cancel);
    // Each run gets its own flag, and cancelling raises the flags of the runs registered at that
    // moment.
    auto running = cancel->begin_run();
    auto outcome = app.call("postman_import_cancel");
    ASSERT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.value.is_null());
    EXPECT_TRUE(running->load());
    cancel->end_run(running);
    // A run begun after the cancel starts with its flag down, so an old cancel cannot stop a new
    // import.
    auto later = cancel->begin_run();
    EXPECT_FALSE(later->load());
    cancel->end_run(later);
}

} // namespace
} // namespace lk
