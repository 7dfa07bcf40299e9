#include "app/base/child_memory.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace lk::app {

namespace {

struct ProcessStat {
    std::string name;
    long parent = 0;
};

// /proc/<pid>/stat: "pid (name) state ppid ...", where the name may hold spaces and parentheses.
std::optional<ProcessStat> read_stat(const std::filesystem::path& folder)
{
    std::ifstream file(folder / "stat");
    std::string text;
    if (!std::getline(file, text))
        return std::nullopt;
    auto open = text.find('(');
    auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    ProcessStat stat {.name = text.substr(open + 1, close - open - 1)};
    if (!(rest >> state >> stat.parent))
        return std::nullopt;
    return stat;
}

std::optional<std::uint64_t> resident_bytes(const std::filesystem::path& folder)
{
    std::ifstream file(folder / "statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    if (!(file >> size >> resident))
        return std::nullopt;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// This process's children as each of its threads lists them: a few small reads, not
// one per process of the system. None when the kernel keeps no such lists.
std::optional<std::vector<std::filesystem::path>> listed_children()
{
    std::error_code error;
    std::vector<std::filesystem::path> children;
    bool listed = false;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error)) {
        std::ifstream file(task->path() / "children");
        if (!file)
            continue;
        listed = true;
        for (long pid = 0; file >> pid;)
            children.push_back(std::filesystem::path("/proc") / std::to_string(pid));
    }
    if (!listed)
        return std::nullopt;
    return children;
}

// Every process of the system whose parent is this one.
std::vector<std::filesystem::path> scanned_children()
{
    long self = static_cast<long>(getpid());
    std::vector<std::filesystem::path> children;
    std::error_code error;
    // Processes come and go while the folder is read: one that is gone is left out.
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        auto stat = read_stat(entry->path());
        if (stat && stat->parent == self)
            children.push_back(entry->path());
    }
    return children;
}

} // namespace

std::optional<std::uint64_t> children_resident_bytes(std::string_view name)
{
    constexpr std::size_t kernel_name_length = 15;
    auto wanted = name.substr(0, kernel_name_length);
    long self = static_cast<long>(getpid());
    std::optional<std::uint64_t> total;
    auto children = listed_children();
    for (const auto& folder : children ? *children : scanned_children()) {
        auto stat = read_stat(folder);
        if (!stat || stat->parent != self || stat->name != wanted)
            continue;
        if (auto bytes = resident_bytes(folder))
            total = total.value_or(0) + *bytes;
    }
    return total;
}

} // namespace lk::app
