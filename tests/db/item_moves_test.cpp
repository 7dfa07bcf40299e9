/*
 * Moves and copies of items run against a small seeded database, and the tables are then read back
 * with plain SQL. SetUp seeds the same two trees before each test. Refused calls are checked by
 * their exact error text and the unchanged rows, accepted ones by parent, collection and sort
 * values. Within a test the calls build on each other, so later expectations count on earlier
 * moves and copies.
 */
#include "db/item_moves.h"

#include "db/sqlite.h"
#include "store_fixture.h"

namespace lk::db {
namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Collection a: top folder f (children r0 sort 0, sub 1, r2 sort 7), sub holds deep;
// top request t. Collection b: folder bf. A schedule and a load run target f and sub.
class ItemMoves : public testing::StoreFixture {
protected:
    // Rows go in parent first, because parent_id is a foreign key: sub needs f, and deep needs
    // sub.
    void SetUp() override
    {
        add_collection("a");
        add_collection("b");
        add_item("f", "a", std::nullopt, "folder", 0);
        add_item("t", "a", std::nullopt, "request", 1);
        add_item("r0", "a", "f", "request", 0);
        add_item("sub", "a", "f", "folder", 1);
        // The gap between 1 and 7 makes renumbering visible: a renumbered r2 loses its 7, while
        // one that merely travels with its parent keeps it.
        add_item("r2", "a", "f", "request", 7);
        add_item("deep", "a", "sub", "request", 0);
        add_item("bf", "b", std::nullopt, "folder", 0);
        exec("INSERT INTO schedules VALUES ('s', 'a', 'sub', '{}', 1);"
             "INSERT INTO load_runs VALUES ('l', 'a', 'f', 1, 2, '{}', '{}', x'', x'');"
             "INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('e', 'deep', 0, '{\"n\":1}', 1)");
    }

    std::string tree()
    {
        return snapshot("SELECT id, collection_id, parent_id, sort, updated_at FROM items ORDER BY id");
    }

    // Puts a comma after each cell and a line break after each row, with SQL NULL written as NULL,
    // so two states of a table can be compared as one string.
    std::string snapshot(const std::string& sql)
    {
        std::string out;
        for (auto& row : rows(sql)) {
            for (auto& cell : row)
                out += cell.value_or("NULL") + ",";
            out += "\n";
        }
        return out;
    }

