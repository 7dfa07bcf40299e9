#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace lk::testing {

// The standard output of a shell command run from the source tree's folder, or
// none when it did not exit with 0. For running peer tools that tests compare with.
inline std::optional<std::string> command_output(const std::string& command)
{
    const char* source_dir = std::getenv("LARKSPIRE_SOURCE_DIR");
    std::string line = std::string("cd '") + (source_dir ? source_dir : ".") + "' && " + command;
    struct Closer {
        int* status;
        void operator()(FILE* pipe) const { *status = pclose(pipe); }
    };
    int status = -1;
    std::string out;
    {
        std::unique_ptr<FILE, Closer> pipe(popen(line.c_str(), "r"), Closer {&status});
        if (!pipe)
            return std::nullopt;
        char buffer[65536];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
            out.append(buffer, read);
    }
    if (status != 0)
        return std::nullopt;
    return out;
}

} // namespace lk::testing
