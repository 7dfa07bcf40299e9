/*
 * Items and collections are written and read back through the store functions, and plain SQL
 * checks what lies in the columns. An item has its kind, name, method and url in columns next to a
 * JSON document, so the tests look at both. Errors are checked for missing ids, the wrong kind and
 * documents that cannot be read. Each test starts with the empty collections c and other and adds
 * its own items.
 */
#include "db/item_store.h"

#include "documents/stored_document.h"
#include "store_fixture.h"

namespace lk::db {
namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

class ItemStore : public testing::StoreFixture {
protected:
    void SetUp() override
    {
        add_collection("c");
        add_collection("other");
    }

    // Puts method and url both in the columns and in the document, from one source. No sort is
    // set, which leaves it to insert_item to put the item last among its siblings.
    NewItem request_in(std::optional<std::string> parent, std::string name)
    {
        documents::RequestData data = documents::default_request_data();
        data.url = "x.io/" + name;
        return NewItem {.collection_id = "c",
            .parent_id = std::move(parent),
            .kind = "request",
            .name = name,
            .method = data.method,
            .url = data.url,
            .data = documents::write_request_data(data)};
    }
};

TEST_F(ItemStore, SortValuesAndSiblingOrder)
{
    EXPECT_EQ(next_item_sort(connection(), "c", std::nullopt).value(), 0);
    add_item("f", "c", std::nullopt, "folder", 0);
    for (auto [id, sort] : {std::pair {"a", 0}, {"b", 1}, {"z", 7}})
        add_item(id, "c", std::string("f"), "request", sort);
    // The next value is the highest sort plus one, 7 + 1 = 8, not the number of children, which is
    // 3.
    EXPECT_EQ(next_item_sort(connection(), "c", std::string("f")).value(), 8);
    auto id = insert_item(connection(), request_in(std::string("f"), "new")).release_value();
    // A version 4 UUID in text form has 36 characters, and the version digit stands at index 14,
    // after groups of 8 and 4 and two dashes.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_EQ(rows("SELECT sort, created_at = updated_at, method, url FROM items WHERE id = '" + id + "'"),
        (Rows {{"8", "1", "GET", "x.io/new"}}));

    auto given = request_in(std::nullopt, "given");
    given.sort = 3;
    auto given_id = insert_item(connection(), given).release_value();
    // Three items share sort 3. Creation times of 0 and a very large number stand on either side
    // of the time given to the inserted item, so the expected order shows that time settles a tie.
    add_item("tie-late", "c", std::nullopt, "request", 3, 99999999999999);
    add_item("tie-early", "c", std::nullopt, "request", 3, 0);
    add_item("elsewhere", "other", std::nullopt, "request", 0);

    auto top = child_items(connection(), "c", std::nullopt).release_value();
    std::vector<std::pair<std::string, std::string>> expected {
        {"f", "folder"}, {"tie-early", "request"}, {given_id, "request"}, {"tie-late", "request"}};
    EXPECT_EQ(top, expected);
    EXPECT_EQ(child_items(connection(), "c", std::string("f")).value().size(), 4u);

    auto bad = request_in(std::string("missing-parent"), "x");
    EXPECT_EQ(insert_item(connection(), bad).error().display(), "Database error: FOREIGN KEY constraint failed");
    auto wrong_kind = request_in(std::nullopt, "x");
    wrong_kind.kind = "thing";
    EXPECT_TRUE(insert_item(connection(), wrong_kind).is_error());
}

TEST_F(ItemStore, UpdatesWriteColumnsAndRefuseTheOtherKind)
{
    add_item("f", "c", std::nullopt, "folder", 0, 1, R"({"description":"","auth":{"type":"bearer"},"scripts":{}})");
    auto id = insert_item(connection(), request_in(std::nullopt, "r")).release_value();

    auto data = documents::default_request_data();
    data.method = "PATCH";
    data.url = "x.io/changed";
    auto updated = update_request_row(connection(), id, "", data);
    ASSERT_TRUE(updated.ok()) << updated.error().display();
    EXPECT_EQ(updated.value().method, "PATCH");
    EXPECT_EQ(updated.value().url, "x.io/changed");
    EXPECT_EQ(updated.value().name, "");
    // These two are filled from folder documents; a request row leaves them empty, although its
    // document has auth and scripts of its own.
    EXPECT_FALSE(updated.value().auth.has_value());
    EXPECT_FALSE(updated.value().scripts.has_value());
    EXPECT_EQ(text("SELECT data FROM items WHERE id = '" + id + "'"), documents::write_request_data(data));

    // An id of the wrong kind is treated like a missing one, and the error names the kind that was
    // asked for. load_item takes either kind, so its error says item.
    auto as_folder = update_folder_row(connection(), id, "x", documents::FolderData {});
    EXPECT_EQ(as_folder.error().display(), "Not found: folder " + id);
    EXPECT_EQ(update_request_row(connection(), "f", "x", data).error().display(), "Not found: request f");
    EXPECT_EQ(load_request_row(connection(), "f").error().display(), "Not found: request f");
    EXPECT_EQ(load_folder(connection(), id).error().display(), "Not found: folder " + id);
    EXPECT_EQ(load_item(connection(), "nope").error().display(), "Not found: item nope");
    EXPECT_EQ(text("SELECT name FROM items WHERE id = '" + id + "'"), "");

    documents::FolderData folder;
    folder.description = "d";
    folder.auth = documents::new_auth("basic");
    auto folder_row = update_folder_row(connection(), "f", "F2", folder).release_value();
    EXPECT_EQ(folder_row.name, "F2");
    EXPECT_EQ(folder_row.auth->type, "basic");
    EXPECT_FALSE(folder_row.method.has_value());
    EXPECT_EQ(load_folder(connection(), "f").value().data.description, "d");
}

