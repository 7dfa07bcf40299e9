#pragma once

// What the import benchmarks share: one import into a fresh database, measured, and
// each import in a process of its own so that its memory peak is its own.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "db/database.h"
#include "importers/disk_reader.h"
#include "importers/import_run.h"
#include "testing/temp_dir.h"

namespace lk::bench {

// The peak resident memory of this process so far (VmHWM), in KiB.
inline long peak_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return 0;
}

struct ImportFigures {
    double seconds = 0;
    std::size_t collections = 0;
    std::uint64_t requests = 0;
    double peak_mb = 0;
    double before_mb = 0; // the peak before the import began
};

// Imports `path` into a fresh database: reading the files, converting and storing.
// A failure is printed after `what` and gives none.
inline std::optional<ImportFigures> measure_import(const char* what, const std::filesystem::path& path)
{
    testing::TempDir dir;
    auto db = db::open_database((dir / "larkspire.db").string()).release_value();
    ImportFigures figures;
    figures.before_mb = peak_kib() / 1024.0;
    auto start = std::chrono::steady_clock::now();
    auto sources = importers::read_import_paths({path}, Lang::En);
    importers::RunOptions options {Lang::En, importers::DirectMode {}, {}, {}};
    auto outcome = importers::run_import(*db, sources, options);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s failed: %s\n", what, outcome.error().display().c_str());
        return std::nullopt;
    }
    const auto& report = std::get<importers::ImportReport>(outcome.value());
    figures.collections = report.collections.size();
    for (const auto& entry : report.collections)
        figures.requests += entry.requests;
    figures.peak_mb = peak_kib() / 1024.0;
    return figures;
}

// Runs this program again with `args` (the program's name first) and waits for it;
// its exit code, or 1 when it did not exit.
inline int run_in_child(const std::vector<std::string>& args)
{
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace lk::bench
