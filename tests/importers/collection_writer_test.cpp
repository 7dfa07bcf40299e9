/*
 * Sends JSON collections, environments and globals through the import pipeline into a database,
 * then checks the returned report and the stored rows. A test reads its text from memory as a
 * source, then calls report_of() where a finished report is expected or run() where merge plans
 * may come back instead. The merge tests depend on order: a first import has to store something
 * before a second text can be matched with it, and the key of a plan names the decision handed to
 * ApplyMode.
 */
#include "importers/pipeline_fixture.h"

namespace lk::testing {
namespace {

using importers::ApplyMode;
using importers::DirectMode;
using importers::MergeDecision;
using importers::MergePlan;
using importers::PlanMode;

const std::string schema21 = "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";

// Pastes its arguments in without JSON escaping, so a quote or backslash in the name or id would
// break the text, and items has to be a whole JSON array. An empty id leaves _postman_id out
// altogether, so a stored collection can then be matched only by other means.
std::string collection(const std::string& name, const std::string& id, const std::string& items)
{
    std::string info = R"("name":")" + name + R"(","schema":")" + schema21 + "\"";
    if (!id.empty())
        info += R"(,"_postman_id":")" + id + "\"";
    return "{\"info\":{" + info + "},\"item\":" + items + "}";
}

const std::string two_requests = R"([
  {"name":"Users","item":[{"name":"List","request":{"method":"get","url":"https://api.test/users?page=1"}}]},
  {"name":"Health","request":{"method":"GET","url":{"raw":"https://api.test/health","host":["api","test"]},
   "body":{"mode":"file","file":{"src":"/home/me/payload.bin"}}}}
])";

class CollectionWriter : public PipelineFixture {
protected:
    importers::ReadSources file(const std::string& label, const std::string& bytes)
    {
        return importers::read_import_texts({{label, bytes}});
    }
};

TEST_F(CollectionWriter, WritesTheTreeAndReportsItsEntry)
{
    auto report = report_of(file("c.json", collection("  Shop ", "abc", two_requests)));
    ASSERT_EQ(report.collections.size(), 1u);
    auto json = write_json_value(report);
    auto entry = json["collections"][0];
    // The id is dropped from this copy so that the rest can be compared as one string, which also
    // fixes the order of the members. The merge is null because nothing was stored before.
    entry.erase("id");
    EXPECT_EQ(entry.dump(),
        R"({"name":"Shop","schema":"2.1","folders":1,"requests":2,"variables":0,"source":"c.json","duplicate":false,"merge":null})");
    EXPECT_EQ(count("items WHERE kind = 'request'"), 2);
    EXPECT_EQ(count("items WHERE name = 'List' AND method = 'GET' AND url = 'https://api.test/users?page=1'"), 1);
    // The local file stays a path the user sees, counted once for the collection.
    std::vector<std::string> messages;
    for (const auto& warning : report.warnings)
        messages.push_back(warning.location + ": " + warning.message);
    EXPECT_EQ(messages,
        (std::vector<std::string> {
            "Shop \u203A Health: Refers to a local file, kept as a path: /home/me/payload.bin",
            "Shop: 1 file reference(s) in request bodies. The paths are kept as is: make sure the files exist on this "
            "computer.",
        }));
}

TEST_F(CollectionWriter, ElementsThatAreNoFolderOrRequestBecomeWarnings)
{
    // The elements are a number, a folder, an object with neither item nor request, and an empty
    // object. The last has no name either and gets a default one in the language of the report, so
    // its location can still be read.
    auto report = report_of(
        file("c.json", collection("C", "", R"([1, {"name":"A","item":[]}, {"name":"B"}, {}])")), PlanMode {}, Lang::Ru);
    std::vector<std::string> messages;
    for (const auto& warning : report.warnings)
        messages.push_back(warning.source + " | " + warning.location + " | " + warning.message);
    EXPECT_EQ(messages,
        (std::vector<std::string> {
            "c.json | C | Пропущен элемент, который не является объектом",
            "c.json | C \u203A B | Пропущен элемент, который не папка и не запрос",
            "c.json | C \u203A Запрос без названия | Пропущен элемент, который не папка и не запрос",
        }));
    EXPECT_EQ(report.collections[0].folders, 1u);
    EXPECT_EQ(count("items WHERE kind = 'folder' AND sort = 1"), 1);
}

