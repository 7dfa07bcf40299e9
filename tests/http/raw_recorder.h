#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "http/test_servers.h"

namespace lk::testing {

// Reads one request as it came off the wire: the header block and a
// Content-Length body. Empty when the peer closed first.
std::string read_raw_request(PeerConnection& connection);

// A server that keeps the raw bytes of every request and answers each with
// what `answer` gives for them, then closes the connection.
class RawRecorder {
public:
    using Answer = std::function<std::string(const std::string& raw)>;
    explicit RawRecorder(Answer answer, Loopback loopback = Loopback::V4);

    std::string url(std::string_view path = "/") const { return m_server.url(path); }
    std::uint16_t port() const { return m_server.port(); }
    std::vector<std::string> requests() const;
    void clear();

private:
    Answer m_answer;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    TestServer m_server;
};

std::string ok_answer(const std::string& raw);
// The values of every header line of that name (any case) in a raw request, in order.
std::vector<std::string> raw_header_values(const std::string& raw, std::string_view name);

// Runs Debian's curl with these arguments, its output dropped; its exit code.
int run_curl(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

} // namespace lk::testing
