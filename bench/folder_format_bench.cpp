// The YAML folder format: writing and reading a collection of 5,000 requests,
// and the YAML loader's throughput beside the npm `yaml` parser's on the same text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/database.h"
#include "db/item_store.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "postman/v3_folder_reader.h"
#include "postman/v3_folder_writer.h"
#include "yaml/yaml_loader.h"

namespace {

using namespace lk;

// With a new folder every 100 requests this makes 50 folders.
constexpr int request_count = 5000;

class BenchDir {
public:
    BenchDir()
    {
        // A writable array, because mkdtemp fills in the X's in place.
        char name[] = "/tmp/lk-folder-bench-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("no temporary folder");
        // Set only once the folder exists. If the constructor throws, the destructor does not run,
        // so nothing is removed by mistake.
        m_path = name;
    }
    ~BenchDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Every third request is a POST with a JSON body, starting with index 0. The parameter rows repeat
// the query of the URL, and one header is disabled, so the files also hold a row that is switched
// off.
documents::RequestData sample_request(int i)
{
    documents::RequestData data = documents::default_request_data();
    data.method = i % 3 == 0 ? "POST" : "GET";
    data.url = "{{base}}/items/" + std::to_string(i) + "?page=1&q=text";
    data.params = {{.key = "page", .value = "1"}, {.key = "q", .value = "text"}};
    data.headers = {
        {.key = "Accept", .value = "application/json"}, {.key = "X-Trace", .value = "on", .enabled = false}};
    if (i % 3 == 0) {
        data.body.mode = "raw";
        data.body.raw = "{\n  \"name\": \"item " + std::to_string(i) + "\",\n  \"tags\": [\"a\", \"b\"]\n}";
        data.body.language = "json";
    }
    data.scripts.test = "pm.test('status', () => pm.response.to.have.status(200));";
    return data;
}

// The directory comes before the handle so that, in reverse order of destruction, the handle goes
// first and the files after it.
struct Collection {
    BenchDir dir;
    db::DbHandle db;

    Collection()
    {
        db = db::open_database((dir.path() / "larkspire.db").string()).release_value();
        auto guard = db->lock().release_value();
        auto& connection = guard.connection();
        // A single transaction around all the inserts avoids a commit for each of them.
        connection.exec("BEGIN").release_value();
        connection
            .exec("INSERT INTO collections (id, name, sort, data, created_at, updated_at) VALUES ('c', 'Bench', 0, "
                  "'{}', 1, 1)")
            .release_value();
        std::string folder;
        for (int i = 0; i < request_count; ++i) {
            if (i % 100 == 0) {
                // Keeps the id of the new folder, which becomes the parent of the next 100
                // requests. Index 0 opens the first folder, so the parent is set before any
                // request is inserted.
                folder = db::insert_item(connection,
                    {.collection_id = "c",
                        .kind = "folder",
                        .name = "Folder " + std::to_string(i / 100),
                        .data = documents::write_folder_data({})})
                             .release_value();
            }
            auto data = sample_request(i);
            db::insert_item(connection,
                {.collection_id = "c",
                    .parent_id = folder,
                    .kind = "request",
                    .name = "Request " + std::to_string(i),
                    .method = data.method,
                    .url = data.url,
                    .data = documents::write_request_data(data)})
                .release_value();
        }
        connection.exec("COMMIT").release_value();
    }
};

// The collection is made once, on first use, and lasts until the program ends.
Collection& collection()
{
    static Collection made;
    return made;
}

// Takes the database lock itself and holds it until the files are rendered, so a caller must not
// already hold it.
postman::V3Files render()
{
    auto guard = collection().db->lock().release_value();
    return postman::render_collection_files(guard.connection(), "c").release_value();
}

void BM_WriteFolder(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(render());
    // This extra render only counts the files and lies outside the timed loop.
    state.counters["files"] = static_cast<double>(render().entries.size());
}
BENCHMARK(BM_WriteFolder)->Unit(benchmark::kMillisecond);

// The files are rendered and gathered in memory beforehand, so the loop measures reading them
// without any disk access.
void BM_ReadFolder(benchmark::State& state)
{
    postman::V3FolderFiles folder {.name = "Bench", .unreadable = {}, .files = {}};
    std::size_t bytes = 0;
    // The range binds to a member of the temporary result, which keeps the whole result alive for
    // the loop.
    for (auto& file : render().entries) {
        // The size has to be read before the next line moves the text away.
        bytes += file.text.size();
        folder.files.emplace(file.path, std::move(file.text));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(postman::read_v3_folder(folder));
    // The bytes of one pass times the number of passes gives the throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ReadFolder)->Unit(benchmark::kMillisecond);

// One document holding every request file of the collection as a list item.
const std::string& big_yaml()
{
    // Built once, so the loader and the npm parser get identical text.
    static const std::string text = [] {
        std::string out;
        for (const auto& file : render().entries) {
            if (!file.path.ends_with(".request.yaml"))
                continue;
            bool first = true;
            std::size_t start = 0;
            while (start < file.text.size()) {
                auto end = file.text.find('\n', start);
                // The first line of a file opens a list item and the others are indented to match:
                // "a: 1" and "b: 2" become "- a: 1" and "  b: 2". Two spaces on every further line
                // keep the file's own nesting intact.
                out += first ? "- " : "  ";
                out += file.text.substr(start, end - start) + "\n";
                first = false;
                start = end + 1;
            }
        }
        return out;
    }();
    return text;
}

void BM_YamlLoad(benchmark::State& state)
{
    const std::string& text = big_yaml();
    for (auto _ : state)
        benchmark::DoNotOptimize(yaml::load_yaml(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_YamlLoad)->Unit(benchmark::kMillisecond);

// The npm `yaml` parser on the same text, timed inside node.
void BM_YamlLoadPeer(benchmark::State& state)
{
    BenchDir dir;
    std::ofstream(dir.path() / "big.yaml", std::ios::binary) << big_yaml();
    const char* source = std::getenv("LARKSPIRE_SOURCE_DIR");
    // The command changes into the peers folder first so that require('yaml') resolves from there.
    // With node -e, argv[1] is the first argument after the script, here the file. Dividing the
    // nanoseconds of five parses by 5e6 gives milliseconds per parse: 400,000,000 ns prints 80.
    std::string command = std::string("cd '") + (source ? source : ".") + "/tests/yaml/peers' && node -e \"" +
        "const {parse}=require('yaml');const t=require('fs').readFileSync(process.argv[1],'utf8');" +
        "const s=process.hrtime.bigint();for(let i=0;i<5;i++)parse(t);" +
        "console.log(Number(process.hrtime.bigint()-s)/5e6)\" '" + (dir.path() / "big.yaml").string() + "'";
    for (auto _ : state) {
        // The smart pointer calls pclose at the end of each iteration and on the early return,
        // which also waits for the shell to finish.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        char line[64] = {};
        // If the folder is missing, && keeps node from starting; if node or the package is
        // missing, nothing is printed either. Both cases end here as an empty read.
        if (!pipe || !std::fgets(line, sizeof line, pipe.get())) {
            state.SkipWithError("node or tests/yaml/peers is missing");
            return;
        }
        // The benchmark expects seconds, so a printed 80 becomes 0.08.
        state.SetIterationTime(std::atof(line) / 1000.0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(big_yaml().size() * state.iterations()));
}
// Manual time leaves out starting node and reading the file. The count is fixed at three because
// every iteration starts a process and parses five times.
BENCHMARK(BM_YamlLoadPeer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