TEST_F(CollectionWriter, SchemaLabelsNamesAndArrays)
{
    // The bare 7 is passed over with no entry in skipped and takes no number in the labels: the
    // object after it is third in the array but is reported as [2].
    auto report = report_of(file("col.json",
        "[" + collection("One", "", "[]") + ",7," +
            R"({"info":{"name":42,"schema":"x/v2.0.0/collection.json"},"item":[]},)" +
            R"({"info":{"name":"  ","schema":"collection"}}])"));
    ASSERT_EQ(report.collections.size(), 3u);
    EXPECT_EQ(report.collections[0].source, "col.json [1]");
    EXPECT_EQ(report.collections[1].source, "col.json [2]");
    EXPECT_EQ(report.collections[1].name, "42");
    EXPECT_EQ(report.collections[1].schema, "2.0");
    EXPECT_EQ(report.collections[2].name, "Untitled collection");
    EXPECT_EQ(report.collections[2].schema, "2.x");
    EXPECT_TRUE(report.skipped.empty());
}

TEST_F(CollectionWriter, TheSameFileTwiceInOneRunMakesTwoCollections)
{
    auto text = collection("Twice", "same-id", "[]");
    // Both texts carry the same id, yet the second is not planned as a merge into the first. It is
    // stored next to it and marked as a duplicate.
    importers::ReadSources sources = importers::read_import_texts({{"a.json", text}, {"b.json", text}});
    auto report = report_of(sources);
    ASSERT_EQ(report.collections.size(), 2u);
    EXPECT_FALSE(report.collections[0].duplicate);
    EXPECT_TRUE(report.collections[1].duplicate);
}

TEST_F(CollectionWriter, AChangedCollectionIsPlannedThenAppliedAsDecided)
{
    report_of(file("c.json", collection("Shop", "abc", two_requests)));
    // Against the stored tree, List has page=2 instead of page=1, Create is added and Health is
    // unchanged, so the plan should hold two items and one name in same.
    const std::string changed = R"([
      {"name":"Users","item":[{"name":"List","request":{"method":"GET","url":"https://api.test/users?page=2"}},
                              {"name":"Create","request":{"method":"POST","url":"https://api.test/users"}}]},
      {"name":"Health","request":{"method":"GET","url":{"raw":"https://api.test/health","host":["api","test"]},
       "body":{"mode":"file","file":{"src":"/home/me/payload.bin"}}}}
    ])";
    auto sources = file("c.json", collection("Shop", "abc", changed));
    auto outcome = run(sources);
    auto* plans = std::get_if<std::vector<MergePlan>>(&outcome);
    ASSERT_TRUE(plans);
    ASSERT_EQ(plans->size(), 1u);
    const auto& plan = plans->front();
    EXPECT_EQ(plan.key, "abc");
    EXPECT_TRUE(plan.same_id);
    EXPECT_EQ(plan.same, std::vector<std::string> {"Health"});
    auto items = write_json_value(plan)["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["status"], "changed");
    // The stored List has not been touched since the first import, so the difference comes from
    // the incoming side and the new version is suggested.
    EXPECT_EQ(items[0]["reason"], "theirs");
    EXPECT_EQ(items[0]["suggested"], "new");
    EXPECT_EQ(items[1]["status"], "new");
    EXPECT_EQ(count("items WHERE name = 'Create'"), 0); // planning wrote nothing
    // The members in order: a changed request names the stored one, a new one has no stored one to name.
    auto keys = [](const Json& item) {
        std::vector<std::string> out;
        for (const auto& member : item.items())
            out.push_back(member.key());
        return out;
    };
    EXPECT_EQ(keys(items[0]),
        (std::vector<std::string> {
            "key", "kind", "name", "location", "status", "differs", "reason", "suggested", "incoming", "existing"}));
    EXPECT_EQ(keys(items[1]),
        (std::vector<std::string> {
            "key", "kind", "name", "location", "status", "differs", "reason", "suggested", "incoming"}));
    EXPECT_EQ(items[0]["location"], Json::array({"Users"}));
    EXPECT_EQ(items[0]["existing"]["location"], Json::array({"Users"}));
    EXPECT_EQ(items[0]["incoming"]["url"], "https://api.test/users?page=2");
    EXPECT_EQ(items[1]["incoming"]["method"], "POST");

    // The decision names Create alone. List has no entry, so it follows the suggestion of the
    // plan, which was new. The false asks for a merge into the stored collection; true, as used
    // further down, makes a separate copy.
    MergeDecision decision {plan.key, false, {{items[1]["key"].get<std::string>(), "skip"}}, {}};
    auto report = report_of(sources, ApplyMode {{decision}});
    ASSERT_EQ(report.collections.size(), 1u);
    const auto& merge = *report.collections[0].merge;
    // One item falls in each count: List was updated, Create was skipped and counts as kept,
    // Health was the same.
    EXPECT_EQ(merge.updated, 1u);
    EXPECT_EQ(merge.kept, 1u);
    EXPECT_EQ(merge.same, 1u);
    EXPECT_EQ(count("collections"), 1);
    EXPECT_EQ(count("items WHERE url = 'https://api.test/users?page=2'"), 1);
    EXPECT_EQ(count("items WHERE name = 'Create'"), 0);

    auto copy = report_of(sources, ApplyMode {{MergeDecision {plan.key, true, {}, {}}}});
    EXPECT_EQ(count("collections"), 2);
    EXPECT_FALSE(copy.collections[0].merge.has_value());
}

