/*
 * Starts the crews of a load test as child processes, writes each its job line on standard input
 * and waits until all report ready. Two threads read each crew: one decodes its output into a
 * channel shared by all crews, the other keeps the tail of its error output for failure texts. A
 * launch returns every crew ready, or kills and reaps those it started and returns a text.
 * Afterwards the caller goes on receiving from the channel in the set.
 */
#include "load/crew_launcher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "load/fd_lines.h"
#include "support/utf8.h"

extern char** environ;

namespace lk::load {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t tail_limit = 4096;
constexpr auto ready_wait = std::chrono::seconds(30);

std::string system_text(int error) { return std::strerror(error); }

// The body of "load-crew-N": the crew's lines onto the channel, then one end of output.
void read_crew_output(std::shared_ptr<CrewChannel> channel, UniqueFd pipe, std::size_t crew)
{
    FdLines lines(pipe.get());
    while (auto line = lines.next()) {
        // A line that is not UTF-8 ends the reading just as a closed pipe does, and the end
        // message below still follows.
        if (!is_valid_utf8(*line))
            break;
        if (auto says = decode_crew_line(without_line_end(*line)))
            channel->send(CrewMessage {crew, std::move(says)});
    }
    // A message without content is the last one from this crew; receivers take it as the end of
    // its output.
    channel->send(CrewMessage {crew, std::nullopt});
}

// The body of "load-crew-N-errors".
void read_crew_errors(std::shared_ptr<ErrorTail> tail, UniqueFd pipe)
{
    FdLines lines(pipe.get());
    while (auto line = lines.next()) {
        if (!is_valid_utf8(*line))
            break;
        tail->append_line(without_line_end(*line));
    }
}

std::thread named_thread(std::string name, std::function<void()> body)
{
    try {
        return std::thread([name = std::move(name), body = std::move(body)] {
            // Linux refuses thread names longer than 15 characters, so "load-crew-12-errors" is
            // cut to "load-crew-12-er".
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            body();
        });
    } catch (const std::system_error&) {
        // This thread is not joinable, which the destructor of CrewProcess tests before joining.
        return {};
    }
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

std::optional<Pipe> make_pipe()
{
    int fds[2];
    // Close-on-exec keeps these ends out of crews spawned later. A later crew holding a write end
    // would keep an earlier crew's reader from ever seeing the end of its pipe.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    return Pipe {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The environment of a crew: this one with LARKSPIRE_LOAD_CREW=1.
std::vector<std::string> crew_environment()
{
    std::vector<std::string> out;
    // An inherited entry is left out, so the variable appears exactly once.
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with("LARKSPIRE_LOAD_CREW="))
            out.emplace_back(*entry);
    out.emplace_back("LARKSPIRE_LOAD_CREW=1");
    return out;
}

// A spawned crew with its three pipes, or the system's text.
Result<std::unique_ptr<CrewProcess>, std::string> spawn_crew(
    const std::string& program, std::shared_ptr<CrewChannel> channel, std::size_t crew)
{
    auto in = make_pipe();
    auto out = make_pipe();
    auto err = make_pipe();
    if (!in || !out || !err)
        return system_text(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Duplicates made by dup2 do not carry close-on-exec, so the crew keeps its ends as
    // descriptors 0, 1 and 2 and loses the originals.
    posix_spawn_file_actions_adddup2(&actions, in->read.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out->write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err->write.get(), STDERR_FILENO);
    auto environment = crew_environment();
    // Holds pointers into the strings of environment, which must be complete before this is filled
    // and must live until the spawn returns.
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    // Returns the error number itself rather than setting errno.
    int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return system_text(error);
    // From here the child has an owner whose destructor kills and reaps it.
    auto process = std::make_unique<CrewProcess>(pid, std::move(in->write));
    std::string number = std::to_string(crew + 1);
    // std::function needs a copyable callable, so the descriptor travels in a shared pointer and
    // is moved out when the thread runs. Thread names count from 1, messages from 0.
    auto output = named_thread(
        "load-crew-" + number, [channel, fd = std::make_shared<UniqueFd>(std::move(out->read)), crew]() mutable {
            read_crew_output(channel, std::move(*fd), crew);
        });
    auto errors = named_thread("load-crew-" + number + "-errors",
        [tail = process->errors(), fd = std::make_shared<UniqueFd>(std::move(err->read))]() mutable {
            read_crew_errors(tail, std::move(*fd));
        });
    process->adopt_readers(std::move(output), std::move(errors));
    // Leaving closes this process's copies of the crew's own ends; while its write ends stayed
    // open here, the readers could not reach the end.
    return process;
}

std::string cut_line_end(std::string text)
{
    if (text.ends_with('\n'))
        text.pop_back();
    if (text.ends_with('\r'))
        text.pop_back();
    return text;
}

// Waits for every crew's "R"; the failure's text.
std::optional<std::string> wait_until_ready(CrewSet& set)
{
    // Marks who has reported, so a repeated ready message is not counted twice.
    std::vector<bool> ready(set.crews.size(), false);
    std::size_t waiting = set.crews.size();
    // One deadline for all crews together, not 30 seconds for each.
    auto deadline = Clock::now() + ready_wait;
    while (waiting > 0) {
        auto message = set.messages->receive_until(deadline);
        if (!message)
            return "A part of the load test did not start in time";
        // Fails the launch even if this crew had reported ready, as long as another is still
        // awaited.
        if (!message->says) {
            std::string tail = cut_line_end(set.crews[message->crew]->errors()->text());
            return tail.empty() ? "A part of the load test did not start"
                                : "A part of the load test did not start: " + tail;
        }
        if (std::holds_alternative<CrewReady>(*message->says) && !ready[message->crew]) {
            ready[message->crew] = true;
            --waiting;
        } else if (auto* end = std::get_if<CrewEnd>(&*message->says)) {
            return end->message.value_or("A part of the load test did not start");
        }
    }
    return std::nullopt;
}

void kill_crews(CrewSet& set)
{
    // All are signalled before the first is waited for, so none keeps running while another is
    // being reaped.
    for (auto& crew : set.crews)
        crew->kill();
    for (auto& crew : set.crews)
        crew->wait();
}

} // namespace

void CrewChannel::send(CrewMessage message)
{
    {
        std::lock_guard lock(m_lock);
        m_messages.push_back(std::move(message));
    }
    m_ready.notify_one();
}

std::optional<CrewMessage> CrewChannel::receive_until(Clock::time_point deadline)
{
    std::unique_lock lock(m_lock);
    // The condition guards against spurious wakeups, and a message already queued is returned even
    // when the deadline has passed.
    if (!m_ready.wait_until(lock, deadline, [&] { return !m_messages.empty(); }))
        return std::nullopt;
    CrewMessage message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

std::optional<CrewMessage> CrewChannel::try_receive()
{
    std::lock_guard lock(m_lock);
    if (m_messages.empty())
        return std::nullopt;
    CrewMessage message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

void ErrorTail::append_line(std::string_view line)
{
    std::lock_guard lock(m_lock);
    m_text.append(line);
    m_text += '\n';
    if (m_text.size() <= tail_limit)
        return;
    std::size_t cut = m_text.size() - tail_limit;
    // UTF-8 continuation bytes have the form 10xxxxxx. Moving the cut past them starts the tail on
    // a whole character, so 4100 bytes lose at least the first 4.
    while (cut < m_text.size() && (static_cast<unsigned char>(m_text[cut]) & 0xC0) == 0x80)
        ++cut;
    m_text.erase(0, cut);
}

std::string ErrorTail::text() const
{
    std::lock_guard lock(m_lock);
    return m_text;
}

bool CrewProcess::write_input(std::string_view bytes)
{
    if (!m_input.valid())
        return false;
    while (!bytes.empty()) {
        // A pipe may take only part of the bytes, so the loop goes on with the rest. A signal
        // before anything was written just repeats the call.
        ssize_t wrote = ::write(m_input.get(), bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

void CrewProcess::kill()
{
    // Once reaped, the number may belong to another process, so it must not be signalled.
    if (!m_reaped)
        ::kill(m_pid, SIGKILL);
}

void CrewProcess::wait()
{
    if (m_reaped)
        return;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
}

void CrewProcess::adopt_readers(std::thread output, std::thread errors)
{
    m_output_reader = std::move(output);
    m_error_reader = std::move(errors);
}

CrewProcess::~CrewProcess()
{
    m_input.reset();
    // The crew must be gone before the readers are joined: they wait on pipes whose write ends it
    // holds.
    if (!m_reaped) {
        kill();
        wait();
    }
    if (m_output_reader.joinable())
        m_output_reader.join();
    if (m_error_reader.joinable())
        m_error_reader.join();
}

// Rounds up to at most 150 users per crew: 150 give 1 crew, 151 give 2, and 0 give none.
std::uint64_t crew_count(std::uint64_t peak) { return (peak + 149) / 150; }

Result<CrewSet, std::string> launch_crews(const CrewLaunch& launch)
{
    // Writing to a crew that has died would otherwise end this process by signal; ignored, the
    // write fails and write_input returns false. The setting covers the whole process and outlasts
    // this call.
    std::signal(SIGPIPE, SIG_IGN);
    // On Linux this link leads to the running program itself.
    std::string program = launch.program.empty() ? "/proc/self/exe" : launch.program;
    if (::access(program.c_str(), X_OK) != 0)
        return "Cannot find Larkspire's program for the load test: " + system_text(errno);
    CrewSet set {std::make_shared<CrewChannel>(), {}};
    for (std::uint64_t index = 0; index < launch.crews; ++index) {
        CrewJob job {launch.plan, launch.network, launch.jar, launch.trust, Shard {index, launch.crews},
            crew_user_cap(launch.peak, index, launch.crews)};
        std::string line = write_crew_job(job) + "\n";
        auto crew = spawn_crew(program, set.messages, index);
        if (crew.is_error()) {
            kill_crews(set);
            return "Cannot start a part of the load test: " + crew.error();
        }
        bool given = crew.value()->write_input(line);
        // Added before the result of the write is tested, so that kill_crews reaches this crew
        // too.
        set.crews.push_back(crew.release_value());
        if (!given) {
            kill_crews(set);
            return std::string("Cannot give a part of the load test its job");
        }
    }
    if (auto failure = wait_until_ready(set)) {
        kill_crews(set);
        return std::move(*failure);
    }
    return set;
}

} // namespace lk::load
