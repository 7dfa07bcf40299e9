/*
 * Exercises the commands for the tree of collections, folders and requests, and for environments,
 * on a workspace database. Most tests build a small tree with the create helpers or with SQL, run
 * one command, then read the rows back to check the answer against what was stored. Order is kept
 * in a sort number for each parent, and much of the suite checks how creating, moving and
 * duplicating set those numbers. Refused commands must leave the rows as they were. Damaged rows,
 * which no command would write, are put in with SQL.
 */
#include <gtest/gtest.h>

#include "i18n/language.h"
#include "workspace_fixture.h"

namespace lk {
namespace {

// Gives the keys in the order the object holds them, so the comparisons below fix the order of the
// fields as well as their names.
std::vector<std::string> keys_of(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

class Tree : public testing::WorkspaceFixture {
protected:
    // Null data asks for the default document. The answer is the whole row, of which only the id
    // is kept.
    std::string create_collection(const std::string& name)
    {
        return ok("create_collection", {{"name", name}, {"data", nullptr}})["id"];
    }
    // A null parent puts the folder at the top level of the collection.
    std::string create_folder(const std::string& collection, Json parent, const std::string& name)
    {
        return ok("create_folder", {{"collectionId", collection}, {"parentId", parent}, {"name", name}})["id"];
    }
    std::string create_request(const std::string& collection, Json parent, const std::string& name,
        Json data = {{"method", "GET"}, {"url", "/x"}})
    {
        return ok("create_request",
            {{"collectionId", collection}, {"parentId", parent}, {"name", name}, {"data", data}})["id"];
    }
    // Describes the children of one parent as "name=sort" pairs in order, such as "d=0 a=1". An
    // empty parent means the top level, which needs IS NULL because = NULL matches no row in SQL.
    // The inner query sorts first, so the pairs are joined in that order.
    std::string sorts_under(const std::string& collection, const std::string& parent)
    {
        return scalar_text("SELECT group_concat(name || '=' || sort, ' ') FROM (SELECT name, sort FROM items WHERE "
                           "collection_id = '" +
            collection + "' AND parent_id " + (parent.empty() ? "IS NULL" : "= '" + parent + "'") +
            " ORDER BY sort, created_at)");
    }
};

TEST_F(Tree, EmptyWorkspaceHasTheGlobalEnvironmentFirst)
{
    ok("create_environment", {{"name", "Dev"}});
    // Leaves only the environment marked global, which no step of this test created.
    exec("DELETE FROM environments WHERE is_global = 0");
    auto workspace = ok("load_workspace");
    EXPECT_EQ(keys_of(workspace), (std::vector<std::string> {"collections", "items", "environments"}));
    EXPECT_EQ(workspace["collections"], Json::array());
    EXPECT_EQ(workspace["items"], Json::array());
    ASSERT_EQ(workspace["environments"].size(), 1u);
    EXPECT_EQ(workspace["environments"][0]["isGlobal"], true);
    EXPECT_EQ(workspace["environments"][0]["name"], "Globals");
}

TEST_F(Tree, CreatesPlaceAfterSiblingsAndAnswerRows)
{
    auto collection = ok("create_collection", {{"name", "Shop"}, {"data", nullptr}});
    EXPECT_EQ(keys_of(collection), (std::vector<std::string> {"id", "name", "sort", "data"}));
    EXPECT_EQ(collection["sort"], 0);
    EXPECT_EQ(collection["data"]["description"], "");
    EXPECT_EQ(collection["data"]["auth"]["type"], "none");
    EXPECT_EQ(collection["data"]["variables"], Json::array());
    // With one collection at 7 the next gets 8, so the place comes from the largest sort and not
    // from the number of rows, which would give 1.
    exec("UPDATE collections SET sort = 7");
    EXPECT_EQ(ok("create_collection", {{"name", "Next"}})["sort"], 8);

    std::string c = collection["id"];
    auto folder = ok("create_folder", {{"collectionId", c}, {"name", "Users"}});
    EXPECT_EQ(keys_of(folder),
        (std::vector<std::string> {
            "id", "collectionId", "parentId", "kind", "name", "sort", "method", "url", "auth", "scripts"}));
    EXPECT_TRUE(folder["method"].is_null());
    EXPECT_TRUE(folder["url"].is_null());
    EXPECT_TRUE(folder["parentId"].is_null());
    // A new folder takes its auth from above, while a new collection, having nothing above it,
    // starts with "none".
    EXPECT_EQ(folder["auth"]["type"], "inherit");
    EXPECT_EQ(folder["sort"], 0);
    std::string f = folder["id"];
    // The method and url are given inside the data, but they are also answered in the row and kept
    // in columns of their own, as the query below reads them.
    auto first_child = ok("create_request",
        {{"collectionId", c}, {"parentId", f}, {"name", "List"}, {"data", {{"method", "POST"}, {"url", "/orders"}}}});
    EXPECT_EQ(first_child["sort"], 0);
    EXPECT_EQ(first_child["method"], "POST");
    EXPECT_EQ(first_child["url"], "/orders");
    EXPECT_TRUE(first_child["auth"].is_null());
    EXPECT_EQ(scalar_text("SELECT method || ' ' || url FROM items WHERE name = 'List'"), "POST /orders");
    // Folders and requests under one parent share a single numbering: List has 0, so Sub gets 1.
    EXPECT_EQ(ok("create_folder", {{"collectionId", c}, {"parentId", f}, {"name", "Sub"}})["sort"], 1);
    // The top level counts only the top-level items.
    EXPECT_EQ(ok("create_request", {{"collectionId", c}, {"name", ""}, {"data", Json::object()}})["sort"], 1);
}

TEST_F(Tree, CreateRefusesParentsOutsideTheCollectionsFolders)
{
    std::string a = create_collection("A");
    std::string b = create_collection("B");
    std::string folder_b = create_folder(b, nullptr, "F");
    std::string request_a = create_request(a, nullptr, "R");
    struct Case {
        const char* command;
        Json args;
        const char* failure;
    };
    // A parent must be a folder and lie in the same collection, so a folder of B and a request of
    // A are both refused. A parent or collection that does not exist gets a different message,
    // from the database's foreign key.
    const Case cases[] = {
        {"create_folder", {{"collectionId", a}, {"parentId", folder_b}, {"name", "x"}},
            "The parent must be a folder of the same collection"},
        {"create_request", {{"collectionId", a}, {"parentId", folder_b}, {"name", "x"}, {"data", Json::object()}},
            "The parent must be a folder of the same collection"},
        {"create_folder", {{"collectionId", a}, {"parentId", request_a}, {"name", "x"}},
            "The parent must be a folder of the same collection"},
        {"create_request", {{"collectionId", a}, {"parentId", request_a}, {"name", "x"}, {"data", Json::object()}},
            "The parent must be a folder of the same collection"},
        {"create_folder", {{"collectionId", a}, {"parentId", "nothing"}, {"name", "x"}},
            "Database error: FOREIGN KEY constraint failed"},
        {"create_folder", {{"collectionId", "nothing"}, {"name", "x"}},
            "Database error: FOREIGN KEY constraint failed"},
        {"create_request", {{"collectionId", a}, {"name", "x"}},
            "invalid args `data` for command `create_request`: command create_request missing required key data"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fails(c.command, c.args), c.failure) << c.args.dump();
    // Only the folder and the request made during the setup are there, so no refused create left a
    // row behind.
    EXPECT_EQ(count("items"), 2);
}

TEST_F(Tree, SavesWriteDocumentsAndKeepPlace)
{
    std::string c = create_collection("C");
    std::string f = create_folder(c, nullptr, "F");
    std::string r = create_request(c, f, "R");
    // The save sends no parent, and the request must stay in its folder.
    auto saved = ok("save_request",
        {{"id", r}, {"name", "Renamed"},
            {"data", {{"method", "PUT"}, {"url", "/u/{{id}}"}, {"auth", {{"type", "bearer"}}}}}});
    EXPECT_EQ(saved["name"], "Renamed");
    EXPECT_EQ(saved["method"], "PUT");
    EXPECT_EQ(saved["parentId"], f);
    // The request does have an auth of its own, but tree rows carry auth only for folders.
    EXPECT_TRUE(saved["auth"].is_null());
    // The save replaces the whole document. Parts that are not sent, here the auth, come back with
    // their defaults.
    auto folder = ok("save_folder",
        {{"id", f}, {"name", "G"}, {"data", {{"description", "d"}, {"scripts", {{"prerequest", "x"}, {"test", ""}}}}}});
    EXPECT_EQ(folder["scripts"]["prerequest"], "x");
    EXPECT_EQ(folder["auth"]["type"], "inherit");
    EXPECT_EQ(folder["sort"], 0);
    auto collection = ok(
        "save_collection", {{"id", c}, {"name", "C2"}, {"data", {{"variables", Json::array({{{"key", "base"}}})}}}});
    EXPECT_EQ(collection["data"]["variables"][0]["key"], "base");
    EXPECT_EQ(collection["data"]["auth"]["type"], "none");
    // A collection's variables may come as arrays of their fields, as an environment's do.
    auto positional = ok("save_collection",
        {{"id", c}, {"name", "C2"}, {"data", {{"variables", Json::array({Json::array({"base", "v", false})})}}}});
    EXPECT_EQ(positional["data"]["variables"][0]["value"], "v");
    EXPECT_EQ(positional["data"]["variables"][0]["enabled"], false);
    EXPECT_EQ(positional["data"]["variables"][0]["secret"], false);
    // Too many fields is an error. The surplus is not dropped silently.
    EXPECT_EQ(fails("save_collection",
                  {{"id", c}, {"name", "C2"},
                      {"data", {{"variables", Json::array({Json::array({"k", "v", true, false, "", 1})})}}}}),
        "invalid args `data` for command `save_collection`: invalid length 6, expected fewer elements in array");

    // The id must belong to an item of the right kind: a folder's id is not found as a request,
    // nor a request's as a folder.
    const struct {
        const char* command;
        std::string id;
        const char* failure;
    } missing[] = {
        {"save_request", f, "Not found: request "},
        {"save_folder", r, "Not found: folder "},
        {"save_collection", "nope", "Not found: collection "},
    };
    for (const auto& m : missing)
        EXPECT_EQ(fails(m.command, {{"id", m.id}, {"name", "n"}, {"data", Json::object()}}), m.failure + m.id);
    // The refused save_request on the folder's id would have renamed it to "n".
    EXPECT_EQ(scalar_text("SELECT name FROM items WHERE id = '" + f + "'"), "G");
}

TEST_F(Tree, UnreadableStoredDocumentsReadAsDefaultsAndAreNotOverwritten)
{
    add_collection("c");
    exec("UPDATE collections SET data = 'broken'");
    // This auth has the wrong type, so the document does not read and the defaults stand in,
    // giving "inherit". The next item reads well but has no auth, and is answered with null. The
    // two cases must not be confused.
    add_item("f", "c", "", "folder", 0, "{\"auth\":\"x\"}");
    add_item("g", "c", "", "folder", 1, "{\"description\":\"no auth\"}");
    add_item("r", "c", "f", "request", 0, "not json");
    // A readable request with an auth of its own, which still lists with null because the row
    // leaves a request's auth out.
    add_item("q", "c", "f", "request", 1, "{\"auth\":{\"type\":\"bearer\"}}");

    auto workspace = ok("load_workspace");
    EXPECT_EQ(workspace["collections"][0]["data"]["auth"]["type"], "none");
    std::map<std::string, Json> items;
    for (const auto& item : workspace["items"])
        items[item["id"]] = item;
    EXPECT_EQ(items["f"]["auth"]["type"], "inherit");
    EXPECT_TRUE(items["g"]["auth"].is_null());
    EXPECT_TRUE(items["q"]["auth"].is_null());
    EXPECT_TRUE(items["r"]["scripts"].is_null());

    // The stored text does not parse, so the answer holds a default document, with GET as its
    // method.
    auto request = ok("get_request", {{"id", "r"}});
    EXPECT_EQ(keys_of(request), (std::vector<std::string> {"id", "collectionId", "parentId", "name", "data"}));
    EXPECT_EQ(request["data"]["method"], "GET");
    // With a null collection nothing is filtered out. The unreadable request is counted with the
    // others.
    auto records = ok("records", {{"collectionId", nullptr}});
    EXPECT_EQ(records["requests"].size(), 2u);
    EXPECT_EQ(records["folders"].size(), 2u);

    // A save of the stand-in refuses to replace the text that did not read.
    auto failure = fails("save_request", {{"id", "r"}, {"name", "r"}, {"data", Json::object()}});
    EXPECT_NE(failure.find("cannot be read"), std::string::npos) << failure;
    // The batch save must refuse in the same way as the single one, or it would be a way around
    // that rule.
    failure = fails(
        "save_changes", {{"changes", {{"requests", Json::array({{{"id", "r"}, {"data", Json::object()}}})}}}});
    EXPECT_NE(failure.find("cannot be read"), std::string::npos) << failure;
    EXPECT_EQ(scalar_text("SELECT data FROM items WHERE id = 'r'"), "not json");
    EXPECT_EQ(scalar_text("SELECT data FROM collections"), "broken");
}

TEST_F(Tree, ReadsCountExamplesAndRefuseTheWrongKind)
{
    add_collection("c");
    add_item("f", "c", "", "folder");
    add_item("r", "c", "f", "request", 0, "{\"method\":\"POST\"}");
    // Two responses inside the imported text, to be added to the three example rows inserted next.
    exec("UPDATE items SET postman_raw = '{\"response\":[{},{}]}' WHERE id = 'r'");
    for (int i = 0; i < 3; ++i)
        exec("INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('e" + std::to_string(i) + "', 'r', " +
            std::to_string(i) + ", '{}', 1)");
    // The count is 3 rows plus 2 imported responses.
    EXPECT_EQ(ok("get_request", {{"id", "r"}})["data"]["examples"], 5);
    exec("UPDATE items SET postman_raw = '{nope' WHERE id = 'r'");
    // Imported text that does not parse adds nothing to the count and does not make the request
    // fail.
    EXPECT_EQ(ok("get_request", {{"id", "r"}})["data"]["examples"], 3);
    EXPECT_EQ(ok("records", {{"collectionId", "c"}})["requests"][0]["data"]["examples"], 3);
    EXPECT_EQ(ok("get_folder", {{"id", "f"}})["data"]["auth"]["type"], "inherit");

    // The id exists but has the other kind, and is reported in the same way as an id that is
    // unknown.
    EXPECT_EQ(fails("get_folder", {{"id", "r"}}), "Not found: folder r");
    EXPECT_EQ(fails("get_request", {{"id", "f"}}), "Not found: request f");
    EXPECT_EQ(fails("get_request", {{"id", "zz"}}), "Not found: request zz");
    // An unknown collection gives empty lists here, where variable_usage reports it as not found.
    auto none = ok("records", {{"collectionId", "nothing"}});
    EXPECT_EQ(write_json(none), R"({"requests":[],"folders":[]})");
}

TEST_F(Tree, ItemsOfCollectionsInterleaveBySort)
{
    add_collection("a", 1);
    add_collection("b", 1);
    // Both collections have sort 1, so the creation time decides, and the later one for a puts it
    // after b.
    exec("UPDATE collections SET created_at = 2 WHERE id = 'a'");
    add_item("a1", "a", "", "request", 1);
    add_item("b0", "b", "", "request", 0);
    add_item("b2", "b", "", "request", 2);
    auto workspace = ok("load_workspace");
    EXPECT_EQ(workspace["collections"][0]["id"], "b");
    std::string order;
    for (const auto& item : workspace["items"])
        order += item["id"].get<std::string>() + " ";
    // Items go by their own sort across all collections. They are not grouped by collection, so a
    // reader of the answer must look at each item's collectionId.
    EXPECT_EQ(order, "b0 a1 b2 ");
}

TEST_F(Tree, MoveRenumbersTheTargetsChildren)
{
    std::string c = create_collection("C");
    // Created in turn, so they start as a=0, b=1, c=2 and d=3.
    for (const char* name : {"a", "b", "c", "d"})
        create_request(c, nullptr, name);
    std::string d = scalar_text("SELECT id FROM items WHERE name = 'd'");
    // Taking the first place moves every other child up by one. The answer is the list of items,
    // not only the moved one.
    auto items = ok("move_item", {{"id", d}, {"collectionId", c}, {"parentId", nullptr}, {"index", 0}});
    EXPECT_TRUE(items.is_array());
    EXPECT_EQ(items.size(), 4u);
    EXPECT_EQ(sorts_under(c, ""), "d=0 a=1 b=2 c=3");
    std::string a = scalar_text("SELECT id FROM items WHERE name = 'a'");
    // An index beyond the end means the last place. The parentId is left out, which again stands
    // for the top level.
    ok("move_item", {{"id", a}, {"collectionId", c}, {"index", 100}});
    EXPECT_EQ(sorts_under(c, ""), "d=0 b=1 c=2 a=3");
    EXPECT_EQ(fails("move_item", {{"id", a}, {"collectionId", c}, {"index", -1}}),
        "invalid args `index` for command `move_item`: invalid value: integer `-1`, expected u64");
    EXPECT_EQ(fails("move_item", {{"id", a}, {"collectionId", c}, {"index", 1.5}}),
        "invalid args `index` for command `move_item`: invalid type: floating point `1.5`, expected u64");
}

TEST_F(Tree, MoveAcrossCollectionsCarriesSubtreeSchedulesAndLoadRuns)
{
    std::string a = create_collection("A");
    std::string b = create_collection("B");
    std::string top = create_folder(a, nullptr, "Top");
    std::string mid = create_folder(a, top, "Mid");
    std::string leaf = create_request(a, mid, "Leaf");
    std::string stays = create_request(a, nullptr, "Stays");
    // The schedule points to Mid, which is not the moved folder but one below it, so it follows
    // only if the whole subtree is considered. The load run points to the moved folder itself.
    exec("INSERT INTO schedules VALUES ('s', '" + a + "', '" + mid + "', '{}', 1)");
    exec("INSERT INTO load_runs (id, collection_id, folder_id, started_at, finished_at, meta, result, points, seconds) "
         "VALUES ('l', '" +
        a + "', '" + top + "', 1, 2, '{}', '{}', x'', x'')");
    ok("move_item", {{"id", top}, {"collectionId", b}, {"parentId", nullptr}, {"index", 0}});
    // Top, Mid and Leaf. Each row stores its collection, so the move has to change all three.
    EXPECT_EQ(count("items WHERE collection_id = '" + b + "'"), 3);
    EXPECT_EQ(scalar_text("SELECT collection_id FROM items WHERE id = '" + leaf + "'"), b);
    EXPECT_EQ(scalar_text("SELECT collection_id FROM items WHERE id = '" + stays + "'"), a);
    // The helper scalar_text shows an SQL NULL as "<null>".
    EXPECT_EQ(scalar_text("SELECT parent_id FROM items WHERE id = '" + top + "'"), "<null>");
    EXPECT_EQ(scalar_text("SELECT collection_id FROM schedules"), b);
    EXPECT_EQ(scalar_text("SELECT collection_id FROM load_runs"), b);
}

TEST_F(Tree, MoveRefusalsLeaveEveryRow)
{
    std::string a = create_collection("A");
    std::string b = create_collection("B");
    std::string top = create_folder(a, nullptr, "Top");
    std::string child = create_folder(a, top, "Child");
    std::string grandchild = create_folder(a, child, "Grandchild");
    std::string request = create_request(a, nullptr, "R");
    std::string other = create_folder(b, nullptr, "Other");
    struct Case {
        std::string id;
        std::string collection;
        Json parent;
        std::string failure;
    };
    // Moving the request into itself gets the message about itself and not the one about folders,
    // so that check comes first. The last case needs a walk up the parents: Grandchild lies in
    // Child, which lies in Top.
    const Case cases[] = {
        {"ghost", a, nullptr, "Not found: item ghost"},
        {top, "ghost", nullptr, "Not found: collection ghost"},
        {top, a, top, "A folder cannot be moved into itself"},
        {request, a, request, "A folder cannot be moved into itself"},
        {top, a, "ghost", "Not found: item ghost"},
        {top, a, request, "Items can only be moved into folders"},
        {top, a, other, "Target folder belongs to another collection"},
        {top, a, grandchild, "A folder cannot be moved into its own subfolder"},
    };
    // Compares the whole workspace as text, so any change to a name, place or parent by a refused
    // move would show.
    std::string before = write_json(ok("load_workspace"));
    for (const auto& c : cases)
        EXPECT_EQ(
            fails("move_item", {{"id", c.id}, {"collectionId", c.collection}, {"parentId", c.parent}, {"index", 0}}),
            c.failure);
    EXPECT_EQ(write_json(ok("load_workspace")), before);
}

TEST_F(Tree, MoveStopsOnAParentCycleInStoredData)
{
    add_collection("c");
    add_item("x", "c", "", "folder");
    add_item("y", "c", "x", "folder");
    add_item("mover", "c", "", "request");
    // Damaged data: x and y are each other's parent.
    exec("UPDATE items SET parent_id = 'y' WHERE id = 'x'");
    // Going up from y leads to x and then to y again. The walk has to notice this and give up, or
    // it would never end.
    auto outcome = app.call("move_item", {{"id", "mover"}, {"collectionId", "c"}, {"parentId", "y"}, {"index", 0}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure_text(), "The folder tree contains a cycle");
    EXPECT_EQ(scalar_text("SELECT parent_id FROM items WHERE id = 'mover'"), "<null>");
}

TEST_F(Tree, DuplicateCopiesSubtreeAndExamplesRightAfterTheSource)
{
    std::string c = create_collection("C");
    // The six requests take the sorts 0 to 5.
    for (int i = 0; i < 6; ++i)
        create_request(c, nullptr, "r" + std::to_string(i));
    std::string r3 = scalar_text("SELECT id FROM items WHERE name = 'r3'");
    exec("INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('e1', '" + r3 +
        "', 0, '{\"name\":\"one\"}', 1), "
        "('e2', '" +
        r3 + "', 1, '{\"name\":\"two\"}', 2)");
    auto answer = ok("duplicate_item", {{"id", r3}});
    EXPECT_EQ(keys_of(answer), (std::vector<std::string> {"id", "items"}));
    EXPECT_EQ(answer["items"].size(), 7u);
    // The copy takes place 4, right after its source at 3, and r4 and r5 each move up by one.
    EXPECT_EQ(sorts_under(c, ""), "r0=0 r1=1 r2=2 r3=3 r3 Copy=4 r4=5 r5=6");
    std::string copy = answer["id"];
    EXPECT_EQ(scalar_text("SELECT group_concat(data, ' ') FROM (SELECT data FROM examples WHERE item_id = '" + copy +
                  "' ORDER BY sort)"),
        R"({"name":"one"} {"name":"two"})");
    // The copied examples get ids of their own, so the originals stay with their request.
    EXPECT_EQ(count("examples WHERE item_id = '" + copy + "' AND id IN ('e1', 'e2')"), 0);

    std::string users = create_folder(c, nullptr, "Users");
    create_request(c, users, "Inner");
    // The language set in the app's state decides the wording added to the copy's name. Only the
    // copied item itself is renamed, and Inner keeps its name.
    app.app().states().find<Language>()->set(Lang::Ru);
    auto russian = ok("duplicate_item", {{"id", users}});
    std::string copy_id = russian["id"];
    EXPECT_EQ(scalar_text("SELECT name FROM items WHERE id = '" + copy_id + "'"), "Users (копия)");
    EXPECT_EQ(scalar_text("SELECT name FROM items WHERE parent_id = '" + copy_id + "'"), "Inner");
    EXPECT_EQ(fails("duplicate_item", {{"id", "ghost"}}), "Not found: item ghost");
}

TEST_F(Tree, DuplicateAtTheLargestSortStaysRightAfterTheSource)
{
    std::string c = create_collection("C");
    std::string first = create_request(c, nullptr, "first");
    std::string last = create_request(c, nullptr, "last");
    // The two largest values a signed 64-bit integer can hold. One more than the sort of "last"
    // would overflow, so a copy cannot simply take the next number.
    exec("UPDATE items SET sort = 9223372036854775806 WHERE id = '" + first + "'");
    exec("UPDATE items SET sort = 9223372036854775807 WHERE id = '" + last + "'");
    ok("duplicate_item", {{"id", last}});
    // The siblings were numbered again from 0, which makes room and keeps their order.
    EXPECT_EQ(sorts_under(c, ""), "first=0 last=1 last Copy=2");
    ok("duplicate_item", {{"id", first}});
    EXPECT_EQ(sorts_under(c, ""), "first=0 first Copy=1 last=2 last Copy=3");
}

TEST_F(Tree, RenameReorderAndDelete)
{
    std::string a = create_collection("A");
    std::string b = create_collection("B");
    std::string c = create_collection("C");
    // The kind decides where the id is looked up. A collection's id given as a folder matches
    // nothing, which is no error and changes no name.
    EXPECT_TRUE(ok("rename_node", {{"kind", "folder"}, {"id", a}, {"name", "x"}}).is_null());
    EXPECT_EQ(scalar_text("SELECT name FROM collections WHERE id = '" + a + "'"), "A");
    ok("rename_node", {{"kind", "collection"}, {"id", a}, {"name", "Z"}});
    EXPECT_EQ(scalar_text("SELECT name FROM collections WHERE id = '" + a + "'"), "Z");

    EXPECT_TRUE(ok("reorder_collections", {{"ids", {c, a, "ghost"}}}).is_null());
    // By name the rows are B, C and Z. C was listed first and got 0, Z second and got 1, while B
    // was not listed and keeps its 1. Sorts can therefore be equal afterwards. The unknown id is
    // passed over.
    EXPECT_EQ(scalar_text("SELECT group_concat(sort, ' ') FROM (SELECT sort FROM collections ORDER BY name)"), "1 0 1");

    std::string top = create_folder(b, nullptr, "Top");
    std::string sub = create_folder(b, top, "Sub");
    std::string request = create_request(b, sub, "R");
    exec("INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('e', '" + request + "', 0, '{}', 1)");
    exec("INSERT INTO history (created_at, item_id, method, url, request) VALUES (1, '" + request +
        "', 'GET', 'u', '{}')");
    // Deleting Top takes Sub, the request in it and that request's example. The history entry
    // survives although it names the deleted request.
    EXPECT_TRUE(ok("delete_node", {{"kind", "folder"}, {"id", top}}).is_null());
    EXPECT_EQ(count("items"), 0);
    EXPECT_EQ(count("examples"), 0);
    EXPECT_EQ(count("history"), 1);
    EXPECT_TRUE(ok("delete_node", {{"kind", "request"}, {"id", "ghost"}}).is_null());

    create_request(c, nullptr, "R");
    exec("INSERT INTO schedules VALUES ('s', '" + c + "', NULL, '{}', 1)");
    exec("INSERT INTO runs VALUES ('r', 's', 1, '{}', '[]')");
    // The run belongs to a schedule and the schedule to the collection, so the deletion has to
    // reach through both.
    ok("delete_node", {{"kind", "collection"}, {"id", c}});
    EXPECT_EQ(count("collections"), 2);
    EXPECT_EQ(count("items"), 0);
    EXPECT_EQ(count("runs"), 0);
}

TEST_F(Tree, SaveChangesIsAllOrNothing)
{
    std::string c = create_collection("C");
    std::string f = create_folder(c, nullptr, "F");
    std::string r1 = create_request(c, f, "R1");
    std::string r2 = create_request(c, f, "R2");
    std::string env = ok("create_environment", {{"name", "E"}})["id"];
    // Every list in the changes may be left out.
    EXPECT_TRUE(ok("save_changes", {{"changes", Json::object()}}).is_null());

    // Both requests are valid, but the folder list names a request. The failure comes after valid
    // changes, so it shows whether those are undone.
    EXPECT_EQ(fails("save_changes",
                  {{"changes",
                      {
                          {"requests",
                              Json::array({{{"id", r1}, {"data", {{"method", "PUT"}}}},
                                  {{"id", r2}, {"data", {{"url", "/b"}}}}})},
                          {"folders", Json::array({{{"id", r1}, {"data", Json::object()}}})},
                      }}}),
        "Not found: folder " + r1);
    // Still the method from before the batch, not PUT.
    EXPECT_EQ(scalar_text("SELECT method FROM items WHERE id = '" + r1 + "'"), "GET");

    // One change of each sort, without names, plus a key that is not known and is ignored.
    EXPECT_TRUE(ok("save_changes",
        {{"changes",
            {
                {"requests", Json::array({{{"id", r1}, {"data", {{"method", "PUT"}}}}})},
                {"folders", Json::array({{{"id", f}, {"data", {{"description", "d"}}}}})},
                {"collections", Json::array({{{"id", c}, {"data", {{"description", "cd"}}}}})},
                {"environments", Json::array({{{"id", env}, {"data", Json::array()}}})},
                {"other", 5},
            }}}).is_null());
    // The name was not sent and is kept, while the method changed.
    EXPECT_EQ(scalar_text("SELECT method || ' ' || name FROM items WHERE id = '" + r1 + "'"), "PUT R1");
    EXPECT_EQ(scalar_text("SELECT variables FROM environments WHERE id = '" + env + "'"), "[]");
    // A single distinct time over the two items, the collection and the environment means the
    // batch takes the time once and gives it to all its rows.
    EXPECT_EQ(scalar_text("SELECT count(DISTINCT updated_at) FROM (SELECT updated_at FROM items WHERE id IN ('" + r1 +
                  "', '" + f +
                  "') UNION ALL SELECT updated_at FROM collections UNION ALL "
                  "SELECT updated_at FROM environments WHERE id = '" +
                  env + "')"),
        "1");
    EXPECT_EQ(fails("save_changes", {{"changes", {{"requests", Json::array({{{"id", r1}}})}}}}),
        "invalid args `changes` for command `save_changes`: missing field `data`");
    EXPECT_EQ(fails("save_changes",
                  {{"changes", {{"environments", Json::array({{{"id", "nope"}, {"data", Json::array()}}})}}}}),
        "Not found: environment nope");
}

TEST_F(Tree, Environments)
{
    // Null variables give an empty list, stored as "[]" and not as NULL.
    auto first = ok("create_environment", {{"name", "Dev"}, {"variables", nullptr}});
    EXPECT_EQ(keys_of(first), (std::vector<std::string> {"id", "name", "isGlobal", "sort", "variables"}));
    EXPECT_EQ(first["sort"], 0);
    EXPECT_EQ(first["variables"], Json::array());
    std::string dev = first["id"];
    EXPECT_EQ(scalar_text("SELECT variables FROM environments WHERE id = '" + dev + "'"), "[]");
    // Fields that are not sent get defaults: an empty value, enabled, and not secret.
    auto second = ok("create_environment", {{"name", "Stage"}, {"variables", Json::array({{{"key", "k"}}})}});
    EXPECT_EQ(second["sort"], 1);
    ASSERT_EQ(second["variables"].size(), 1u);
    EXPECT_EQ(second["variables"][0]["key"], "k");
    EXPECT_EQ(second["variables"][0]["value"], "");
    EXPECT_EQ(second["variables"][0]["enabled"], true);
    EXPECT_EQ(second["variables"][0]["secret"], false);
    ok("delete_environment", {{"id", second["id"]}});
    // The order is key, value, enabled, secret. The second entry gives only a key, and its other
    // fields take the same defaults as before.
    auto positional = ok("create_environment",
        {{"name", "P"}, {"variables", Json::array({Json::array({"k", "v", false, true}), Json::array({"only"})})}});
    EXPECT_EQ(positional["variables"][0]["value"], "v");
    EXPECT_EQ(positional["variables"][0]["enabled"], false);
    EXPECT_EQ(positional["variables"][0]["secret"], true);
    EXPECT_EQ(positional["variables"][1]["enabled"], true);
    ok("delete_environment", {{"id", positional["id"]}});
    EXPECT_EQ(fails("create_environment",
                  {{"name", "P"}, {"variables", Json::array({Json::array({"k", "v", true, false, "", 1})})}}),
        "invalid args `variables` for command `create_environment`: invalid length 6, expected fewer elements in "
        "array");
    EXPECT_EQ(
        fails("create_environment", {{"name", "P"}, {"variables", Json::array({{{"key", "k"}, {"enabled", "yes"}}})}}),
        "invalid args `variables` for command `create_environment`: invalid type: string \"yes\", expected a boolean");
    // Stage and P are deleted and the refused creates left no row, so Dev with 0 is the only
    // sibling and the next place is 1.
    EXPECT_EQ(ok("create_environment", {{"name", "Again"}})["sort"], 1);

    std::string global = scalar_text("SELECT id FROM environments WHERE is_global = 1");
    // The global environment cannot be deleted, yet the answer is null just as for an unknown id.
    // A caller cannot tell from the answer whether anything was removed.
    EXPECT_TRUE(ok("delete_environment", {{"id", global}}).is_null());
    EXPECT_TRUE(ok("delete_environment", {{"id", "ghost"}}).is_null());
    EXPECT_EQ(count("environments WHERE is_global = 1"), 1);
    auto renamed = ok("save_environment", {{"id", global}, {"name", "Mine"}, {"variables", Json::array()}});
    EXPECT_EQ(renamed["name"], "Mine");
    EXPECT_EQ(renamed["isGlobal"], true);
    // A sort of -1 keeps the global environment ahead of the others, whose numbers start at 0.
    EXPECT_EQ(renamed["sort"], -1);

    EXPECT_EQ(fails("save_environment", {{"id", "x1"}, {"name", "n"}, {"variables", Json::array()}}),
        "Not found: environment x1");
    // Creating accepts null variables, but saving demands a list.
    EXPECT_EQ(fails("save_environment", {{"id", dev}, {"name", "n"}, {"variables", nullptr}}),
        "invalid args `variables` for command `save_environment`: invalid type: null, expected a sequence");
    // This is valid JSON of the wrong shape. It is read as an empty list and does not stop the
    // workspace from loading.
    exec("UPDATE environments SET variables = '{\"not\":\"a list\"}' WHERE id = '" + dev + "'");
    const auto workspace = ok("load_workspace");
    for (const auto& environment : workspace["environments"])
        if (environment["id"] == dev) {
            EXPECT_EQ(environment["variables"], Json::array());
        }
}

TEST_F(Tree, VariableUsageScansTheSentTexts)
{
    add_collection("c");
    // The token and the value of the enabled variable count. The variable's key and the value of
    // the disabled one do not.
    exec("UPDATE collections SET data = '{\"auth\":{\"type\":\"bearer\",\"bearerToken\":\"{{token}}\"},"
         "\"variables\":[{\"key\":\"{{k}}\",\"value\":\"{{shared}}\"},{\"key\":\"off\",\"value\":\"{{off}}\","
         "\"enabled\":false}]}'");
    // Both auth fields count, the description does not.
    add_item("f", "c", "", "folder", 0,
        R"({"auth":{"type":"basic","basicUsername":"{{user}}","basicPassword":"{{token}}"},"description":"{{desc}}"})");
    // Counted are base twice, the key of the enabled header, the path variable even though it is
    // disabled, and the key of the file field. Not counted are the method, the disabled header,
    // the file field's value, the raw text that this body mode does not send, and the scripts.
    add_item("r1", "c", "f", "request", 0,
        R"({"method":"{{m}}","url":"{{base}}/{{base}}","headers":[{"key":"H","value":"{{h}}","enabled":false},{"key":"{{hk}}","value":"v"}],)"
        R"("pathVariables":[{"key":"p","value":"{{p}}","enabled":false}],)"
        R"("body":{"mode":"formdata","formdata":[{"key":"{{fk}}","value":"{{f}}","kind":"file"}],"raw":"{{unsent}}"},)"
        R"("scripts":{"prerequest":"{{script}}","test":""}})");
    // In graphql mode both the query and the variables text count.
    add_item("r2", "c", "", "request", 1,
        R"({"url":"{{base}}?q={{shared}}","body":{"mode":"graphql","graphqlQuery":"{{gq}}","graphqlVariables":"{{gv}}"}})");
    // A request that cannot be read adds nothing, and the scan goes on.
    add_item("r3", "c", "", "request", 2, "not json");
    auto usage = ok("variable_usage", {{"collectionId", "c"}});
    std::string listed;
    for (const auto& use : usage)
        listed += use["name"].get<std::string>() + ":" + std::to_string(use["count"].get<int>()) + "/" +
            std::to_string(use["items"].get<int>()) + " ";
    // Each entry reads name:count/items. The name base occurs twice in r1 and once in r2, so 3
    // uses in 2 places. The token is in the collection and in the folder, so those count as places
    // too. The highest count comes first, and equal counts go by name.
    EXPECT_EQ(listed, "base:3/2 shared:2/2 token:2/2 fk:1/1 gq:1/1 gv:1/1 hk:1/1 p:1/1 user:1/1 ");
    EXPECT_EQ(keys_of(usage[0]), (std::vector<std::string> {"name", "count", "items"}));

    add_collection("empty");
    // A collection that uses no variables gives an empty list, while one that does not exist is an
    // error.
    EXPECT_EQ(ok("variable_usage", {{"collectionId", "empty"}}), Json::array());
    EXPECT_EQ(fails("variable_usage", {{"collectionId", "ghost"}}), "Not found: collection ghost");
}

} // namespace
} // namespace lk
