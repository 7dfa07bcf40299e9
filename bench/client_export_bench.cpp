// Imports large Insomnia v4 (JSON), Insomnia v5 (YAML) and Hoppscotch exports of
// 10,000 requests each into fresh databases, each in a child process, and prints
// the time and the child's peak resident memory.
// Run by hand: build/bench/client_export_bench.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "import_measure.h"
#include "support/json.h"

using namespace lk;

namespace {

constexpr int request_count = 10'000;
// At 20 requests a folder, 10,000 requests make 500 folders. The generators open a folder whenever
// the index is a multiple of this number, so index 0 opens the first one before any request needs
// it.
constexpr int requests_per_folder = 20;

// The body is JSON held as a string, so its quotes are escaped once more when the export is
// written. The 1,500 letters of the note account for much of each request's size.
std::string payload(int index)
{
    return "{\"id\": " + std::to_string(index) + ", \"note\": \"" + std::string(1500, 'n') + "\"}";
}

// The values are numbered index * count + i, so no two requests share one: with a count of 10,
// request 3 gets the numbers 30 to 39. The key name is a parameter because Insomnia entries use
// "name" where Hoppscotch entries use "key".
Json pairs(const char* key_name, int index, int count, const char* prefix)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{key_name, "X-Header-" + std::to_string(i)},
            {"value", std::string(prefix) + std::to_string(index * count + i)}});
    return list;
}

// Builds the v4 shape; the v5 export reuses it and replaces the fields that differ. Odd indexes
// become POST and even ones GET, but both carry the JSON body.
Json insomnia_request(int index, const std::string& parent)
{
    return {{"_id", "req_" + std::to_string(index)}, {"_type", "request"}, {"parentId", parent},
        {"name", "Request " + std::to_string(index)}, {"metaSortKey", -index}, {"method", index % 2 ? "POST" : "GET"},
        {"url", "{{ _.base_url }}/items/" + std::to_string(index) + "?page=1"},
        {"headers", pairs("name", index, 10, "{{ _.token }}-")},
        {"parameters", Json::array({{{"name", "q"}, {"value", "x"}}})},
        {"authentication", {{"type", "bearer"}, {"token", "{{ _.token }}"}}},
        {"body", {{"mimeType", "application/json"}, {"text", payload(index)}}}};
}

// The v4 export is one flat list in which parentId alone ties a request to its folder and a folder
// to the workspace.
Json insomnia_v4_export()
{
    Json resources = Json::array();
    resources.push_back({{"_id", "wrk_bench"}, {"_type", "workspace"}, {"name", "Bench"}, {"scope", "collection"}});
    resources.push_back({{"_id", "env_base"}, {"_type", "environment"}, {"parentId", "wrk_bench"}, {"name", "Base"},
        {"data", {{"base_url", "http://127.0.0.1:1"}, {"token", "t"}}}});
    for (int i = 0; i < request_count; ++i) {
        auto folder = "fld_" + std::to_string(i / requests_per_folder);
        // The folder entry goes in just before its first request: index 40 pushes fld_2, and
        // indexes 41 to 59 only name it as their parent.
        if (i % requests_per_folder == 0)
            resources.push_back(
                {{"_id", folder}, {"_type", "request_group"}, {"parentId", "wrk_bench"}, {"name", folder}});
        resources.push_back(insomnia_request(i, folder));
    }
    return {{"_type", "export"}, {"__export_format", 4}, {"resources", std::move(resources)}};
}

// Here the folders hold their requests as children, so the position in the tree says what parentId
// says in v4.
Json insomnia_v5_export()
{
    Json folders = Json::array();
    for (int i = 0; i < request_count; ++i) {
        if (i % requests_per_folder == 0)
            folders.push_back(
                {{"name", "Folder " + std::to_string(i / requests_per_folder)}, {"children", Json::array()}});
        Json request = insomnia_request(i, "");
        // These three fields belong to the flat v4 list. The id moves under "meta", and the parent
        // was passed in empty because nesting replaces it.
        request.erase("_id");
        request.erase("_type");
        request.erase("parentId");
        request["meta"] = {{"id", "req_" + std::to_string(i)}};
        folders.back()["children"].push_back(std::move(request));
    }
    return {{"type", "collection.insomnia.rest/5.0"}, {"name", "Bench"}, {"meta", {{"id", "wrk_bench"}}},
        {"collection", std::move(folders)},
        {"environments", {{"name", "Base"}, {"data", {{"base_url", "http://127.0.0.1:1"}, {"token", "t"}}}}}};
}

