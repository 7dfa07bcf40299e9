/*
 * Plays the remote API over HTTP or HTTPS on loopback with answers chosen by the test. The server
 * calls `serve` for a request, which records it and looks up its target; an answer with
 * `hold_after` continues in `hold`, which stops partway through the body. Server workers and the
 * test thread meet only in the members guarded by `m_mutex`, with `m_changed` waking the waiting
 * test. `release` is one-way: the flag is not reset, so a held answer served afterwards sends its
 * rest without staying held.
 */
#include "postman_api/fake_postman.h"

#include <chrono>

#include <poll.h>

namespace lk::testing {

namespace {

constexpr auto wait_limit = std::chrono::seconds(30);

} // namespace

// `m_tls` is declared before `m_server`, so `tls` is inspected before it is moved away. The
// handler captures `this`, which ties the server to this object's address.
FakePostman::FakePostman(std::optional<TlsFiles> tls)
    : m_tls(tls.has_value()),
      m_server(http_router({{"",
                   [this](const PeerRequest& request, PeerConnection& connection) { serve(request, connection); }}}),
          std::move(tls))
{
}

// Lets held workers leave their loop before `m_server` is destroyed; otherwise one could keep
// looping while its client stays connected.
FakePostman::~FakePostman() { release(); }

std::string FakePostman::base() const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_server.port());
}

void FakePostman::answer(const std::string& target, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[target] = std::move(answer);
}

void FakePostman::answer_json(const std::string& target, const std::string& body, int status)
{
    answer(target, Answer {status, body, {{"Content-Type", "application/json"}}, std::nullopt});
}

std::vector<PeerRequest> FakePostman::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> FakePostman::targets() const
{
    std::vector<std::string> out;
    for (const auto& request : requests())
        out.push_back(request.target);
    return out;
}

bool FakePostman::wait_until_holding(const std::string& target)
{
    std::unique_lock lock(m_mutex);
    // An entry recorded before this call satisfies the wait at once, so no wakeup is missed.
    // Erasing consumes every entry for the target, so a second wait needs a new hold; a timeout
    // gives false.
    return m_changed.wait_for(lock, wait_limit, [&] { return std::erase(m_holding, target) > 0; });
}

bool FakePostman::wait_until_hung_up(const std::string& target)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, wait_limit, [&] { return std::erase(m_hung_up, target) > 0; });
}

void FakePostman::release()
{
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

void FakePostman::serve(const PeerRequest& request, PeerConnection& connection)
{
    Answer answer {404, R"({"error":{"name":"notFound","message":"no such route"}})", {}, std::nullopt};
    {
        // The answer is copied out under the lock, so the network write happens without blocking
        // the test thread.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (auto found = m_answers.find(request.target); found != m_answers.end())
            answer = found->second;
    }
    if (answer.hold_after)
        return hold(request.target, answer, connection);
    connection.write(http_response(answer.status, "", answer.headers, answer.body));
}

// The head and the first bytes, then nothing until the test releases the
// answer or the client hangs up.
void FakePostman::hold(const std::string& target, const Answer& answer, PeerConnection& connection)
{
    std::string whole = http_response(answer.status, "", answer.headers, answer.body);
    // The body ends the response, so subtraction finds where it starts. With 120 bytes in all and
    // a 20-byte body, `head` is 100; a `hold_after` of 5 sends 105 bytes now and 15 on release.
    // `hold_after` must not exceed the body size, or the later `substr` throws.
    std::size_t head = whole.size() - answer.body.size();
    connection.write(std::string_view(whole).substr(0, head + *answer.hold_after));
    {
        std::lock_guard lock(m_mutex);
        m_holding.push_back(target);
        m_changed.notify_all();
    }
    while (true) {
        pollfd watch {connection.fd(), POLLIN, 0};
        // `release` does not interrupt `poll`, so the 50 ms timeout bounds how long the flag goes
        // unnoticed.
        int ready = ::poll(&watch, 1, 50);
        std::unique_lock lock(m_mutex);
        if (m_released) {
            lock.unlock();
            connection.write(std::string_view(whole).substr(head + *answer.hold_after));
            return;
        }
        if (ready > 0 && (watch.revents & (POLLIN | POLLHUP | POLLERR))) {
            lock.unlock();
            char byte;
            // Readable can mean more bytes as well as a closed connection. Only a read of zero
            // counts as hanging up; a byte that did arrive is dropped and the hold continues.
            if (connection.read_some(&byte, 1) == 0) {
                std::lock_guard again(m_mutex);
                m_hung_up.push_back(target);
                m_changed.notify_all();
                return;
            }
        }
    }
}

} // namespace lk::testing
