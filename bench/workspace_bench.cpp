// Workspace commands on a generated workspace of 50 collections and 20,000
// requests, through the real dispatcher and a database file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/command_registry.h"
#include "app/setup.h"
#include "db/database.h"
#include "dispatch/app.h"
#include "dispatch/dispatcher.h"
#include "dispatch/runtime.h"
#include "shell/recording_shell.h"

namespace {

using lk::Json;

// Together these give 50 * 8 = 400 folders and 50 * 400 = 20,000 requests, so 20,450 rows with the
// collections.
constexpr int kCollections = 50;
constexpr int kFoldersPerCollection = 8;
constexpr int kRequestsPerCollection = 400;

// The saved form of one request, as JSON text. `n` goes into the URL and into the body, so the
// documents differ from each other. The body is itself JSON held in a string, hence the escaped
// quotes: for n = 7 it reads {"name":"{{name}}","n":7}. The {{...}} names are variables left
// unresolved.
std::string request_document(int n)
{
    return R"({"method":"POST","url":"{{base}}/users/{{id}}/orders/)" + std::to_string(n) +
        R"(?page={{page}}","params":[{"key":"page","value":"{{page}}","enabled":true,"description":""}],)"
        R"("headers":[{"key":"Authorization","value":"Bearer {{token}}","enabled":true,"description":""},)"
        R"({"key":"X-Trace","value":"{{$guid}}","enabled":false,"description":""}],)"
        R"("body":{"mode":"raw","raw":"{\"name\":\"{{name}}\",\"n\":)" +
        std::to_string(n) + R"(}","language":"json"},"auth":{"type":"inherit"},"description":"Creates an order"})";
}

// The app with its states over a fresh data folder, filled with the workspace.
class BenchWorkspace {
public:
    BenchWorkspace()
    {
        // mkdtemp replaces the X's in the string itself, so the folder's name is taken from
        // `pattern` only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "lk-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_dir = pattern;
        ::setenv("LARKSPIRE_DATA_DIR", m_dir.c_str(), 1);
        // The order matters. The data folder must be in the environment before setup_app, since
        // data_dir() reads it there; the app refers to the shell and the runtime, so both exist
        // first; and fill() needs the database that setup provides.
        m_runtime = std::make_unique<lk::dispatch::Runtime>(4, 4);
        m_app = std::make_unique<lk::dispatch::App>(m_shell, *m_runtime, lk::app::build_command_table());
        if (auto setup = lk::app::setup_app(*m_app); setup.is_error())
            throw std::runtime_error(setup.error().display());
        fill();
    }

