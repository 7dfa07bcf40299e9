/*
 * Tests the rows of saved examples that belong to one item: insert_example appends a document and
 * returns its new id, and load_examples lists them by sort and then by creation time. The tests
 * change sorts and times by SQL to reach ties and gaps, and check what happens when a document is
 * unreadable or the item is missing or deleted.
 */
#include "db/examples_store.h"

#include "store_fixture.h"

namespace lk::db {
namespace {

class ExamplesStore : public testing::StoreFixture {
protected:
    // An example can be stored only for an existing item, so the request r comes first.
    void SetUp() override
    {
        add_collection("c");
        add_item("r", "c", std::nullopt, "request", 0);
    }
};

TEST_F(ExamplesStore, PositionsFollowTheLargestAndKeepMemberOrder)
{
    EXPECT_TRUE(load_examples(connection(), "r").value().empty());
    // The members are not in alphabetical order, so a store that sorted them would show up below.
    auto first = insert_example(connection(), "r", Json::parse(R"({"status":"OK","name":"n","body":"b"})"));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value().size(), 36u);
    EXPECT_EQ(number("SELECT sort FROM examples WHERE id = '" + first.value() + "'"), 0);
    EXPECT_EQ(text("SELECT data FROM examples"), R"({"status":"OK","name":"n","body":"b"})");

    // With sorts 5 and 0 the next one must be 6, the largest plus one; counting the two rows would
    // give 2.
    exec("UPDATE examples SET sort = 5");
    exec("INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('zero', 'r', 0, '[0]', 9)");
    auto next = insert_example(connection(), "r", Json::array()).release_value();
    EXPECT_EQ(number("SELECT sort FROM examples WHERE id = '" + next + "'"), 6);

    auto loaded = load_examples(connection(), "r").release_value();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].id, "zero");
    EXPECT_EQ(loaded[1].id, first.value());
    EXPECT_EQ(write_json(loaded[1].document), R"({"status":"OK","name":"n","body":"b"})");
    EXPECT_EQ(loaded[2].id, next);
}

TEST_F(ExamplesStore, TiesByCreationAndUnreadableDocumentsAsNull)
{
    // "first" is the newest row but leads by its sort 0. The other two tie at sort 1, so "early"
    // (10) comes before "late" (20) although it was inserted after it.
    exec("INSERT INTO examples (id, item_id, sort, data, created_at) VALUES ('late', 'r', 1, '{}', 20), ('early', 'r', "
         "1, 'not json', 10), "
         "('first', 'r', 0, '1', 30)");
    auto loaded = load_examples(connection(), "r").release_value();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].id, "first");
    EXPECT_EQ(loaded[1].id, "early");
    // The row keeps its place with a null document, so an unreadable example does not hide the
    // others.
    EXPECT_TRUE(loaded[1].document.is_null());
    EXPECT_EQ(loaded[2].id, "late");
    EXPECT_TRUE(loaded[2].document.is_object());
}

TEST_F(ExamplesStore, MissingItemIsRefusedAndDeletionTakesExamples)
{
    auto refused = insert_example(connection(), "nobody", Json::object());
    ASSERT_TRUE(refused.is_error());
    // The refusal comes from the database's foreign key, which therefore has to be enforced on
    // this connection.
    EXPECT_EQ(refused.error().display(), "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(number("SELECT count(*) FROM examples"), 0);

    ASSERT_TRUE(insert_example(connection(), "r", Json::object()).ok());
    // The delete goes through although an example refers to the item, and leaves none to load.
    exec("DELETE FROM items WHERE id = 'r'");
    EXPECT_TRUE(load_examples(connection(), "r").value().empty());
}

} // namespace
} // namespace lk::db
