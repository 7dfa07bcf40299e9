#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http/test_servers.h"

namespace lk::testing {

// A stand-in for the Postman API on 127.0.0.1: fixed answers by exact target,
// the requests it received, and answers held back until the test lets them go.
class FakePostman {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Sends the head and this many bytes of the body, then waits for `release`.
        std::optional<std::size_t> hold_after;
    };

    explicit FakePostman(std::optional<TlsFiles> tls = std::nullopt);
    ~FakePostman();

    std::string base() const;
    void answer(const std::string& target, Answer answer);
    void answer_json(const std::string& target, const std::string& body, int status = 200);

    std::vector<PeerRequest> requests() const;
    std::vector<std::string> targets() const;
    // Waits until a held answer for the target has sent its first bytes.
    bool wait_until_holding(const std::string& target);
    // Waits until the client closed the connection of a held answer.
    bool wait_until_hung_up(const std::string& target);
    void release();

private:
    void serve(const PeerRequest& request, PeerConnection& connection);
    void hold(const std::string& target, const Answer& answer, PeerConnection& connection);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Answer> m_answers;
    std::vector<PeerRequest> m_requests;
    std::vector<std::string> m_holding;
    std::vector<std::string> m_hung_up;
    bool m_released = false;
    bool m_tls;
    TestServer m_server; // last: its workers end before the rest goes
};

} // namespace lk::testing