    // The workers are joined while the app still exists, because a running command uses it. The
    // folder goes last, once the app and its states are gone.
    ~BenchWorkspace()
    {
        m_runtime->join();
        m_app.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Reads the answer back as a value, so a benchmark that uses it also pays for parsing any
    // written text. answer() leaves that out.
    Json call(const std::string& name, Json args = Json::object()) { return answer(name, std::move(args)).json(); }

    // The answer as the page receives it (written text is not read here).
    lk::dispatch::CommandValue answer(const std::string& name, Json args = Json::object())
    {
        // A promise can only be moved, so it is held by a shared pointer that the callback can
        // keep, whichever thread finishes the command.
        auto promise = std::make_shared<std::promise<lk::dispatch::CommandResult>>();
        auto future = promise->get_future();
        lk::dispatch::dispatch(*m_app,
            lk::dispatch::Call {name, std::move(args),
                [promise](lk::dispatch::CommandResult result) { promise->set_value(std::move(result)); }});
        // Blocks until the callback has run, which turns the asynchronous dispatch into a plain
        // call. An error becomes an exception that names the command.
        auto result = future.get();
        if (result.is_error())
            throw std::runtime_error(name + ": " + result.error().message());
        return result.release_value();
    }

private:
    // Inserts the rows directly, without going through the commands, so that filling stays quick.
    // The database lock is held throughout.
    void fill()
    {
        auto db = m_app->states().find<lk::db::Db>();
        auto guard = db->lock();
        auto& connection = guard.value().connection();
        // One transaction for all 20,450 rows. Without it SQLite would commit each insert on its
        // own, with a wait for the disk each time.
        auto transaction = lk::db::Transaction::begin(connection);
        auto collection = lk::db::Statement::prepare(connection,
            "INSERT INTO collections (id, name, sort, data, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 1, 1)");
        auto item = lk::db::Statement::prepare(connection,
            "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, created_at, "
            "updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, 1)");
        for (int c = 0; c < kCollections; ++c) {
            std::string cid = "c" + std::to_string(c);
            // Each statement is prepared once and reused for every row. SQLite refuses new
            // bindings on a statement that has been run until it is reset, so each run is followed
            // by a reset.
            collection.value().bind(1, cid).bind(2, "Collection " + std::to_string(c)).bind(3, c);
            collection.value().bind(4,
                R"({"description":"","auth":{"type":"bearer","bearerToken":"{{token}}"},)"
                R"("variables":[{"key":"base","value":"https://{{host}}","enabled":true,"secret":false}]})");
            (void)collection.value().run();
            (void)collection.value().reset();
            for (int f = 0; f < kFoldersPerCollection; ++f) {
                auto& s = item.value();
                // Folders sit at the top of their collection, so the parent is null, and they have
                // neither method nor URL.
                s.bind(1, cid + "-f" + std::to_string(f)).bind(2, cid).bind_null(3).bind(4, "folder");
                s.bind(5, "Folder " + std::to_string(f)).bind(6, f).bind_null(7).bind_null(8);
                s.bind(9, R"({"description":"","auth":{"type":"inherit"},"scripts":{"prerequest":"","test":""}})");
                (void)s.run();
                (void)s.reset();
            }
            for (int r = 0; r < kRequestsPerCollection; ++r) {
                auto& s = item.value();
                s.bind(1, cid + "-r" + std::to_string(r)).bind(2, cid);
                // Requests are dealt out to the folders in turn, and the quotient is the place
                // within the folder. Request 13 goes to folder 13 % 8 = 5 at position 13 / 8 = 1,
                // so each folder gets 50 requests, numbered 0 to 49.
                s.bind(3, cid + "-f" + std::to_string(r % kFoldersPerCollection)).bind(4, "request");
                s.bind(5, "Request " + std::to_string(r)).bind(6, r / kFoldersPerCollection).bind(7, "POST");
                s.bind(8, "{{base}}/users").bind(9, request_document(r));
                (void)s.run();
                (void)s.reset();
            }
        }
        (void)transaction.value().commit();
    }

    std::filesystem::path m_dir;
    lk::shell::RecordingShell m_shell;
    // Declared before the app so that it is destroyed after it; the app was built with a reference
    // to it.
    std::unique_ptr<lk::dispatch::Runtime> m_runtime;
    std::unique_ptr<lk::dispatch::App> m_app;
};

// Built on first use and shared by the benchmarks below, so the filling is done once, outside
// their timed loops. What one benchmark changes stays changed for those that run after it.
BenchWorkspace& workspace()
{
    static BenchWorkspace instance;
    return instance;
}

void BM_LoadWorkspace(benchmark::State& state)
{
    auto& bench = workspace();
    std::size_t items = 0;
    for (auto _ : state) {
        auto answer = bench.call("load_workspace");
        // Kept for the counter, which shows in the report how much one call loaded.
        items = answer["items"].size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_LoadWorkspace)->Unit(benchmark::kMillisecond);

// The same up to the answer's text, without reading it back as a value; the CPU time
// is the whole process's, the workers' that run the command included.
void BM_LoadWorkspaceText(benchmark::State& state)
{
    auto& bench = workspace();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto answer = bench.answer("load_workspace");
        bytes = answer.written_text().size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoadWorkspaceText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Saves the same request over and over. Its URL gets a new number each time, so consecutive saves
// differ in content. Copying the document into the arguments is part of the measured time.
void BM_SaveRequest(benchmark::State& state)
{
    auto& bench = workspace();
    Json data = lk::parse_json(request_document(7)).release_value();
    int n = 0;
    for (auto _ : state) {
        data["url"] = "{{base}}/saved/" + std::to_string(++n);
        benchmark::DoNotOptimize(bench.call("save_request", {{"id", "c3-r7"}, {"name", "Saved"}, {"data", data}}));
    }
}
BENCHMARK(BM_SaveRequest)->Unit(benchmark::kMicrosecond);

void BM_MoveItem(benchmark::State& state)
{
    auto& bench = workspace();
    int n = 0;
    for (auto _ : state) {
        // Back and forth between two folders of different collections, so that
        // every move also rewrites the subtree's collection.
        bool there = (n++ % 2) == 0;
        // Request 1 was put into folder 1 % 8 = 1 of c5, so the first move takes it to c6-f2 and
        // the second brings it home to c5-f1.
        benchmark::DoNotOptimize(bench.call("move_item",
            {{"id", "c5-r1"}, {"collectionId", there ? "c6" : "c5"}, {"parentId", there ? "c6-f2" : "c5-f1"},
                {"index", 10}}));
    }
}
BENCHMARK(BM_MoveItem)->Unit(benchmark::kMillisecond);

// Asks about a single collection, c9, with its 400 requests; the counter shows the number of
// entries in the answer.
void BM_VariableUsage(benchmark::State& state)
{
    auto& bench = workspace();
    std::size_t names = 0;
    for (auto _ : state) {
        auto answer = bench.call("variable_usage", {{"collectionId", "c9"}});
        names = answer.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(BM_VariableUsage)->Unit(benchmark::kMillisecond);

} // namespace

// Provides main(), which runs the benchmarks in the order they were registered. The loads
// therefore see the workspace before the saves and moves touch it.
BENCHMARK_MAIN();