    // The parent is pasted into the SQL as it stands, so the caller passes a literal: 'f' with its
    // quotes, or NULL. IS matches both, where = would find no row for NULL.
    Rows children(const std::string& parent)
    {
        return rows(
            "SELECT id, sort FROM items WHERE parent_id IS " + parent + " AND collection_id = 'a' ORDER BY sort");
    }
};

TEST_F(ItemMoves, RefusalsWriteNothing)
{
    struct Case {
        const char* id;
        const char* collection;
        std::optional<std::string> parent;
        const char* error;
    };
    // loop1 must exist before loop2 can name it as parent, so the UPDATE at the end closes the
    // loop. From then on, walking up from loop1 goes to loop2 and back without reaching the top
    // level.
    exec("INSERT INTO items (id, collection_id, parent_id, kind, name, data, created_at, updated_at) VALUES "
         "('loop1', 'b', NULL, 'folder', 'x', '{}', 1, 1), ('loop2', 'b', 'loop1', 'folder', 'y', '{}', 1, 1);"
         "UPDATE items SET parent_id = 'loop2' WHERE id = 'loop1'");
    // The request t moved into t gets the itself error, not the one about folders, so that check
    // comes first. An empty parent means the top level, where the item and the collection must
    // still exist.
    const Case cases[] = {
        {"f", "a", "f", "A folder cannot be moved into itself"},
        {"t", "a", "t", "A folder cannot be moved into itself"},
        {"f", "a", "sub", "A folder cannot be moved into its own subfolder"},
        {"f", "a", "t", "Items can only be moved into folders"},
        {"t", "a", "bf", "Target folder belongs to another collection"},
        {"t", "b", "loop1", "The folder tree contains a cycle"},
        {"nope", "a", std::nullopt, "Not found: item nope"},
        {"t", "zzz", std::nullopt, "Not found: collection zzz"},
        {"t", "a", "ghost", "Not found: item ghost"},
    };
    auto before = tree();
    for (const auto& c : cases) {
        auto result = move_item_into_folder(connection(), c.id, c.collection, c.parent, 0);
        ASSERT_TRUE(result.is_error()) << c.error;
        EXPECT_EQ(result.error().display(), c.error);
        EXPECT_EQ(tree(), before) << c.error;
    }
}

TEST_F(ItemMoves, IndexPlacesAndRenumbersNewSiblingsOnly)
{
    // t goes in at 0 and the others shift: r0 from 0 to 1, sub from 1 to 2, while r2 drops from 7
    // to 3.
    ASSERT_TRUE(move_item_into_folder(connection(), "t", "a", std::string("f"), 0).ok());
    EXPECT_EQ(children("'f'"), (Rows {{"t", "0"}, {"r0", "1"}, {"sub", "2"}, {"r2", "3"}}));

    // An index past the end is cut to the end. t is already in f and does not count as its own
    // sibling, so it lands at 3 behind the other three.
    ASSERT_TRUE(move_item_into_folder(connection(), "t", "a", std::string("f"), 99).ok());
    EXPECT_EQ(children("'f'"), (Rows {{"r0", "0"}, {"sub", "1"}, {"r2", "2"}, {"t", "3"}}));

    ASSERT_TRUE(move_item_into_folder(connection(), "r2", "a", std::string("f"), 0).ok());
    EXPECT_EQ(children("'f'"), (Rows {{"r2", "0"}, {"r0", "1"}, {"sub", "2"}, {"t", "3"}}));

    // Leaving a folder leaves a gap behind.
    ASSERT_TRUE(move_item_into_folder(connection(), "r0", "a", std::nullopt, 1).ok());
    EXPECT_EQ(children("'f'"), (Rows {{"r2", "0"}, {"sub", "2"}, {"t", "3"}}));
    EXPECT_EQ(children("NULL"), (Rows {{"f", "0"}, {"r0", "1"}}));
    EXPECT_NE(text("SELECT updated_at FROM items WHERE id = 'r0'"), "1");
    EXPECT_EQ(text("SELECT updated_at FROM items WHERE id = 'f'"), "1"); // renumbering keeps updated_at
}

TEST_F(ItemMoves, SubtreeFollowsIntoAnotherCollection)
{
    ASSERT_TRUE(move_item_into_folder(connection(), "f", "b", std::nullopt, 0).ok());
    EXPECT_EQ(rows("SELECT id FROM items WHERE collection_id = 'b' ORDER BY id"),
        (Rows {{"bf"}, {"deep"}, {"f"}, {"r0"}, {"r2"}, {"sub"}}));
    // The schedule points at sub, a descendant, and the load run at f itself; both rows have to
    // change collection along with their targets.
    EXPECT_EQ(text("SELECT collection_id FROM schedules"), "b");
    EXPECT_EQ(text("SELECT collection_id FROM load_runs"), "b");
    EXPECT_EQ(text("SELECT item_id FROM examples"), "deep");
    // Descendants keep parents and sort values.
    EXPECT_EQ(rows("SELECT parent_id, sort FROM items WHERE id = 'r2'"), (Rows {{"f", "7"}}));
    EXPECT_EQ(rows("SELECT id, sort FROM items WHERE parent_id IS NULL AND collection_id = 'b' ORDER BY sort"),
        (Rows {{"f", "0"}, {"bf", "1"}}));
}

TEST_F(ItemMoves, CopyTakesSubtreeAndExamples)
{
    // The sort values 3 and 9 leave gaps, so the check further down can tell that copied examples
    // are numbered anew as 0 and 1.
    exec("INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('e2', 'r2', 3, '{\"n\":2}', 1), ('e3', "
         "'r2', 9, '{\"n\":3}', 1);"
         "UPDATE items SET postman_raw = '{\"response\":[]}' WHERE id = 'r2'");
    // Without a collection the copy stays in a, the collection of its source. The sort of 4 is
    // stored as given.
    auto copy = copy_item_tree(connection(), "f",
        CopyTarget {
            .collection_id = std::nullopt, .parent_id = std::nullopt, .sort = 4, .name = std::string("F copy")});
    ASSERT_TRUE(copy.ok()) << copy.error().display();
    auto top = copy.value();
    EXPECT_EQ(rows("SELECT name, sort, collection_id, parent_id FROM items WHERE id = '" + top + "'"),
        (Rows {{"F copy", "4", "a", std::nullopt}}));
    EXPECT_EQ(rows("SELECT name, sort, kind FROM items WHERE parent_id = '" + top + "' ORDER BY sort"),
        (Rows {{"r0", "0", "request"}, {"sub", "1", "folder"}, {"r2", "7", "request"}}));
    auto r2 = text("SELECT id FROM items WHERE parent_id = '" + top + "' AND name = 'r2'");
    EXPECT_EQ(rows("SELECT data, sort FROM examples WHERE item_id = '" + r2 + "' ORDER BY sort"),
        (Rows {{"{\"n\":2}", "0"}, {"{\"n\":3}", "1"}}));
    EXPECT_EQ(text("SELECT postman_raw FROM items WHERE id = '" + r2 + "'"), "{\"response\":[]}");
    auto sub = text("SELECT id FROM items WHERE parent_id = '" + top + "' AND name = 'sub'");
    auto deep = text("SELECT id FROM items WHERE parent_id = '" + sub + "'");
    EXPECT_EQ(text("SELECT data FROM examples WHERE item_id = '" + deep + "'"), "{\"n\":1}");
    // Seven seeded items plus the copies of f, r0, sub, r2 and deep.
    EXPECT_EQ(number("SELECT count(*) FROM items"), 7 + 5);

    auto into_b = copy_item_tree(connection(), "sub", CopyTarget {.collection_id = std::string("b"), .sort = 0});
    ASSERT_TRUE(into_b.ok());
    EXPECT_EQ(rows("SELECT name, collection_id FROM items WHERE id = '" + into_b.value() + "'"), (Rows {{"sub", "b"}}));
    EXPECT_EQ(number("SELECT count(*) FROM items WHERE collection_id = 'b'"), 3);
}

TEST_F(ItemMoves, CopyIntoItsOwnSubtreeOrAroundALoopIsRefused)
{
    exec("INSERT INTO items (id, collection_id, parent_id, kind, name, data, created_at, updated_at) VALUES "
         "('loop1', 'b', NULL, 'folder', 'x', '{}', 1, 1), ('loop2', 'b', 'loop1', 'folder', 'y', '{}', 1, 1);"
         "UPDATE items SET parent_id = 'loop2' WHERE id = 'loop1'");
    struct Case {
        const char* source;
        std::optional<std::string> parent;
        const char* error;
    };
    const Case cases[] = {
        {"f", "f", "A folder cannot be copied into itself or its own subfolder"},
        {"f", "sub", "A folder cannot be copied into itself or its own subfolder"},
        {"loop1", std::nullopt, "The folder tree contains a cycle"},
        {"loop1", "bf", "The folder tree contains a cycle"},
        {"ghost", std::nullopt, "Not found: item ghost"},
    };
    for (const auto& c : cases) {
        // Each attempt has a transaction of its own, which goes out of scope with no commit.
        auto transaction = Transaction::begin(connection()).release_value();
        auto result = copy_item_tree(connection(), c.source, CopyTarget {.parent_id = c.parent, .sort = 0});
        ASSERT_TRUE(result.is_error()) << c.error;
        EXPECT_EQ(result.error().display(), c.error);
    }
    // Seven seeded items plus loop1 and loop2: no part of a refused copy is left.
    EXPECT_EQ(number("SELECT count(*) FROM items"), 9);
    // A move of a folder in a loop out to the top level ends, and mends the loop.
    ASSERT_TRUE(move_item_into_folder(connection(), "loop1", "b", std::nullopt, 0).ok());
    EXPECT_EQ(rows("SELECT parent_id FROM items WHERE id = 'loop1'"), (Rows {{std::nullopt}}));
}

} // namespace
} // namespace lk::db
