/*
 * Gives command tests a base class that holds one TestApp and two ways into it: SQL run on its
 * database, and commands called by name. The SQL helpers keep the lock guard in a local, so it
 * lasts only for the one call. The command helpers record success or failure as gtest expectations
 * and hand back the value or the failure text for closer checks.
 */
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "db/database.h"
#include "db/sqlite.h"
#include "testing/test_app.h"

namespace lk::testing {

// A TestApp with helpers that write rows straight into its database, for
// states the commands cannot make themselves (broken documents, ties).
class WorkspaceFixture : public ::testing::Test {
protected:
    TestApp app;

    // Runs statements on the app's connection under its lock.
    void exec(const std::string& sql)
    {
        auto guard = app.db()->lock();
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(guard.ok());
        auto result = guard.value().connection().exec(sql);
        ASSERT_TRUE(result.ok()) << result.error().display() << "\n" << sql;
    }

    std::string scalar_text(const std::string& sql)
    {
        auto guard = app.db()->lock();
        auto statement = db::Statement::prepare(guard.value().connection(), sql);
        EXPECT_TRUE(statement.ok()) << sql;
        if (!statement.ok())
            return {};
        auto row = statement.value().step();
        if (!row.ok() || !row.value())
            return "<none>";
        return statement.value().is_null(0) ? "<null>" : statement.value().text(0);
    }

    // The argument goes in after FROM, so it may carry a condition, as in "items WHERE sort = 0".
    std::int64_t count(const std::string& table_and_where)
    {
        return std::stoll(scalar_text("SELECT count(*) FROM " + table_and_where));
    }

    // Uses EXPECT because ASSERT needs a void function, so the value comes back even when the
    // command failed.
    Json ok(const std::string& name, Json args = Json::object())
    {
        auto outcome = app.call(name, std::move(args));
        EXPECT_TRUE(outcome.found) << name;
        EXPECT_TRUE(outcome.ok) << name << ": " << outcome.failure_text();
        return outcome.value;
    }

    std::string fails(const std::string& name, Json args = Json::object())
    {
        auto outcome = app.call(name, std::move(args));
        EXPECT_TRUE(outcome.found) << name;
        EXPECT_FALSE(outcome.ok) << name << " answered " << outcome.value.dump();
        return outcome.failure_text();
    }

    // Plain rows for tests that do not go through the create commands.
    void add_collection(const std::string& id, int sort = 0)
    {
        exec("INSERT INTO collections (id, name, sort, data, created_at, updated_at) VALUES ('" + id + "', '" + id +
            "', " + std::to_string(sort) + ", '{}', 1, 1)");
    }
    void add_item(const std::string& id, const std::string& collection, const std::string& parent,
        const std::string& kind, int sort = 0, const std::string& data = "{}")
    {
        // An empty parent stands for the top level, which is stored as NULL.
        std::string parent_sql = parent.empty() ? "NULL" : "'" + parent + "'";
        exec("INSERT INTO items (id, collection_id, parent_id, kind, name, sort, data, created_at, updated_at) "
             "VALUES ('" +
            id + "', '" + collection + "', " + parent_sql + ", '" + kind + "', '" + id + "', " + std::to_string(sort) +
            ", '" + data + "', 1, 1)");
    }
};

} // namespace lk::testing
