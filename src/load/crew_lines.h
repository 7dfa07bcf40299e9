#pragma once

// The lines a crew writes on its standard output, one compact JSON value each: "R"
// (ready), {"S": sample}, {"T": telemetry} and {"E": end}; written through a 64 KiB
// buffer and read back line by line by the application.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "load/wire_sample.h"

namespace lk::load {

struct CrewReady { };
struct CrewTelemetry {
    std::uint64_t users = 0;
    std::uint64_t dropped = 0;
    double cpu = 0; // seconds of processor time since the crew started
    std::uint64_t memory = 0;
};
struct CrewEnd {
    std::string reason;
    std::optional<std::string> message;
};

using CrewSays = std::variant<CrewReady, std::unique_ptr<WireSample>, CrewTelemetry, CrewEnd>;

// The line of a value, without its line feed.
std::string crew_line(const CrewSays& says);
void append_sample_json(std::string& out, const WireSample& sample);
// {"headers":[[name,value],…],"body":…}
void append_error_sample_json(std::string& out, const ErrorSample& sample);
// None for a line that does not decode.
std::optional<CrewSays> decode_crew_line(std::string_view line);

// The crew's writer of lines on a file descriptor (its standard output).
class CrewLineWriter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t buffer_size = 65'536;

    explicit CrewLineWriter(int fd = 1) : m_fd(fd) { m_buffer.reserve(buffer_size); }
    // Appends the line; the buffer is written out first when it cannot take it.
    void write(const CrewSays& says);
    // Writes out everything buffered; failures are ignored.
    void flush();
    Clock::time_point last_flush() const { return m_last_flush; }

private:
    void write_out(std::string_view bytes);

    int m_fd;
    std::string m_buffer;
    Clock::time_point m_last_flush = Clock::now();
};

} // namespace lk::load