// Same size and folder layout as the Insomnia exports, with the variables written as <<name>> and
// the URL under "endpoint".
Json hoppscotch_export()
{
    Json folders = Json::array();
    for (int i = 0; i < request_count; ++i) {
        if (i % requests_per_folder == 0)
            folders.push_back({{"name", "Folder " + std::to_string(i / requests_per_folder)},
                {"folders", Json::array()}, {"requests", Json::array()}});
        folders.back()["requests"].push_back({{"name", "Request " + std::to_string(i)},
            {"method", i % 2 ? "POST" : "GET"}, {"endpoint", "<<base>>/items/" + std::to_string(i) + "?page=1"},
            {"headers", pairs("key", i, 10, "<<token>>-")},
            {"params", Json::array({{{"key", "q"}, {"value", "x"}, {"active", true}}})},
            {"auth", {{"authType", "bearer"}, {"authActive", true}, {"token", "<<token>>"}}},
            {"body", {{"contentType", "application/json"}, {"body", payload(i)}}},
            {"testScript", "pw.test('ok', () => {});"}});
    }
    return {{"v", 2}, {"name", "Bench"}, {"folders", std::move(folders)}, {"requests", Json::array()},
        {"variables", Json::array({{{"key", "base"}, {"value", "http://127.0.0.1:1"}}})}};
}

// Block-style YAML with every text double-quoted (JSON's escapes are YAML's).
void append_yaml(std::string& out, const Json& value, int indent)
{
    // The value must be an object or an array, as only those are walked below. Scalars are written
    // by the caller's level, on the line of their key or dash.
    const std::string pad(indent, ' ');
    // An empty object or array has no lines to put in a block, so it is written inline as {} or []
    // like a scalar.
    auto scalar_or_empty = [](const Json& child) { return !child.is_structured() || child.empty(); };
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            out += pad;
            append_json_string(out, key);
            out += ":";
            if (scalar_or_empty(child)) {
                out += " " + write_json(child) + "\n";
            } else {
                out += "\n";
                // The nested block starts on its own line, two spaces deeper: {"a":[1]} becomes
                // "a": followed by an indented "- 1".
                append_yaml(out, child, indent + 2);
            }
        }
    } else {
        for (const auto& child : value) {
            out += pad + "-";
            if (scalar_or_empty(child)) {
                out += " " + write_json(child) + "\n";
            } else {
                out += "\n";
                append_yaml(out, child, indent + 2);
            }
        }
    }
}

// Runs in the child, so the peak it prints leaves out the memory the parent spent on generating
// the exports.
int run_one(const std::filesystem::path& path, const std::string& label)
{
    auto figures = bench::measure_import("the import", path);
    if (!figures)
        return 1;
    std::printf("%-22s %5.1f MB: %6.3f s, %llu requests, peak %6.1f MB (%5.1f MB before the import)\n", label.c_str(),
        std::filesystem::file_size(path) / 1e6, figures->seconds, static_cast<unsigned long long>(figures->requests),
        figures->peak_mb, figures->before_mb);
    return 0;
}

// Starts this program again with four arguments, the program name included, which is the form main
// recognises as a child's run.
int run_in_child(const std::filesystem::path& path, const std::string& label)
{
    return bench::run_in_child({"client_export_bench", "--run", path.string(), label});
}

} // namespace

int main(int argc, char** argv)
{
    // This test comes first so that a child goes straight to the import and generates nothing.
    if (argc == 4 && std::string(argv[1]) == "--run")
        return run_one(argv[2], argv[3]);
    testing::TempDir dir;
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // child opens it.
    std::ofstream(dir / "bench.insomnia.json", std::ios::binary) << write_json(insomnia_v4_export());
    std::string yaml;
    append_yaml(yaml, insomnia_v5_export(), 0);
    std::ofstream(dir / "bench.insomnia.yaml", std::ios::binary) << yaml;
    std::ofstream(dir / "bench.hoppscotch.json", std::ios::binary) << write_json(hoppscotch_export());
    int status = run_in_child(dir / "bench.insomnia.json", "Insomnia v4 JSON");
    // The statuses are combined with |=, so a failed import still lets the others run but makes
    // the exit code nonzero.
    status |= run_in_child(dir / "bench.insomnia.yaml", "Insomnia v5 YAML");
    status |= run_in_child(dir / "bench.hoppscotch.json", "Hoppscotch collection");
    return status;
}
