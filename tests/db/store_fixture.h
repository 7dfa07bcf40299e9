/*
 * Gives store tests an open, migrated database together with shortcuts for seeding and inspecting
 * it in SQL. The constructor opens the file and takes the lock, and the helpers all go through the
 * one guarded connection. Failures are thrown as exceptions, which lets helpers return values and
 * still fail the test.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/database.h"
#include "db/sqlite.h"
#include "testing/temp_dir.h"

namespace lk::testing {

// A real database file in a temporary folder, locked for the whole test, with
// small helpers that write rows directly.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture()
    {
        auto db = db::open_database((m_dir / "larkspire.db").string());
        if (db.is_error())
            throw std::runtime_error(db.error().display());
        m_db = db.release_value();
        // The guard is kept in a member, so the lock stays held until the fixture is destroyed.
        // Tests should use connection() instead of locking again.
        m_guard.emplace(m_db->lock().release_value());
    }

    db::Connection& connection() { return m_guard->connection(); }

    void exec(const std::string& sql)
    {
        auto result = connection().exec(sql);
        if (result.is_error())
            throw std::runtime_error(result.error().display() + " in " + sql);
    }

    // An SQL NULL comes back as nullopt, which keeps it distinct from an empty string.
    std::vector<std::vector<std::optional<std::string>>> rows(const std::string& sql)
    {
        auto statement = db::Statement::prepare(connection(), sql);
        if (statement.is_error())
            throw std::runtime_error(statement.error().display());
        std::vector<std::vector<std::optional<std::string>>> out;
        while (true) {
            auto more = statement.value().step();
            if (more.is_error())
                throw std::runtime_error(more.error().display());
            if (!more.value())
                return out;
            std::vector<std::optional<std::string>> row;
            for (int i = 0; i < statement.value().column_count(); ++i)
                row.push_back(statement.value().optional_text(i));
            out.push_back(row);
        }
    }

    // Both an empty result and a NULL in the first column throw, so the dereference below is
    // valid.
    std::string text(const std::string& sql)
    {
        auto found = rows(sql);
        if (found.empty() || !found[0][0])
            throw std::runtime_error("no text from " + sql);
        return *found[0][0];
    }

    std::int64_t number(const std::string& sql) { return std::stoll(text(sql)); }

    // The id also serves as the name, since ?1 appears twice in the statement.
    void add_collection(const std::string& id, const std::string& data = "{}")
    {
        auto statement = db::Statement::prepare(connection(),
            "INSERT INTO collections (id, name, sort, data, created_at, updated_at) VALUES (?1, ?1, 0, ?2, 1, 1)")
                             .release_value();
        statement.bind(1, id).bind(2, data);
        check(statement.run());
    }

    // An item with a given sort and creation time; data "{}" unless given.
    void add_item(const std::string& id, const std::string& collection, std::optional<std::string> parent,
        const std::string& kind, std::int64_t sort, std::int64_t created_at = 1, const std::string& data = "{}",
        std::optional<std::string> postman_raw = std::nullopt, std::optional<std::string> name = std::nullopt)
    {
        auto statement = db::Statement::prepare(connection(),
            "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, data, postman_raw, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)")
                             .release_value();
        // Without a name the item is called by its id. An absent parent puts it at the top level
        // of the collection.
        statement.bind(1, id).bind(2, collection).bind(3, parent).bind(4, kind).bind(5, name.value_or(id));
        // Parameter 9 fills both created_at and updated_at, so a new item starts with equal times.
        statement.bind(6, sort).bind(7, data).bind(8, postman_raw).bind(9, created_at);
        check(statement.run());
    }

    static void check(const VoidResult& result)
    {
        if (result.is_error())
            throw std::runtime_error(result.error().display());
    }

    // Members are destroyed in reverse order: the guard releases the lock, then the database
    // handle goes, and the folder is removed last. Reordering them would pull the file or the lock
    // away from something still using it.
    TempDir m_dir;
    db::DbHandle m_db;
    std::optional<db::Db::Guard> m_guard;
};

} // namespace lk::testing
