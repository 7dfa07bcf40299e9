// The whole import (reading, converting, storing into a fresh database) of GitHub's
// description and Kubernetes' Swagger 2.0 file, headless, each in a process of its
// own, beside openapi-to-postmanv2 reading, parsing and converting the same file.
// The figure as users see it, in the real window, is bench/openapi_import_window.mjs.
// Run ./dev build, (cd bench/openapi && npm ci), then build/bench/openapi_import_bench.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <zlib.h>

#include "import_measure.h"
#include "support/json.h"

using namespace lk;

namespace {

namespace fs = std::filesystem;

// The times and counts come from the JSON that the Node script prints. peak_mb is in MiB: the
// script reports KiB, and run_peer divides by 1024, so 524288 becomes 512.
struct PeerFigures {
    double ms = 0;
    double peak_mb = 0;
    std::size_t requests = 0;
};

// A file that cannot be opened gives an empty string, not an error, so the caller finds out only
// when it parses the text.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The gzip file unpacked into `to`; false when it cannot be read.
bool gunzip(const fs::path& from, const fs::path& to)
{
    gzFile in = gzopen(from.c_str(), "rb");
    if (!in)
        return false;
    std::ofstream out(to, std::ios::binary);
    char buffer[1 << 16];
    int got = 0;
    // gzread returns the number of bytes unpacked, 0 at the end of the data and a negative number
    // on a decoding error. The last value of `got` therefore tells the two endings apart after the
    // loop.
    while ((got = gzread(in, buffer, sizeof buffer)) > 0)
        out.write(buffer, got);
    gzclose(in);
    return got == 0;
}

// Runs inside the process that measure() starts with --run, so the peak memory of one description
// does not carry over into the next. The exit code is 1 when the import gives no figures.
int run_ours(const char* path)
{
    auto figures = bench::measure_import("import", path);
    if (!figures)
        return 1;
    std::printf("  larkspire (headless)   %8.0f ms  peak %7.1f MiB  %6llu requests\n", figures->seconds * 1000,
        figures->peak_mb, static_cast<unsigned long long>(figures->requests));
    return 0;
}

// Converts the description with Node in a child process and reads the figures from the file that
// caught its standard output. A script that fails, or output that is not JSON, gives nullopt.
std::optional<PeerFigures> run_peer(const fs::path& here, const fs::path& description, const fs::path& output)
{
    pid_t child = ::fork();
    if (child == 0) {
        // The redirected standard output survives the exec, so what the script prints lands in
        // `output`. The child leaves by _exit, which skips the parent's exit handlers and static
        // destructors.
        if (!std::freopen(output.c_str(), "w", stdout))
            ::_exit(1);
        fs::path script = here / "peer_convert.mjs";
        ::execlp("node", "node", "--max-old-space-size=8192", script.c_str(), description.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    // Only a normal exit with code 0 counts. The 127 from a failed exec, for instance when node is
    // not installed, ends here too.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    auto parsed = parse_json(read_text(output));
    if (parsed.is_error())
        return std::nullopt;
    const Json& answer = parsed.value();
    // The time is the sum of the script's own three steps, so starting Node and writing the answer
    // are left out.
    return PeerFigures {
        answer["read_ms"].get<double>() + answer["parse_ms"].get<double>() + answer["convert_ms"].get<double>(),
        answer["peak_kib"].get<double>() / 1024.0, answer["requests"].size()};
}

// Both sides get the same file one after the other, so they do not compete for the processor. The
// size is in decimal megabytes: 12,345,678 bytes print as 12.3 MB.
void measure(const char* name, const fs::path& here, const fs::path& description, const fs::path& temp)
{
    std::printf("%s (%.1f MB)\n", name, fs::file_size(description) / 1e6);
    bench::run_in_child({"openapi_import_bench", "--run", description.string()});
    if (auto peer = run_peer(here, description, temp / "peer.json"))
        std::printf("  openapi-to-postmanv2   %8.0f ms  peak %7.1f MiB  %6zu requests\n", peer->ms, peer->peak_mb,
            peer->requests);
    else
        std::printf("  openapi-to-postmanv2 failed\n");
}

} // namespace

int main(int argc, char** argv)
{
    // The same program serves as parent and child: with --run and a path it does one import and
    // leaves before any of the setup below.
    if (argc == 3 && std::string(argv[1]) == "--run")
        return run_ours(argv[2]);
    fs::path here = fs::path(LARKSPIRE_BENCH_DIR) / "openapi";
    fs::path github = here / "node_modules/@octokit/openapi/generated/api.github.com.json";
    fs::path kubernetes_gz = here / "node_modules/kubernetes-client/lib/specs/swagger-1.13.json.gz";
    testing::TempDir temp;
    fs::path kubernetes = temp / "kubernetes-1.13.json";
    // The Kubernetes file is unpacked here, before measuring, so neither side's time includes the
    // gzip work.
    if (!fs::exists(github) || !gunzip(kubernetes_gz, kubernetes)) {
        std::fprintf(stderr, "run npm ci in %s first\n", here.c_str());
        return 2;
    }
    measure("GitHub", here, github, temp.path());
    measure("Kubernetes 1.13 (Swagger 2.0)", here, kubernetes, temp.path());
    return 0;
}
