/*
 * Records made-up exchanges straight into a test database and checks what is stored, without a
 * server. One test measures the rows SQLite yields to show that the cost of a recording does not
 * grow with the examples on its request. The other follows when a repeated call replaces its
 * example and when it adds one.
 */
#include <sqlite3.h>

#include "db/examples_store.h"
#include "db/item_store.h"
#include "db/store_fixture.h"
#include "documents/folder_data.h"
#include "mock/recording.h"

namespace lk::testing {
namespace {

class RecordingStore : public StoreFixture {
protected:
    RecordingStore()
    {
        collection = db::insert_collection(connection(), "Service", documents::CollectionData {}).value().id;
    }

    mock::RecordingOutcome record(const std::string& path_and_query, std::uint16_t status = 200)
    {
        mock::RecordedExchange exchange;
        exchange.method = "GET";
        exchange.path_and_query = path_and_query;
        exchange.base = "http://service.test";
        exchange.status_text = "OK";
        exchange.headers = {{"Content-Type", "application/json"}};
        // The body repeats the path and query, so different calls also have different answers.
        exchange.body = R"({"answer":")" + path_and_query + R"("})";
        exchange.status = status;
        auto outcome = mock::record_exchange(connection(), collection, exchange, Lang::En);
        // Throws because a fatal gtest assertion cannot be used in a function that returns a
        // value.
        if (outcome.is_error())
            throw std::runtime_error(outcome.error().display());
        return outcome.release_value();
    }

    // The rows the database hands to the recorder during one recording.
    std::size_t rows_read_by(const std::string& path_and_query)
    {
        std::size_t rows = 0;
        auto count_row = [](unsigned, void* context, void*, void*) {
            ++*static_cast<std::size_t*>(context);
            return 0;
        };
        // SQLite calls count_row for each row a statement yields. The context points to a local
        // variable, so the trace has to be removed again before this function returns.
        sqlite3_trace_v2(connection().raw(), SQLITE_TRACE_ROW, count_row, &rows);
        record(path_and_query);
        sqlite3_trace_v2(connection().raw(), 0, nullptr, nullptr);
        return rows;
    }

    std::string collection;
};

// The first recording creates the request, so both measured ones add an example to an existing
// request: early with one example stored, late with 300. Pages 0 to 301 then give 302 examples.
TEST_F(RecordingStore, ReadsNoMoreAsExamplesPileOntoOneRequest)
{
    record("/items?page=0");
    auto early = rows_read_by("/items?page=1");
    for (int page = 2; page < 300; ++page)
        record("/items?page=" + std::to_string(page));
    auto late = rows_read_by("/items?page=300");
    EXPECT_EQ(late, early);
    EXPECT_EQ(record("/items?page=301").examples, 302u);
    EXPECT_EQ(text("SELECT count(*) FROM examples"), "302");
}

TEST_F(RecordingStore, ReplacesTheSameCallAlsoWhenAnOlderVersionSavedIt)
{
    auto first = record("/items?page=1");
    ASSERT_EQ(first.examples, 1u);
    // As a version without the key left it, and a hand-made example of the same line.
    exec("UPDATE examples SET recorded_call = NULL");
    // Read before the insert, while the table holds a single row. Without the marker field the
    // copy counts as hand-made, and a recording must not replace it.
    auto hand_made = Json::parse(text("SELECT data FROM examples"));
    hand_made.erase("_larkspire_recorded");
    ASSERT_TRUE(db::insert_example(connection(), first.request_id, hand_made).ok());

    struct Case {
        std::string call;
        std::uint16_t status;
        bool updated;
        std::uint32_t examples;
    };
    // Starts from two examples, the recorded and the hand-made one. Repeating page=1 with 200
    // updates the first, so 2 remain; 404 is a different call and makes 3, its repeat updates that
    // one, and page=2 makes 4.
    const Case cases[] = {
        {"/items?page=1", 200, true, 2},
        {"/items?page=1", 404, false, 3},
        {"/items?page=1", 404, true, 3},
        {"/items?page=2", 200, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call + " " + std::to_string(c.status));
        auto outcome = record(c.call, c.status);
        EXPECT_EQ(outcome.updated, c.updated);
        EXPECT_EQ(outcome.examples, c.examples);
        EXPECT_EQ(outcome.request_id, first.request_id);
    }
    // Only the hand-made example lacks the marker, so it was neither overwritten nor marked.
    EXPECT_EQ(text("SELECT count(*) FROM examples WHERE data NOT LIKE '%_larkspire_recorded%'"), "1");
}

} // namespace
} // namespace lk::testing
