// The duplicate searches over one generated collection of 10,000 requests in
// 100 folders, in a real database file. Every fifth request shares its
// endpoint with four others, so groups of five form.
#include <benchmark/benchmark.h>

#include "db/collection_requests.h"
#include "db/database.h"
#include "db/duplicate_finder.h"
#include "documents/request_data.h"
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace lk;

constexpr int folder_count = 100;
constexpr int requests_per_folder = 100;

// The fields vary with different periods: the method by 3, the trace header by 2, the body's count
// by 4 and the limit by 7. Index 1234 gives a GET on /resource246/items/1234 with limit=2. Indexes
// 0 to 4 share resource0 and differ in the item number.
documents::RequestData generated_request(int index)
{
    auto data = documents::default_request_data();
    data.method = index % 3 == 0 ? "POST" : "GET";
    data.url = "{{baseUrl}}/api/v1/resource" + std::to_string(index / 5) + "/items/" + std::to_string(index) +
        "?page=1&limit=" + std::to_string(index % 7);
    data.headers = {
        {.key = "Accept", .value = "application/json"}, {.key = "X-Trace", .value = std::to_string(index % 2)}};
    data.body.mode = index % 3 == 0 ? "raw" : "none";
    // The text is set even when the mode is "none", so GET requests store it as well.
    data.body.raw = R"({"name":"item","tags":["a","b"],"count":)" + std::to_string(index % 4) + "}";
    return data;
}

// A fresh folder under the temporary folder, removed at the end.
struct BenchDir {
    std::filesystem::path path;
    BenchDir()
    {
        // mkdtemp replaces the X's in place, so it needs a writable string that ends in them.
        std::string pattern = (std::filesystem::temp_directory_path() / "larkspire-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
};

// The directory is declared before the database handle. Members are destroyed in reverse order, so
// the handle goes before its folder is removed.
struct GeneratedCollection {
    BenchDir dir;
    db::DbHandle db;

    GeneratedCollection()
    {
        db = db::open_database((dir.path / "larkspire.db").string()).release_value();
        auto guard = db->lock().release_value();
        auto& connection = guard.connection();
        // One transaction covers all 10,100 item rows, which spares a commit for each insert.
        auto transaction = db::Transaction::begin(connection).release_value();
        (void)connection.exec("INSERT INTO collections (id, name, data, created_at, updated_at) "
                              "VALUES ('bench', 'Bench', '{}', 1, 1)");
        // One prepared statement serves folders and requests alike. It is reset before each row's
        // values are bound, and the columns a folder lacks are bound to null.
        auto insert = db::Statement::prepare(connection,
            "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, created_at, "
            "updated_at) VALUES (?1, 'bench', ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, 1)")
                          .release_value();
        int index = 0;
        for (int folder = 0; folder < folder_count; ++folder) {
            auto folder_id = "folder-" + std::to_string(folder);
            (void)insert.reset();
            insert.bind(1, folder_id).bind_null(2).bind(3, "folder").bind(4, folder_id).bind(5, folder);
            insert.bind_null(6).bind_null(7).bind(8, "{}");
            (void)insert.run();
            // The position restarts at 0 in each folder, while the index runs on to keep the
            // request ids unique.
            for (int position = 0; position < requests_per_folder; ++position, ++index) {
                // 37 and 10,000 share no factor, so this is a permutation: each generated index
                // turns up exactly once. It also scatters neighbours over the folders: generated
                // request 0 sits in folder 0, request 1 in folder 29 and request 2 in folder 59.
                auto data = generated_request((index * 37) % (folder_count * requests_per_folder));
                (void)insert.reset();
                insert.bind(1, "request-" + std::to_string(index)).bind(2, folder_id).bind(3, "request");
                insert.bind(4, "Request " + std::to_string(index)).bind(5, position).bind(6, data.method);
                insert.bind(7, data.url).bind(8, documents::write_request_data(data));
                (void)insert.run();
            }
        }
        (void)transaction.commit();
    }
};

GeneratedCollection& collection()
{
    // Built on the first call and shared by the three benchmarks, which only read it. They call
    // this before their loops, so the inserts are not timed.
    static GeneratedCollection generated;
    return generated;
}

void find_duplicates_10k(benchmark::State& state)
{
    auto& generated = collection();
    std::size_t groups = 0;
    for (auto _ : state) {
        // The lock is taken and released within each iteration, so its small cost is part of the
        // figure.
        auto guard = generated.db->lock().release_value();
        auto found = db::find_duplicate_groups(guard.connection(), "bench").release_value();
        groups = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(find_duplicates_10k)->Unit(benchmark::kMillisecond);

void similar_requests_10k(benchmark::State& state)
{
    auto& generated = collection();
    // Generated index 1234 is also stored once in the collection, so the probe has the same
    // content as one of its rows.
    auto probe = generated_request(1234);
    std::size_t matches = 0;
    for (auto _ : state) {
        auto guard = generated.db->lock().release_value();
        auto found = db::find_similar_requests(guard.connection(), "bench", probe, std::nullopt).release_value();
        matches = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(matches);
}
// Milliseconds here and for the other two, so that the load time can be set directly against both
// searches.
BENCHMARK(similar_requests_10k)->Unit(benchmark::kMillisecond);

// The share of both searches spent reading and parsing the collection.
void load_collection_requests_10k(benchmark::State& state)
{
    auto& generated = collection();
    for (auto _ : state) {
        auto guard = generated.db->lock().release_value();
        auto requests = db::load_collection_requests(guard.connection(), "bench").release_value();
        benchmark::DoNotOptimize(requests);
    }
}
BENCHMARK(load_collection_requests_10k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
