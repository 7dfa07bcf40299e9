// Imports a large Postman collection and a ZIP of many collections into a fresh
// database, each in a child process of its own, and prints the time and the
// child's peak resident memory. Run by hand: build/bench/import_bench.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "importers/zip_builder.h"
#include "import_measure.h"
#include "support/json.h"

using namespace lk;

namespace {

Json request_item(int index)
{
    Json headers = Json::array();
    for (int h = 0; h < 8; ++h)
        headers.push_back(
            {{"key", "X-Header-" + std::to_string(h)}, {"value", "value " + std::to_string(index * 8 + h)}});
    std::string body = "{\"id\":" + std::to_string(index) + ",\"payload\":\"" + std::string(1200, 'x') + "\"}";
    return {{"name", "Request " + std::to_string(index)},
        {"request",
            {{"method", index % 2 ? "POST" : "GET"},
                {"url", "https://api.example.test/v1/items/" + std::to_string(index) + "?page=1&size=20"},
                {"header", headers},
                {"body", {{"mode", "raw"}, {"raw", body}, {"options", {{"raw", {{"language", "json"}}}}}}}}},
        {"event",
            Json::array({{{"listen", "test"},
                {"script", {{"exec", Json::array({"pm.test('ok', () => pm.response.to.have.status(200));"})}}}}})}};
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
    Json document = {
        {"info", {{"name", name}, {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
        {"item", folders}};
    return write_json(document);
}

// The process's peak resident memory so far (VmHWM), in KiB; a fresh process starts its own.
// Imports one path into a fresh database in this process and prints the figures.
int run_one(const char* what, const std::filesystem::path& path, std::uint64_t bytes)
{
    auto figures = bench::measure_import(what, path);
    if (!figures)
        return 1;
    std::printf(
        "%-34s %5.1f MB in %6.3f s  %3zu collections %5llu requests  peak %6.1f MB (%5.1f MB before the import)\n",
        what, bytes / 1e6, figures->seconds, figures->collections, static_cast<unsigned long long>(figures->requests),
        figures->peak_mb, figures->before_mb);
    return 0;
}

// Each import in a fresh process of its own, so its peak is its own.
void measure(const char* what, const std::filesystem::path& path, std::uint64_t bytes)
{
    bench::run_in_child({"import_bench", "--run", what, path.string(), std::to_string(bytes)});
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
