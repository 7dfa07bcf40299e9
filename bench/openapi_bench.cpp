// A large real description (GitHub's, from the npm package @octokit/openapi) converted
// by our converter and by openapi-to-postmanv2 in the same run: times, peak memories
// and whether both found the same operations. Run ./dev build, then
// (cd bench/openapi && npm ci) and build/bench/openapi_bench [description.json].
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "importers/openapi/openapi_to_postman.h"
#include "support/json.h"

namespace {

namespace fs = std::filesystem;
using lk::Json;

// Converts one OpenAPI description with this project's converter and with a Node peer, then
// compares times, peak memory and the operations found. Each conversion runs in a forked child
// that leaves a JSON answer in a file, and finish_child turns either answer into a Run, so both
// sides must write the same keys. Operations are kept as "METHOD path" strings in a set, which
// lets main count those the peer has and ours lacks. ok is set only after the whole answer is
// read, so a partly filled Run counts as failed.
struct Run {
    double parse_ms = 0;
    double convert_ms = 0;
    long peak_kib = 0;
    std::set<std::string> requests;
    bool ok = false;
};

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A Postman path back in template form: ":name" segments as "{name}".
std::string path_template(std::string_view path)
{
    std::string out;
    std::size_t start = 0;
    // "/users/:id" splits into an empty segment, "users" and ":id", and comes out as
    // "/users/{id}". A lone ":" is kept as it is.
    while (true) {
        std::size_t end = path.find('/', start);
        std::string_view segment = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (segment.size() > 1 && segment.front() == ':')
            out += "{" + std::string(segment.substr(1)) + "}";
        else
            out += segment;
        if (end == std::string_view::npos)
            return out;
        out += '/';
        start = end + 1;
    }
}

// An entry with an "item" key is a folder and is entered recursively. The same method and path
// found in two folders counts once.
void collect_requests(const Json& items, std::set<std::string>& out)
{
    for (const auto& item : items) {
        if (item.contains("item")) {
            collect_requests(item["item"], out);
            continue;
        }
        std::string raw = item["request"]["url"]["raw"];
        // The raw URL must begin with the 11 characters of "{{baseUrl}}", which are cut unchecked.
        // A GET of "{{baseUrl}}/pets/:id?limit=1" becomes "GET /pets/{id}"; without a "?" the
        // whole path is kept.
        std::string path = raw.substr(std::string("{{baseUrl}}").size());
        out.insert(item["request"]["method"].get<std::string>() + " " + path_template(path.substr(0, path.find('?'))));
    }
}

// Reads the child's answer from `output` and its peak memory from wait4.
Run finish_child(pid_t child, const fs::path& output)
{
    Run run;
    int status = 0;
    rusage usage {};
    // A failed wait, a death by signal and a non-zero exit all return here with ok still false.
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    // The usage from wait4 covers this child alone, so earlier rounds do not raise the figure;
    // Linux gives it in KiB.
    run.peak_kib = usage.ru_maxrss;
    auto parsed = lk::parse_json(read_text(output));
    if (parsed.is_error())
        return run;
    const Json& answer = parsed.value();
    run.parse_ms = answer["parse_ms"].get<double>();
    run.convert_ms = answer["convert_ms"].get<double>();
    for (const auto& request : answer["requests"])
        run.requests.insert(request.get<std::string>());
    run.ok = true;
    return run;
}

// Our conversion in a child process of its own, so that its peak memory is its own.
Run run_ours(const fs::path& description, const fs::path& output)
{
    pid_t child = ::fork();
    if (child == 0) {
        std::string text = read_text(description);
        // The clock starts after the file is read, so parse_ms covers JSON parsing only.
        // Collecting and writing the requests falls outside both times but still counts towards
        // the child's peak memory.
        auto started = std::chrono::steady_clock::now();
        auto document = lk::parse_json(text);
        if (document.is_error())
            ::_exit(1);
        auto parsed = std::chrono::steady_clock::now();
        auto converted = lk::openapi::openapi_to_postman(document.value(), "description");
        auto done = std::chrono::steady_clock::now();
        std::set<std::string> requests;
        collect_requests(converted.collection["item"], requests);
        Json answer = {{"parse_ms", std::chrono::duration<double, std::milli>(parsed - started).count()},
            {"convert_ms", std::chrono::duration<double, std::milli>(done - parsed).count()},
            {"requests", Json::array()}};
        for (const auto& request : requests)
            answer["requests"].push_back(request);
        // The temporary stream is flushed and closed at the end of this statement, which matters
        // because _exit would not flush it.
        std::ofstream(output) << lk::write_json(answer);
        ::_exit(0);
    }
    return finish_child(child, output);
}

Run run_peer(const fs::path& script, const fs::path& description, const fs::path& output)
{
    pid_t child = ::fork();
    if (child == 0) {
        // Standard output is redirected before the exec and inherited by node, so whatever the
        // script prints becomes the answer file. Exit code 127 is reached only when node cannot be
        // started.
        std::FILE* out = std::freopen(output.c_str(), "w", stdout);
        if (!out)
            ::_exit(1);
        ::execlp("node", "node", "--max-old-space-size=8192", script.c_str(), description.c_str(), nullptr);
        ::_exit(127);
    }
    return finish_child(child, output);
}

} // namespace