TEST_F(CollectionWriter, ChangedSettingsAndARequestLikeAStoredOneArePlanItems)
{
    report_of(file("c.json", collection("S", "sid", R"([{"name":"a","request":"https://h/a"}])")));
    const std::string renamed = R"({"info":{"name":"S","schema":")" + schema21 +
        R"(","_postman_id":"sid","description":"New notes"},"item":[{"name":"b","request":"https://h/a"}]})";
    auto outcome = run(file("c.json", renamed));
    auto* plans = std::get_if<std::vector<MergePlan>>(&outcome);
    ASSERT_TRUE(plans);
    ASSERT_EQ(plans->size(), 1u);
    auto plan = write_json_value(plans->front());
    ASSERT_EQ(plan["items"].size(), 2u) << plan.dump();
    // The settings are a plan item of their own, with collection as the key. With nobase as the
    // reason, the stored side is the one suggested.
    EXPECT_EQ(plan["items"][0].dump(),
        R"({"key":"collection","kind":"collection","name":"S","location":[],"status":"changed",)"
        R"("differs":["settings"],"reason":"nobase","suggested":"old"})");
    // No stored request is named b, but a has the same URL and is offered as similar. That is a
    // hint and not a match: b gets no existing member, and a is still listed in onlyYours.
    auto similar = plan["items"][1]["similar"];
    ASSERT_TRUE(similar.is_object()) << plan.dump();
    EXPECT_EQ(similar["name"], "a");
    similar.erase("id");
    EXPECT_EQ(similar.dump(), R"({"name":"a","location":[]})");
    EXPECT_FALSE(plan["items"][1].contains("existing"));
    EXPECT_EQ(plan["onlyYours"], Json::array({"a"}));
}

TEST_F(CollectionWriter, ANameMatchNeedsHalfOfTheRequests)
{
    report_of(file("c.json", collection(" Users API ", "", R"([
      {"name":"a","request":"https://h/a"},{"name":"b","request":"https://h/b"}])")));
    auto four = [](const std::string& third, const std::string& fourth) {
        return collection("users api", "",
            R"([{"name":"a","request":"https://h/a"},{"name":"x","request":"https://h/)" + third +
                R"("},{"name":"y","request":"https://h/)" + fourth + R"("},{"name":"b2","request":"https://h/b"}])");
    };
    // Without ids the match goes by name, outer spaces and letter case ignored, and by shared
    // requests. Here a is shared, and b2 has the URL of b: two of four is exactly half, which is
    // enough for a plan.
    auto planned = run(file("c.json", four("c", "d")));
    EXPECT_TRUE(std::holds_alternative<std::vector<MergePlan>>(planned));
    // Only a is shared now, one of three, so the text becomes a new collection. Of the two stored
    // requests it would be half, so the share is not measured against those.
    auto one_in_common = report_of(file("c.json", collection("users api", "", R"([
      {"name":"a","request":"https://h/a"},{"name":"c","request":"https://h/c"},{"name":"d","request":"https://h/d"}])")));
    EXPECT_EQ(one_in_common.collections.size(), 1u);
}

