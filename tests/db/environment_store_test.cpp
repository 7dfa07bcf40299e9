/*
 * Tests how environments are loaded, written as JSON and updated. The variables are stored as JSON
 * text, and a text that cannot be read gives an empty list with variables_readable set to false.
 * update_environment must then refuse, because writing the list back would destroy the stored
 * text.
 */
#include "db/environment_store.h"

#include "store_fixture.h"

namespace lk::db {
namespace {

class EnvironmentStore : public testing::StoreFixture {
protected:
    void add_environment(const std::string& id, const std::string& variables, int is_global = 0)
    {
        // ?1 is used twice, so the id is also the name. Sort 3 and the time 1 are fixed, so tests
        // can see whether they are read or changed.
        auto statement = Statement::prepare(connection(),
            "INSERT INTO environments (id, name, is_global, sort, variables, created_at, updated_at) "
            "VALUES (?1, ?1, ?2, 3, ?3, 1, 1)")
                             .release_value();
        statement.bind(1, id).bind(2, is_global).bind(3, variables);
        check(statement.run());
    }
};

TEST_F(EnvironmentStore, LoadsRowsAndStandsInForUnreadableVariables)
{
    // A variable may be an object or an array by position, where the third place is enabled and
    // the fifth the description. The 2 for is_global checks that it reads as true without being 1.
    add_environment("ok", R"([{"key":"a","value":"1"},["b","2",false,true,"d"]])", 2);
    add_environment("not-json", "nope");
    // One member of the wrong type makes the whole list unreadable, not just its own entry.
    add_environment("wrong-shape", R"([{"key":"a","enabled":"yes"}])");
    auto ok = load_environment(connection(), "ok").release_value();
    EXPECT_TRUE(ok.is_global);
    EXPECT_EQ(ok.sort, 3);
    ASSERT_EQ(ok.variables.size(), 2u);
    // The object names neither enabled nor secret, so these are the defaults.
    EXPECT_TRUE(ok.variables[0].enabled);
    EXPECT_FALSE(ok.variables[0].secret);
    EXPECT_EQ(ok.variables[1].description, "d");
    EXPECT_FALSE(ok.variables[1].enabled);
    for (const char* id : {"not-json", "wrong-shape"}) {
        auto env = load_environment(connection(), id).release_value();
        EXPECT_TRUE(env.variables.empty()) << id;
        EXPECT_FALSE(env.variables_readable) << id;
        EXPECT_FALSE(env.is_global);
    }
    EXPECT_EQ(load_environment(connection(), "gone").error().display(), "Not found: environment gone");

    std::string out;
    // No test adds the row "globals"; the database has it from the start.
    write_environment(load_environment(connection(), "globals").release_value(), out);
    EXPECT_EQ(out, R"({"id":"globals","name":"Globals","isGlobal":true,"sort":-1,"variables":[]})");
}

TEST_F(EnvironmentStore, UpdateWritesAndReadsBack)
{
    add_environment("e", "[]");
    std::vector<documents::Variable> variables {{.key = "k", .value = "v", .description = ""}};
    auto updated = update_environment(connection(), "e", "New", variables).release_value();
    EXPECT_EQ(updated.name, "New");
    EXPECT_EQ(updated.variables, variables);
    // The empty description is left out of the stored text, while enabled and secret are always
    // written here.
    EXPECT_EQ(text("SELECT variables FROM environments WHERE id = 'e'"),
        R"([{"key":"k","value":"v","enabled":true,"secret":false}])");
    // The row was made with the time 1, so another value shows that the update set it.
    EXPECT_NE(text("SELECT updated_at FROM environments WHERE id = 'e'"), "1");

    // An empty list is a valid new value when the stored one can be read, unlike in the refusal
    // test below.
    auto emptied = update_environment(connection(), "e", "Empty", {}).release_value();
    EXPECT_TRUE(emptied.variables.empty());
    EXPECT_EQ(text("SELECT variables FROM environments WHERE id = 'e'"), "[]");

    EXPECT_EQ(update_environment(connection(), "gone", "x", {}).error().display(), "Not found: environment gone");
    // An update of an unknown id must not create the row.
    EXPECT_EQ(number("SELECT count(*) FROM environments WHERE id = 'gone'"), 0);
}

TEST_F(EnvironmentStore, UnreadableVariablesAreNotOverwritten)
{
    // Null is valid JSON but not a valid value for enabled.
    add_environment("broken", R"([{"key":"a","enabled":null}])");
    auto result = update_environment(connection(), "broken", "x", {});
    ASSERT_TRUE(result.is_error());
    EXPECT_NE(
        result.error().display().find("The stored variables of environment broken cannot be read"), std::string::npos)
        << result.error().display();
    EXPECT_EQ(text("SELECT variables FROM environments WHERE id = 'broken'"), R"([{"key":"a","enabled":null}])");
    // The name is unchanged too, so the refusal comes before any part of the update is kept.
    EXPECT_EQ(text("SELECT name FROM environments WHERE id = 'broken'"), "broken");
}

} // namespace
} // namespace lk::db
