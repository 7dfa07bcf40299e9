#pragma once

// Crew processes of one run: this program started again with LARKSPIRE_LOAD_CREW, each
// given its job line on its standard input, read by two threads (its lines and its
// error output), killed and always reaped when its owner lets go.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "load/crew_job.h"
#include "load/crew_lines.h"
#include "support/result.h"
#include "support/unique_fd.h"

namespace lk::load {

// One decoded line of crew `crew`, or none once its output ended.
struct CrewMessage {
    std::size_t crew = 0;
    std::optional<CrewSays> says;
};

class CrewChannel {
public:
    void send(CrewMessage message);
    std::optional<CrewMessage> receive_until(std::chrono::steady_clock::time_point deadline);
    std::optional<CrewMessage> try_receive();

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<CrewMessage> m_messages;
};

// The last 4096 bytes of a crew's error output, whole lines each ended by a line feed.
class ErrorTail {
public:
    void append_line(std::string_view line);
    std::string text() const;

private:
    mutable std::mutex m_lock;
    std::string m_text;
};

class CrewProcess {
public:
    CrewProcess(pid_t pid, UniqueFd input) : m_pid(pid), m_input(std::move(input)) { }
    ~CrewProcess();
    CrewProcess(const CrewProcess&) = delete;
    CrewProcess& operator=(const CrewProcess&) = delete;

    // Writes every byte to the crew's standard input; false when it cannot.
    bool write_input(std::string_view bytes);
    void kill();
    // Waits for the process to end (once).
    void wait();
    const std::shared_ptr<ErrorTail>& errors() const { return m_errors; }
    pid_t pid() const { return m_pid; }
    void adopt_readers(std::thread output, std::thread errors);

private:
    pid_t m_pid;
    bool m_reaped = false;
    UniqueFd m_input;
    std::shared_ptr<ErrorTail> m_errors = std::make_shared<ErrorTail>();
    std::thread m_output_reader;
    std::thread m_error_reader;
};

struct CrewSet {
    std::shared_ptr<CrewChannel> messages;
    std::vector<std::unique_ptr<CrewProcess>> crews;
};

struct CrewLaunch {
    const LoadPlan& plan;
    const network::Network& network;
    const std::vector<std::string>& jar;
    const std::optional<std::string>& trust;
    std::uint64_t crews = 1;
    std::uint64_t peak = 1;
    // The program to start; this program when empty.
    std::string program;
};

// Starts the crews, gives each its job and waits up to 30 s for every "R"; on failure
// every crew started is killed and reaped.
Result<CrewSet, std::string> launch_crews(const CrewLaunch& launch);
// The crews a run of `peak` users needs: one per 150.
std::uint64_t crew_count(std::uint64_t peak);

} // namespace lk::load