TEST_F(ItemStore, DamagedDocumentsLoadAsDefaultsAndAreNotOverwritten)
{
    // The type is a number instead of text. That spoils auth alone, which falls back to inherit,
    // while scripts are still read.
    add_item("f-bad-auth", "c", std::nullopt, "folder", 0, 1, R"({"auth":{"type":5},"scripts":{"test":"t"}})");
    add_item("f-no-auth", "c", std::nullopt, "folder", 1, 1, R"({"description":"x"})");
    add_item("f-broken", "c", std::nullopt, "folder", 2, 1, "{not json");
    add_item("r-broken", "c", std::nullopt, "request", 3, 1, "{not json");
    exec("UPDATE collections SET data = '{\"variables\":null}' WHERE id = 'other'");

    auto bad_auth = load_item(connection(), "f-bad-auth").release_value();
    EXPECT_EQ(bad_auth.auth->type, "inherit");
    EXPECT_EQ(bad_auth.scripts->test, "t");
    auto no_auth = load_item(connection(), "f-no-auth").release_value();
    EXPECT_FALSE(no_auth.auth.has_value());
    auto broken = load_item(connection(), "f-broken");
    ASSERT_TRUE(broken.ok()) << broken.error().display();
    EXPECT_FALSE(broken.value().auth.has_value());

    auto request = load_request_row(connection(), "r-broken").release_value();
    // Without this flag, the defaults below could not be told from a stored GET request with an
    // empty url.
    EXPECT_FALSE(request.data_readable);
    EXPECT_EQ(request.data.method, "GET");
    EXPECT_EQ(request.data.url, "");
    auto folder = load_folder(connection(), "f-broken").release_value();
    EXPECT_FALSE(folder.data_readable);
    EXPECT_EQ(folder.data.auth.type, "inherit");
    // A null in variables makes the collection fall back to defaults as well, here to auth none
    // where a folder gets inherit.
    EXPECT_EQ(load_collection(connection(), "other").value().data.auth.type, "none");

    // Saving the stand-ins back would destroy the originals: refused, texts kept.
    auto saved = update_request_row(connection(), "r-broken", "R", request.data);
    ASSERT_TRUE(saved.is_error());
    EXPECT_NE(saved.error().display().find("The stored request r-broken cannot be read"), std::string::npos)
        << saved.error().display();
    EXPECT_TRUE(update_folder_row(connection(), "f-broken", "F", folder.data).is_error());
    // This document is valid JSON with a bad member, and it is protected just like text that does
    // not parse.
    EXPECT_TRUE(update_collection(connection(), "other", "O", documents::CollectionData {}).is_error());
    EXPECT_EQ(text("SELECT data FROM items WHERE id = 'r-broken'"), "{not json");
    EXPECT_EQ(text("SELECT data FROM items WHERE id = 'f-broken'"), "{not json");
    EXPECT_EQ(text("SELECT data FROM collections WHERE id = 'other'"), "{\"variables\":null}");
    // The refusal covers the whole row: the name O is not written either.
    EXPECT_EQ(text("SELECT name FROM collections WHERE id = 'other'"), "other");
}

