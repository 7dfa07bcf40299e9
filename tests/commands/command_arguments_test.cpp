/*
 * Calls commands with arguments that are missing or of the wrong type and compares the full error
 * text, then checks that the key-value store returns its texts unchanged. The first test is a
 * table run through app.call(), which reports apart whether the command exists and whether it
 * succeeded. The second goes through the fixture's ok() and fails(), and its steps build on each
 * other because they share one key.
 */
#include <gtest/gtest.h>

#include "workspace_fixture.h"

namespace lk {
namespace {

class CommandArguments : public testing::WorkspaceFixture { };

// Missing and ill-typed arguments fail before the command runs, naming the key.
TEST_F(CommandArguments, AreRefusedWithTheArgumentText)
{
    // The key is the argument named in the message and the reason is the part after the colon; the
    // text shared by all cases is put together in the loop.
    struct Case {
        const char* command;
        Json args;
        const char* key;
        const char* reason;
    };
    // An absent key and a null are different failures: the first reads "missing required key", the
    // second "invalid type: null". For a fault inside a nested value the key stays the outer
    // argument, so a wrong "folders" is reported under "changes". The cookie given with a faulty
    // "original" is complete, as otherwise the message would name "cookie" instead.
    const Case cases[] = {
        {"get_request", Json::object(), "id", "command get_request missing required key id"},
        {"get_folder", {{"id", 3}}, "id", "invalid type: integer `3`, expected a string"},
        {"records", {{"collectionId", 1}}, "collectionId", "invalid type: integer `1`, expected a string"},
        {"create_collection", {{"name", "n"}, {"data", "x"}}, "data",
            "invalid type: string \"x\", expected struct CollectionData"},
        {"save_request", {{"id", "i"}, {"name", "n"}, {"data", nullptr}}, "data",
            "invalid type: null, expected struct RequestData"},
        {"rename_node", {{"kind", "folder"}, {"id", "i"}}, "name", "command rename_node missing required key name"},
        {"reorder_collections", {{"ids", "a"}}, "ids", "invalid type: string \"a\", expected a sequence"},
        {"delete_node", {{"id", "i"}}, "kind", "command delete_node missing required key kind"},
        {"duplicate_item", Json::object(), "id", "command duplicate_item missing required key id"},
        {"save_changes", Json::object(), "changes", "command save_changes missing required key changes"},
        {"save_changes", {{"changes", {{"folders", 1}}}}, "changes", "invalid type: integer `1`, expected a sequence"},
        {"history_delete", {{"id", nullptr}}, "id", "invalid type: null, expected i64"},
        {"history_list", {{"before", "1"}}, "before", "invalid type: string \"1\", expected i64"},
        {"cookie_delete", {{"domain", "d"}, {"path", "/"}}, "name", "command cookie_delete missing required key name"},
        {"cookies_clear", {{"domain", false}}, "domain", "invalid type: boolean `false`, expected a string"},
        {"cookie_save", {{"cookie", nullptr}}, "cookie", "invalid type: null, expected struct Cookie"},
        {"cookie_save",
            {{"cookie",
                 {{"domain", "d"}, {"includeSubdomains", false}, {"path", "/"}, {"secure", false}, {"expires", 0},
                     {"name", "n"}, {"value", "v"}, {"httpOnly", false}}},
                {"original", {{"domain", "d"}}}},
            "original", "missing field `path`"},
        {"variable_usage", Json::object(), "collectionId", "command variable_usage missing required key collectionId"},
        {"request_examples", {{"id", 1}}, "id", "invalid type: integer `1`, expected a string"},
        {"run_save", {{"run", {{"id", "r"}, {"scheduleId", "s"}, {"startedAt", 1}, {"summary", 1}}}}, "run",
            "missing field `steps`"},
        {"runs_clear", Json::object(), "scheduleId", "command runs_clear missing required key scheduleId"},
        {"schedule_delete", {{"id", Json::array()}}, "id", "invalid type: sequence, expected a string"},
        {"kv_set", {{"key", "k"}, {"value", nullptr}}, "value", "invalid type: null, expected a string"},
    };
    for (const auto& c : cases) {
        auto outcome = app.call(c.command, c.args);
        // Checked first, because a misspelt command name would also give an outcome that is not
        // ok.
        ASSERT_TRUE(outcome.found) << c.command;
        EXPECT_FALSE(outcome.ok) << c.command;
        // For the first case this gives: invalid args `id` for command `get_request`: command
        // get_request missing required key id.
        EXPECT_EQ(outcome.failure_text(),
            std::string("invalid args `") + c.key + "` for command `" + c.command + "`: " + c.reason);
    }
}

TEST_F(CommandArguments, KvKeepsTextsByteForByte)
{
    // A key that was never set answers null, which keeps it apart from one that holds the empty
    // text stored below.
    EXPECT_TRUE(ok("kv_get", {{"key", "never"}}).is_null());
    // The texts go to the same key in turn, so each round also checks that the old value is
    // replaced. The last one is valid JSON and must still come back as a string, not as an object.
    for (const char* text : {"{not json", "", " spaced \n", "{\"a\":1}"}) {
        ok("kv_set", {{"key", "k"}, {"value", text}});
        EXPECT_EQ(ok("kv_get", {{"key", "k"}}), Json(text));
    }
    fails("kv_set", {{"key", "k"}, {"value", nullptr}});
    // The refused null leaves the last text of the loop in place.
    EXPECT_EQ(ok("kv_get", {{"key", "k"}}), Json("{\"a\":1}"));
}

} // namespace
} // namespace lk