TEST_F(CollectionWriter, EnvironmentsAndGlobalsByMode)
{
    const std::string env =
        R"({"id":"env-1","name":"Dev","values":[{"key":"host","value":"a"},{"key":"n","value":5},"skip",{"value":"x"},{"key":"off","value":"1","enabled":"false"}]})";
    // Of the five entries only the bare string is dropped: the one without a key and the one with
    // enabled set to false both count, which gives four.
    auto first = report_of(file("dev.json", env), DirectMode {});
    ASSERT_EQ(first.environments.size(), 1u);
    EXPECT_EQ(first.environments[0].variables, 4u);
    EXPECT_EQ(count("environments WHERE name = 'Dev' AND variables LIKE '%\"n\",\"value\":\"5\"%'"), 1);

    const std::string changed =
        R"({"id":"env-1","name":"Dev2","values":[{"key":"host","value":"b"},{"key":"new","value":"1"}]})";
    auto outcome = run(file("dev.json", changed));
    auto* plans = std::get_if<std::vector<MergePlan>>(&outcome);
    ASSERT_TRUE(plans);
    EXPECT_EQ((*plans)[0].key, "env:env-1");
    // new is only in the incoming text, so it is listed as added. host is in both with different
    // values and needs a decision; n and off, which only the stored side has, are in neither list.
    EXPECT_EQ((*plans)[0].added_variables, std::vector<std::string> {"new"});
    ASSERT_EQ((*plans)[0].variables.size(), 1u);
    EXPECT_EQ((*plans)[0].variables[0].old_value, "a");

    auto applied = report_of(
        file("dev.json", changed), ApplyMode {{MergeDecision {"env:env-1", false, {}, {{"host", "new"}}}}});
    ASSERT_EQ(applied.environments.size(), 1u);
    EXPECT_EQ(applied.environments[0].name, "Dev"); // the stored name stays
    EXPECT_EQ(applied.environments[0].variables, 1u);
    EXPECT_EQ(applied.environments[0].merge->updated, 1u);
    EXPECT_EQ(count("environments WHERE is_global = 0"), 1);

    const std::string globals = R"({"_postman_variable_scope":"globals","values":[{"key":"g","value":"1"}]})";
    // No globals are stored yet, so there is nothing to conflict with and the text is written
    // without a plan. The next text changes g from 1 to 2 and does get one.
    auto into_empty = report_of(file("g.json", globals));
    ASSERT_EQ(into_empty.environments.size(), 1u);
    EXPECT_TRUE(into_empty.environments[0].is_global);
    EXPECT_EQ(into_empty.environments[0].name, "Globals");
    EXPECT_FALSE(into_empty.environments[0].merge.has_value());
    auto planned_globals = run(
        file("g.json", R"({"_postman_variable_scope":"globals","values":[{"key":"g","value":"2"}]})"));
    auto* global_plans = std::get_if<std::vector<MergePlan>>(&planned_globals);
    ASSERT_TRUE(global_plans);
    EXPECT_EQ((*global_plans)[0].kind, "globals");
    EXPECT_EQ((*global_plans)[0].key, "globals:0");
}

TEST_F(CollectionWriter, WarningsAreCappedAtThreeHundred)
{
    std::string items = "[";
    for (int i = 0; i < 305; ++i)
        items += std::string(i ? "," : "") + "1";
    items += "]";
    auto report = report_of(file("c.json", collection("C", "", items)));
    // Each bare 1 raises one warning: 300 are kept and the other 5 only counted, which adds up to
    // the 305 elements.
    EXPECT_EQ(report.warnings.size(), 300u);
    EXPECT_EQ(report.warnings_truncated, 5u);
}

} // namespace
} // namespace lk::testing
