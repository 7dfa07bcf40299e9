/*
 * Covers schedules and the runs recorded for them, each with a fixture that prepares its
 * collections. Schedules checks how a save settles the collection, what is refused, and what goes
 * when a folder is deleted. Runs starts from two schedules written by SQL and checks saving,
 * listing, clearing and the limit of 100 runs for each schedule. Both suites also put unreadable
 * text straight into the tables to see how it is listed. Refusals are followed by a row count, so
 * a failed command that wrote something would show.
 */
#include <gtest/gtest.h>

#include "workspace_fixture.h"

namespace lk {
namespace {

class Schedules : public testing::WorkspaceFixture {
protected:
    // The folder lies in B and the request in A, so a schedule can name one collection and a
    // folder of the other.
    void SetUp() override
    {
        add_collection("A");
        add_collection("B");
        add_item("fb", "B", "", "folder");
        add_item("rq", "A", "", "request");
    }

    // Builds the argument of schedule_save. A discarded value means "leave this key out", because
    // null is a value the tests need to send in its own right: schedule("x", "A", nullptr) has a
    // folderId of null, while a discarded folder gives no folderId at all.
    static Json schedule(const std::string& id, Json collection, Json folder, Json created = 5)
    {
        Json row = Json::object();
        row["id"] = id;
        row["collectionId"] = std::move(collection);
        if (!folder.is_discarded())
            row["folderId"] = std::move(folder);
        row["data"] = Json {{"kind", "run"}, {"every", 5}};
        if (!created.is_discarded())
            row["createdAt"] = std::move(created);
        return row;
    }
};

TEST_F(Schedules, SaveListAndDelete)
{
    EXPECT_EQ(ok("schedules_list"), Json::array());
    // The folderId is left out here, and the answer still carries it as null.
    auto saved = ok("schedule_save", {{"schedule", schedule("s1", "A", Json::value_t::discarded, 20)}});
    EXPECT_EQ(write_json(saved),
        R"({"id":"s1","collectionId":"A","folderId":null,"data":{"kind":"run","every":5},"createdAt":20})");
    EXPECT_EQ(scalar_text("SELECT data FROM schedules WHERE id = 's1'"), R"({"kind":"run","every":5})");

    // The folder decides the collection; the one sent along is ignored.
    auto in_folder = ok("schedule_save", {{"schedule", schedule("s2", "A", "fb", 10)}});
    EXPECT_EQ(in_folder["collectionId"], "B");
    auto listed = ok("schedules_list");
    ASSERT_EQ(listed.size(), 2u);
    // The list goes by creation time: s2 with 10 comes before s1 with 20, although it was saved
    // later.
    EXPECT_EQ(listed[0]["id"], "s2");
    EXPECT_EQ(listed[1]["id"], "s1");

    // A second save keeps the first created_at but answers what it was given.
    auto again = ok("schedule_save", {{"schedule", schedule("s1", "A", nullptr, 99)}});
    EXPECT_EQ(again["createdAt"], 99);
    EXPECT_EQ(scalar_text("SELECT created_at FROM schedules WHERE id = 's1'"), "20");
    EXPECT_EQ(count("schedules"), 2);

    // Deleting an unknown schedule succeeds and removes nothing.
    EXPECT_TRUE(ok("schedule_delete", {{"id", "nope"}}).is_null());
    EXPECT_EQ(count("schedules"), 2);
    EXPECT_TRUE(ok("schedule_delete", {{"id", "s1"}}).is_null());
    EXPECT_EQ(count("schedules"), 1);
}

TEST_F(Schedules, RefusalsWriteNothing)
{
    struct Case {
        Json schedule;
        const char* failure;
    };
    // Each case sends one bad part. An item that is no folder gets its own message, apart from an
    // item that does not exist. The number 2.0 is refused although it is whole, because a floating
    // point value is not accepted as an integer.
    const Case cases[] = {
        {schedule("x", "A", "rq"), "Only a collection or a folder runs on a schedule"},
        {schedule("x", "missing", nullptr), "Not found: collection missing"},
        {schedule("x", "A", "gone"), "Not found: item gone"},
        {schedule("x", "A", nullptr, Json::value_t::discarded),
            "invalid args `schedule` for command `schedule_save`: missing field `createdAt`"},
        {schedule("x", "A", nullptr, 1.5),
            "invalid args `schedule` for command `schedule_save`: invalid type: floating point `1.5`, expected i64"},
        {schedule("x", "A", nullptr, 2.0),
            "invalid args `schedule` for command `schedule_save`: invalid type: floating point `2.0`, expected i64"},
        {Json("text"),
            "invalid args `schedule` for command `schedule_save`: invalid type: string \"text\", expected struct "
            "ScheduleRow"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fails("schedule_save", {{"schedule", c.schedule}}), c.failure) << c.schedule.dump();
    EXPECT_EQ(count("schedules"), 0);
}

TEST_F(Schedules, BrokenStoredDataListsAsNull)
{
    // Written past the command, since the row needs text that is not JSON. The values are id,
    // collection, folder, data and creation time.
    exec("INSERT INTO schedules VALUES ('s', 'A', NULL, 'not json', 1)");
    auto listed = ok("schedules_list");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0]["data"].is_null());
    // Listing never writes the text back.
    EXPECT_EQ(scalar_text("SELECT data FROM schedules"), "not json");
}

TEST_F(Schedules, DeletingTheFolderOrScheduleTakesItsRuns)
{
    ok("schedule_save", {{"schedule", schedule("s", "B", "fb")}});
    // The summary and the steps may be any JSON value, plain numbers included.
    ok("run_save", {{"run", {{"id", "r"}, {"scheduleId", "s"}, {"startedAt", 1}, {"summary", 1}, {"steps", 2}}}});
    // The deletion has to pass through two levels: the folder takes its schedule, and the schedule
    // takes its run.
    ok("delete_node", {{"kind", "folder"}, {"id", "fb"}});
    EXPECT_EQ(count("schedules"), 0);
    EXPECT_EQ(count("runs"), 0);
}

class Runs : public testing::WorkspaceFixture {
protected:
    void SetUp() override
    {
        add_collection("A");
        // The schedules are written directly, so these tests depend on the run commands alone.
        exec("INSERT INTO schedules VALUES ('s1', 'A', NULL, '{}', 1), ('s2', 'A', NULL, '{}', 2)");
    }