// The count is worked out on load from two sources: the rows in examples and the entries of the
// response array in postman_raw. The first case gives 2 + 3 = 5. Text that is not JSON, or a
// response that is not an array, adds nothing to the rows.
TEST_F(ItemStore, RequestRowCountsKeptAndStoredExamples)
{
    struct Case {
        const char* raw;
        std::int64_t rows;
        std::uint32_t count;
    };
    const Case cases[] = {
        {R"({"response":[{},{},{}]})", 2, 5},
        {"not json", 2, 2},
        {R"({"response":{}})", 1, 1},
        {nullptr, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto id = "r" + std::to_string(n++);
        // The 77 in the document must not come through, since the count is not taken from there. A
        // null raw becomes an empty optional because a std::string must not be built from a null
        // pointer.
        add_item(id, "c", std::nullopt, "request", n, 1, R"({"examples":77})",
            c.raw ? std::optional<std::string>(c.raw) : std::nullopt);
        for (std::int64_t i = 0; i < c.rows; ++i)
            exec("INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('" + id + "-" + std::to_string(i) +
                "', '" + id + "', " + std::to_string(i) + ", '{}', 1)");
        EXPECT_EQ(load_request_row(connection(), id).value().data.examples, c.count) << (c.raw ? c.raw : "null");
    }
}

TEST_F(ItemStore, CollectionsAndFolderNames)
{
    auto data = documents::CollectionData {};
    data.description = "about";
    auto row = update_collection(connection(), "c", "Renamed", data).release_value();
    EXPECT_EQ(row.name, "Renamed");
    EXPECT_EQ(write_collection_row(row),
        R"({"id":"c","name":"Renamed","sort":0,"data":)" + documents::write_collection_data(data) + "}");
    EXPECT_EQ(update_collection(connection(), "zzz", "x", data).error().display(), "Not found: collection zzz");
    EXPECT_EQ(load_collection(connection(), "zzz").error().display(), "Not found: collection zzz");

    add_item("f1", "c", std::nullopt, "folder", 0, 1, "{}", std::nullopt, std::string("One"));
    add_item("f2", "c", std::nullopt, "folder", 1, 1, "{}", std::nullopt, std::string("Two"));
    // Names come back in the order of the ids asked for, not by sort, so f2 gives Two first. One
    // unknown id fails the whole call.
    EXPECT_EQ(load_folder_names(connection(), {"f2", "f1"}).value(), (std::vector<std::string> {"Two", "One"}));
    EXPECT_EQ(load_folder_names(connection(), {"f1", "gone"}).error().display(), "Not found: folder gone");
}

TEST_F(ItemStore, TopLevelFolderOfEitherNameBySort)
{
    const std::string en = "Recorded requests";
    const std::string ru = "Записанные запросы";
    // The first four rows each miss one condition: name, top level, kind or collection. They have
    // sort 0, lower than the real matches, so one that slipped through would come ahead of them.
    add_item("holder", "c", std::nullopt, "folder", 0, 1, "{}", std::nullopt, "Other");
    add_item("nested", "c", std::string("holder"), "folder", 0, 1, "{}", std::nullopt, ru);
    add_item("request", "c", std::nullopt, "request", 0, 1, "{}", std::nullopt, en);
    add_item("elsewhere", "other", std::nullopt, "folder", 0, 1, "{}", std::nullopt, en);
    add_item("ru", "c", std::nullopt, "folder", 5, 1, "{}", std::nullopt, ru);
    add_item("en", "c", std::nullopt, "folder", 2, 1, "{}", std::nullopt, en);

    EXPECT_EQ(find_top_level_folder(connection(), "c", {en, ru}).value(), std::optional<std::string>("en"));
    EXPECT_EQ(find_top_level_folder(connection(), "c", {ru}).value(), std::optional<std::string>("ru"));
    // No match is a success with an empty value, not an error.
    EXPECT_EQ(find_top_level_folder(connection(), "c", {"Other folder"}).value(), std::nullopt);
}

TEST_F(ItemStore, ItemRowJsonAndExecuteWithId)
{
    add_item("f", "c", std::nullopt, "folder", 2, 1, R"({"auth":{"type":"none"}})");
    auto json = item_row_json(load_item(connection(), "f").release_value());
    // Compared as text, so member order matters too. Values the folder lacks are written as null,
    // and an auth stored with just its type is filled out with its other members.
    EXPECT_EQ(write_json(json),
        R"({"id":"f","collectionId":"c","parentId":null,"kind":"folder","name":"f","sort":2,)"
        R"("method":null,"url":null,"auth":{"type":"none","bearerToken":"","basicUsername":"",)"
        R"("basicPassword":"","apikeyKey":"","apikeyValue":"","apikeyIn":"header"},"scripts":null})");

    exec("INSERT INTO history (created_at, method, url, request) VALUES (1, 'GET', 'u', '{}')");
    // SQL with no place for the id would empty the whole table, so the call has to fail and leave
    // the history row there.
    auto no_parameter = execute_with_id(connection(), "DELETE FROM history", "x");
    ASSERT_TRUE(no_parameter.is_error());
    EXPECT_EQ(number("SELECT count(*) FROM history"), 1);
    EXPECT_EQ(execute_with_id(connection(), "DELETE FROM items WHERE id = ?1", "f").value(), 1);
    // The value is the number of rows changed, so deleting the same id again gives 0 and no error.
    EXPECT_EQ(execute_with_id(connection(), "DELETE FROM items WHERE id = ?1", "f").value(), 0);
}

} // namespace
} // namespace lk::db
