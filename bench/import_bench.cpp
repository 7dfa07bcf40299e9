// Imports a large Postman collection and a ZIP of many collections into a fresh
// database, each in a child process of its own, and prints the time and the
// child's peak resident memory. Run by hand: build/bench/import_bench.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/database.h"
#include "importers/disk_reader.h"
#include "importers/import_run.h"
#include "importers/zip_builder.h"
#include "support/json.h"
#include "testing/temp_dir.h"

using namespace lk;

namespace {

Json request_item(int index)
{
    Json headers = Json::array();
    for (int h = 0; h < 8; ++h)
        headers.push_back({{"key", "X-Header-" + std::to_string(h)}, {"value", "value " + std::to_string(index * 8 + h)}});
    std::string body = "{\"id\":" + std::to_string(index) + ",\"payload\":\"" + std::string(1200, 'x') + "\"}";
    return {{"name", "Request " + std::to_string(index)},
        {"request", {{"method", index % 2 ? "POST" : "GET"},
                        {"url", "https://api.example.test/v1/items/" + std::to_string(index) + "?page=1&size=20"},
                        {"header", headers},
                        {"body", {{"mode", "raw"}, {"raw", body}, {"options", {{"raw", {{"language", "json"}}}}}}}}},
        {"event", Json::array({{{"listen", "test"}, {"script", {{"exec", Json::array({"pm.test('ok', () => pm.response.to.have.status(200));"})}}}}})}};
}

std::string collection_text(const std::string& name, int requests, int per_folder)
{
    Json folders = Json::array();
    for (int start = 0; start < requests; start += per_folder) {
        Json items = Json::array();
        for (int i = start; i < std::min(requests, start + per_folder); ++i)
            items.push_back(request_item(i));
        folders.push_back({{"name", "Folder " + std::to_string(start / per_folder)}, {"item", items}});
    }
    Json document = {{"info", {{"name", name}, {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
        {"item", folders}};
    return write_json(document);
}

// The process's peak resident memory so far (VmHWM), in KiB; a fresh process starts its own.
long peak_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return 0;
}

// Imports one path into a fresh database in this process and prints the figures.
int run_one(const char* what, const std::filesystem::path& path, std::uint64_t bytes)
{
    testing::TempDir dir;
    auto db = db::open_database((dir / "larkspire.db").string()).release_value();
    long before = peak_kib();
    auto start = std::chrono::steady_clock::now();
    auto sources = importers::read_import_paths({path}, Lang::En);
    importers::RunOptions options{Lang::En, importers::DirectMode{}, {}, {}};
    auto outcome = importers::run_import(*db, sources, options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s failed: %s\n", what, outcome.error().display().c_str());
        return 1;
    }
    const auto& report = std::get<importers::ImportReport>(outcome.value());
    std::uint64_t requests = 0;
    for (const auto& entry : report.collections)
        requests += entry.requests;
    std::printf("%-34s %5.1f MB in %6.3f s  %3zu collections %5llu requests  peak %6.1f MB (%5.1f MB before the import)\n",
        what, bytes / 1e6, seconds, report.collections.size(), static_cast<unsigned long long>(requests),
        peak_kib() / 1024.0, before / 1024.0);
    return 0;
}

// Each import in a fresh process of its own, so its peak is its own.
void measure(const char* what, const std::filesystem::path& path, std::uint64_t bytes)
{
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        auto size = std::to_string(bytes);
        execl("/proc/self/exe", "import_bench", "--run", what, path.c_str(), size.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--run")
        return run_one(argv[2], argv[3], std::stoull(argv[4]));
    testing::TempDir dir;
    auto large = collection_text("Large", 5000, 50);
    std::ofstream(dir / "large.json", std::ios::binary) << large;

    testing::ZipBuilder archive;
    std::uint64_t unpacked = 0;
    for (int c = 0; c < 200; ++c) {
        auto text = collection_text("Collection " + std::to_string(c), 25, 5);
        unpacked += text.size();
        archive.add({.name = "collections/c" + std::to_string(c) + ".json", .data = std::move(text), .deflate = true});
    }
    auto zip = archive.bytes();
    std::ofstream(dir / "many.zip", std::ios::binary) << zip;

    measure("5,000-request collection", dir / "large.json", large.size());
    measure("ZIP of 200 collections (unpacked)", dir / "many.zip", unpacked);
    return 0;
}
