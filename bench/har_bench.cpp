// Imports a 50 MB HAR log of 10,000 entries into a fresh database in a child
// process and prints the time and the child's peak resident memory.
// Run by hand: build/bench/har_bench.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "import_measure.h"
#include "support/json.h"

using namespace lk;

namespace {

constexpr int entry_count = 10'000;

// Numbering by index * count + h gives each entry its own values: with 12 headers, entry 2 gets 24
// to 35.
Json header_list(int index, int count)
{
    Json headers = Json::array();
    for (int h = 0; h < count; ++h)
        headers.push_back(
            {{"name", "X-Header-" + std::to_string(h)}, {"value", "value " + std::to_string(index * count + h)}});
    return headers;
}

// A browser-like entry of about 5 KB: headers, a JSON body on every other call, a JSON response.
Json har_entry(int index)
{
    // The host number is index % 4, which spreads the entries over api0 to api3. As odd indexes
    // are POST, api1 and api3 see only POST and the other two only GET. HAR writes -1 for a size
    // that is not known.
    Json request {{"method", index % 2 ? "POST" : "GET"},
        {"url",
            "https://api" + std::to_string(index % 4) + ".example.test/v1/items/" + std::to_string(index) + "?page=1"},
        {"httpVersion", "HTTP/1.1"}, {"headers", header_list(index, 12)}, {"queryString", Json::array()},
        {"cookies", Json::array()}, {"headersSize", -1}, {"bodySize", -1}};
    if (index % 2)
        request["postData"] = {{"mimeType", "application/json"},
            {"text", "{\"id\":" + std::to_string(index) + ",\"payload\":\"" + std::string(1000, 'p') + "\"}"}};
    Json response {{"status", 200}, {"statusText", "OK"}, {"httpVersion", "HTTP/1.1"},
        {"headers", header_list(index, 8)}, {"cookies", Json::array()},
        {"content",
            {{"size", 3000}, {"mimeType", "application/json"},
                {"text", "{\"data\":\"" + std::string(3000, 'r') + "\"}"}}},
        {"redirectURL", ""}, {"headersSize", -1}, {"bodySize", -1}};
    // The total of 12.5 is the sum of the three timings, 1 + 10 + 1.5.
    return {{"startedDateTime", "2026-01-01T00:00:00.000Z"}, {"time", 12.5}, {"request", request},
        {"response", response}, {"cache", Json::object()}, {"timings", {{"send", 1}, {"wait", 10}, {"receive", 1.5}}},
        {"_resourceType", "fetch"}};
}

// Runs in the child. The byte count comes from the parent, while the request count comes from the
// import itself, so the printed line shows what was generated beside what was imported.
int run_one(const std::filesystem::path& path, std::uint64_t bytes)
{
    auto figures = bench::measure_import("the import", path);
    if (!figures)
        return 1;
    std::printf("HAR %5.1f MB, %d entries: %6.3f s, %llu requests, peak %6.1f MB (%5.1f MB before the import)\n",
        bytes / 1e6, entry_count, figures->seconds, static_cast<unsigned long long>(figures->requests),
        figures->peak_mb, figures->before_mb);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The child's form: program name, --run, path and size. It must be handled before anything is
    // generated, or the log would be built again in the child.
    if (argc == 4 && std::string(argv[1]) == "--run")
        return run_one(argv[2], std::stoull(argv[3]));
    testing::TempDir dir;
    Json entries = Json::array();
    for (int i = 0; i < entry_count; ++i)
        entries.push_back(har_entry(i));
    // The entries are moved because a copy would double a tree of 10,000 entries.
    auto text = write_json(Json {{"log",
        {{"version", "1.2"}, {"creator", {{"name", "bench"}, {"version", "1"}}}, {"entries", std::move(entries)}}}});
    auto path = dir / "large.har";
    // The temporary stream closes with the statement, so the child finds the whole file.
    std::ofstream(path, std::ios::binary) << text;
    // The child's status becomes the exit code, so a failed import shows in the shell.
    return bench::run_in_child({"har_bench", "--run", path.string(), std::to_string(text.size())});
}
