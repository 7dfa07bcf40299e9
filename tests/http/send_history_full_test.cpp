/*
 * Checks that a send keeps its own result when its history row cannot be written, and reports the
 * database error beside it. The page limit is frozen at the current size while one send succeeds
 * and one fails. Then the limit is raised and the first send repeated.
 */
#include <gtest/gtest.h>

#include "http/http_test_support.h"
#include "http/raw_recorder.h"

namespace lk::testing {
namespace {

// The database may not grow by a page: as on a full disk, SQLite answers "database or disk is full".
void fill_database(TestApp& app, bool full)
{
    auto guard = app.db()->lock();
    auto& connection = guard.value().connection();
    std::string limit = "1073741823";
    if (full) {
        // Free space inside the existing pages stays usable, so a write fails once it needs more
        // than they hold.
        auto pages = db::Statement::prepare(connection, "PRAGMA page_count");
        (void)pages.value().step();
        limit = std::to_string(pages.value().int64(0));
    }
    ASSERT_TRUE(connection.exec("PRAGMA max_page_count = " + limit).ok());
}

std::string big_answer(const std::string&)
{
    std::string body(200 * 1024, 'x');
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(SendHistoryFull, ASendWhoseHistoryCannotBeWrittenSaysWhy)
{
    RawRecorder answering(big_answer);
    // An empty reply makes the send itself fail, so here the error object has to carry
    // historyError.
    RawRecorder hanging_up([](const std::string&) { return std::string(); });
    TestApp app;
    fill_database(app, true);

    Json args = request_args(answering.url("/"));
    // A name of 100000 characters makes the row need new pages.
    args["history"] = history_arg(std::string(100000, 'a'));
    auto answered = app.call("send_request", args);
    ASSERT_TRUE(answered.ok) << answered.failure_text();
    EXPECT_TRUE(answered.value["historyId"].is_null());
    EXPECT_EQ(answered.value.value("historyError", ""), "Database error: database or disk is full");

    Json failing = request_args(
        hanging_up.url("/"), "POST", Json {{"kind", "text"}, {"text", std::string(100000, 'y')}});
    failing["history"] = history_arg(std::string(100000, 'n')); // a row too big for the free space
    auto failed = app.call("send_request", failing);
    ASSERT_FALSE(failed.ok);
    EXPECT_TRUE(failed.failure["historyId"].is_null());
    EXPECT_EQ(failed.failure.value("historyError", ""), "Database error: database or disk is full");

    // The next send reuses the args of the first, so the page limit is what makes the difference.
    fill_database(app, false);
    auto kept = app.call("send_request", args);
    ASSERT_TRUE(kept.ok) << kept.failure_text();
    EXPECT_TRUE(kept.value["historyId"].is_number_integer());
    EXPECT_FALSE(kept.value.contains("historyError"));
}

} // namespace
} // namespace lk::testing