int main(int argc, char** argv)
{
    fs::path here = fs::path(LARKSPIRE_BENCH_DIR) / "openapi";
    fs::path description = argc > 1 ? fs::path(argv[1])
                                    : here / "node_modules/@octokit/openapi/generated/api.github.com.json";
    if (!fs::exists(description)) {
        std::fprintf(stderr, "no description at %s: run npm ci in %s\n", description.c_str(), here.c_str());
        return 2;
    }
    fs::path temp = fs::temp_directory_path() / ("openapi-bench-" + std::to_string(::getpid()));
    fs::create_directories(temp);
    std::printf("description: %s (%.1f MB)\n", description.c_str(), fs::file_size(description) / 1e6);
    // Emptied before the first fork; otherwise freopen in the peer's child would flush its own
    // copy of the pending text and print it twice.
    std::fflush(stdout);

    // Ours is fast enough to take the best conversion of three; the peer runs once.
    Run ours;
    // ours starts with convert_ms at 0, which no run could beat, hence the test for round 0. The
    // parse time and peak shown come from the round with the fastest conversion and are not
    // minimums of their own.
    for (int round = 0; round < 3; ++round) {
        Run run = run_ours(description, temp / "ours.json");
        if (!run.ok) {
            std::fprintf(stderr, "our conversion failed\n");
            return 1;
        }
        if (round == 0 || run.convert_ms < ours.convert_ms)
            ours = std::move(run);
    }
    Run peer = run_peer(here / "peer_convert.mjs", description, temp / "peer.json");
    fs::remove_all(temp);
    if (!peer.ok) {
        std::fprintf(stderr, "the peer's conversion failed\n");
        return 1;
    }
    // Counted in one direction: operations that only our converter finds are not reported. A
    // single missing one makes the exit code 1.
    std::size_t missing = std::count_if(peer.requests.begin(), peer.requests.end(),
        [&](const std::string& request) { return !ours.requests.contains(request); });
    std::printf("%-22s %12s %12s %16s %10s\n", "converter", "parse (ms)", "convert (ms)", "peak RSS (MiB)", "requests");
    for (const auto& [name, run] :
        {std::pair<const char*, const Run&> {"larkspire", ours}, {"openapi-to-postmanv2", peer}})
        std::printf("%-22s %12.1f %12.1f %16.1f %10zu\n", name, run.parse_ms, run.convert_ms, run.peak_kib / 1024.0,
            run.requests.size());
    std::printf("conversion time ratio (peer / ours): %.1fx\n", peer.convert_ms / ours.convert_ms);
    std::printf("text-to-collection time ratio (peer / ours): %.1fx\n",
        (peer.parse_ms + peer.convert_ms) / (ours.parse_ms + ours.convert_ms));
    std::printf("peer requests we do not make: %zu\n", missing);
    return missing == 0 ? 0 : 1;
}
