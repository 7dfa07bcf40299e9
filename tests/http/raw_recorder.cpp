/*
 * Records requests byte for byte as a client sent them, and starts the curl program as such a
 * client. A connection is read by read_raw_request, stored under the mutex and then answered, in
 * that order, so a client that has its answer can count on finding its request in requests().
 * Tests then pick single fields out of the stored text with raw_header_values.
 */
#include "http/raw_recorder.h"

#include <spawn.h>
#include <sys/wait.h>

#include "support/ascii_text.h"

extern char** environ;

namespace lk::testing {

std::string read_raw_request(PeerConnection& connection)
{
    std::string raw;
    char buffer[4096];
    std::size_t header_end = std::string::npos;
    // Searches the whole text again after a read, so an end mark split between two reads is still
    // found.
    while ((header_end = raw.find("\r\n\r\n")) == std::string::npos) {
        std::size_t n = connection.read_some(buffer, sizeof buffer);
        if (n == 0)
            return raw;
        raw.append(buffer, n);
    }
    std::size_t length = 0;
    // The + 2 keeps the line end of the last header, without which raw_header_values would skip
    // that line. With no such header the length stays 0; with several the last one counts.
    for (const auto& value : raw_header_values(raw.substr(0, header_end + 2), "content-length"))
        length = std::stoul(value);
    // The body starts 4 bytes after header_end: with header_end 40 and length 5, reading goes on
    // until 49 bytes are there. A peer that closes early leaves a shorter body, which is returned
    // as it is.
    while (raw.size() < header_end + 4 + length) {
        std::size_t n = connection.read_some(buffer, sizeof buffer);
        if (n == 0)
            break;
        raw.append(buffer, n);
    }
    return raw;
}

// The server is the last member, so the answer, mutex and list its handler uses exist before it
// starts and are destroyed after it.
RawRecorder::RawRecorder(Answer answer, Loopback loopback)
    : m_answer(std::move(answer)), m_server(
                                       [this](PeerConnection& connection) {
                                           std::string raw = read_raw_request(connection);
                                           if (raw.empty())
                                               return;
                                           {
                                               // The lock covers the store alone. The answer
                                               // function runs outside it and may call requests()
                                               // without a deadlock.
                                               std::lock_guard lock(m_mutex);
                                               m_requests.push_back(raw);
                                           }
                                           connection.write(m_answer(raw));
                                       },
                                       std::nullopt, loopback)
{
}

std::vector<std::string> RawRecorder::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RawRecorder::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

std::string ok_answer(const std::string&)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
}

namespace {

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::vector<std::string> raw_header_values(const std::string& raw, std::string_view name)
{
    std::vector<std::string> values;
    // Starting at the first line end leaves out the request line, which is no header.
    std::size_t start = raw.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        std::size_t end = raw.find("\r\n", start);
        // An empty line closes the header block, so body text is not taken for headers.
        if (end == std::string::npos || end == start)
            break;
        std::string_view line(raw.data() + start, end - start);
        auto colon = line.find(':');
        if (colon != std::string_view::npos && iequals_ascii(line.substr(0, colon), name))
            values.emplace_back(trim_blanks(line.substr(colon + 1)));
        // Stays on the line end itself; the + 2 at the top of the loop steps over it.
        start = end;
    }
    return values;
}

int run_curl(const std::vector<std::string>& args, const std::vector<std::string>& environment)
{
    std::vector<std::string> argv {"curl", "-s", "-o", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    // These point into the strings of argv, which must not grow or change from here on. The null
    // at the end marks where the list stops.
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    std::vector<std::string> env_copy;
    for (char** entry = environ; *entry; ++entry)
        env_copy.emplace_back(*entry);
    env_copy.insert(env_copy.end(), environment.begin(), environment.end());
    std::vector<char*> env_pointers;
    for (auto& entry : env_copy)
        env_pointers.push_back(entry.data());
    env_pointers.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "curl", nullptr, nullptr, pointers.data(), env_pointers.data()) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A curl ended by a signal gives -1, the same as one that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace lk::testing