    // A run with one step. The nested braces make an array holding a single object,
    // [{"name":"a"}].
    static Json run(const std::string& id, const std::string& schedule, Json started)
    {
        return {{"id", id}, {"scheduleId", schedule}, {"startedAt", std::move(started)}, {"summary", {{"passed", 1}}},
            {"steps", Json::array({{{"name", "a"}}})}};
    }

    // Keeps the order of the answer, so the expected lists check the sorting too.
    std::vector<std::string> listed_ids(Json args)
    {
        std::vector<std::string> ids;
        for (const auto& row : ok("runs_list", std::move(args)))
            ids.push_back(row["id"]);
        return ids;
    }
};

TEST_F(Runs, SaveListStepsAndClear)
{
    EXPECT_TRUE(ok("run_save", {{"run", run("r1", "s1", 10)}}).is_null());
    auto listed = ok("runs_list", {{"scheduleId", "s1"}, {"limit", nullptr}});
    // The list leaves the steps out. They are fetched for one run at a time with run_steps.
    EXPECT_EQ(write_json(listed), R"([{"id":"r1","scheduleId":"s1","startedAt":10,"summary":{"passed":1}}])");
    EXPECT_EQ(write_json(ok("run_steps", {{"id", "r1"}})), R"([{"name":"a"}])");
    EXPECT_EQ(fails("run_steps", {{"id", "zz"}}), "Not found: run zz");

    // Clearing a schedule without runs succeeds and must not touch r1, which belongs to s1.
    // Clearing removes runs only, so both schedules are still there at the end.
    EXPECT_TRUE(ok("runs_clear", {{"scheduleId", "s2"}}).is_null());
    EXPECT_TRUE(ok("runs_clear", {{"scheduleId", "s1"}}).is_null());
    EXPECT_EQ(count("runs"), 0);
    EXPECT_EQ(count("schedules"), 2);
}

TEST_F(Runs, RefusedInsertsWriteNothing)
{
    ok("run_save", {{"run", run("r1", "s1", 10)}});
    // Unlike a schedule, a run cannot be saved again under the same id.
    EXPECT_EQ(fails("run_save", {{"run", run("r1", "s1", 11)}}), "Database error: UNIQUE constraint failed: runs.id");
    EXPECT_EQ(fails("run_save", {{"run", run("r2", "nope", 11)}}), "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(fails("run_save", {{"run", run("r3", "s1", 2.5)}}),
        "invalid args `run` for command `run_save`: invalid type: floating point `2.5`, expected i64");
    EXPECT_EQ(count("runs"), 1);
}

TEST_F(Runs, PruningKeepsTheNewestHundredPerSchedule)
{
    // Fills s1 exactly to its limit with a100 to a199, started at 1000 to 1099. Nothing has been
    // pruned yet at this point.
    for (int i = 0; i < 100; ++i)
        ok("run_save", {{"run", run("a" + std::to_string(100 + i), "s1", 1000 + i)}});
    ok("run_save", {{"run", run("other", "s2", 1)}});
    // The 101st drops the oldest of its own schedule only.
    ok("run_save", {{"run", run("newest", "s1", 5000)}});
    // Of the first hundred, a100 is gone and 99 remain, which with "newest" makes 100 again. The
    // run "other" started at 1, earlier than all of them, but stays because it is the only run of
    // s2.
    EXPECT_EQ(count("runs WHERE schedule_id = 's1'"), 100);
    EXPECT_EQ(count("runs WHERE id = 'a100'"), 0);
    EXPECT_EQ(count("runs WHERE id = 'other'"), 1);

    // A run older than all kept ones is pruned at once, and the answer says so.
    EXPECT_EQ(fails("run_save", {{"run", run("ancient", "s1", 1)}}),
        "The run was not kept: its schedule keeps only its 100 newest runs");
    EXPECT_EQ(count("runs WHERE id = 'ancient'"), 0);
    EXPECT_EQ(count("runs WHERE schedule_id = 's1'"), 100);
}

TEST_F(Runs, LimitsAreClampedAndTiesGoToTheGreaterId)
{
    ok("run_save", {{"run", run("b", "s1", 10)}});
    ok("run_save", {{"run", run("a", "s1", 10)}});
    ok("run_save", {{"run", run("c", "s2", 5)}});
    ok("run_save", {{"run", run("d", "s2", 20)}});
    // The latest start comes first: d at 20, then b and a, which share 10 and go by the greater
    // id, then c at 5.
    EXPECT_EQ(listed_ids({{"scheduleId", nullptr}}), (std::vector<std::string> {"d", "b", "a", "c"}));
    // A limit of 0 is raised to 1. With no schedule named, the limit applies to each schedule on
    // its own, so the newest of s2 and the newest of s1 both appear.
    EXPECT_EQ(listed_ids({{"limit", 0}}), (std::vector<std::string> {"d", "b"}));
    EXPECT_EQ(listed_ids({{"limit", -3}, {"scheduleId", "s1"}}), (std::vector<std::string> {"b"}));
    // A large limit adds nothing, as s1 has only two runs.
    EXPECT_EQ(listed_ids({{"limit", 500}, {"scheduleId", "s1"}}), (std::vector<std::string> {"b", "a"}));
    EXPECT_EQ(fails("runs_list", {{"limit", 2.5}}),
        "invalid args `limit` for command `runs_list`: invalid type: floating point `2.5`, expected i64");
}

TEST_F(Runs, BrokenStoredTextsReadAsNull)
{
    // The last two values are the summary and the steps, and neither parses. Each is answered as
    // null, and the row still lists.
    exec("INSERT INTO runs VALUES ('r', 's1', 1, 'nope', '{bad')");
    EXPECT_TRUE(ok("runs_list")[0]["summary"].is_null());
    EXPECT_TRUE(ok("run_steps", {{"id", "r"}}).is_null());
}

} // namespace
} // namespace lk
