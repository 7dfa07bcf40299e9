/*
 * Passes a mock call on to the real service that is being recorded and answers with what comes
 * back. A Forwarding first waits for a shared permit; the permit, a timeout and a hangup race for
 * m_settled, and only the first acts. With the permit, send starts the transfer, and
 * on_transfer_end turns its result into an answer and has it recorded if prepare_recording says
 * so. When the service cannot be reached or no permit comes in time, the saved examples answer
 * instead. Each path that still has a caller ends in finish, which hands over the answer and the
 * log entry.
 */
#include "mock/forwarding.h"

#include <algorithm>
#include <atomic>
#include <map>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "http/transfer.h"
#include "mock/mock_call.h"
#include "mock/mock_messages.h"
#include "mock/recording.h"
#include "mock/self_address.h"
#include "network/network_settings.h"
#include "support/ascii_text.h"
#include "support/disk_full.h"
#include "support/utf8.h"

namespace lk::mock {

namespace {

// How long a call waits for one of the shared forwarding permits.
constexpr std::chrono::seconds permit_wait(30);
constexpr std::uint64_t default_timeout_ms = 30000;

// Expects a name already in lower case, as the comparison is exact. The list holds headers that
// concern only the caller's own connection or body framing, and those that steer the mock server
// itself.
bool dropped_request_header(std::string_view lower)
{
    static constexpr std::string_view names[] = {"te", "trailer", "upgrade", "connection", "keep-alive",
        "proxy-connection", "transfer-encoding", "host", "content-length", "expect", "accept-encoding",
        "x-mock-response-name", "x-mock-response-code", "x-mock-response-delay"};
    return std::find(std::begin(names), std::end(names), lower) != std::end(names);
}

// The service's own access-control- headers are dropped because answer_from_exchange applies
// allow_any_origin afterwards.
bool dropped_answer_header(std::string_view lower)
{
    static constexpr std::string_view names[] = {
        "upgrade", "connection", "keep-alive", "content-length", "content-encoding", "transfer-encoding"};
    return lower.starts_with("access-control-") ||
        std::find(std::begin(names), std::end(names), lower) != std::end(names);
}

bool token_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// An empty name would pass, so the caller rules it out first. Bytes from 128 up are accepted in
// values, but control characters other than tab are not.
bool sendable_header(std::string_view name, std::string_view value)
{
    if (!std::all_of(name.begin(), name.end(), token_character))
        return false;
    return std::none_of(value.begin(), value.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte < 32 && byte != '\t') || byte == 127;
    });
}

std::string trimmed(std::string_view text)
{
    auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(start, end - start + 1));
}

// One forwarded call from its permit to its answer. Holds itself alive
// through the callbacks of the permit pool, the timer and the engine.
class Forwarding : public std::enable_shared_from_this<Forwarding> {
public:
    Forwarding(std::shared_ptr<MockServerShared> server, std::shared_ptr<const Recording> recording,
        ForwardedCall forwarded, ForwardDone done)
        : m_server(std::move(server)), m_recording(std::move(recording)), m_forwarded(std::move(forwarded)),
          m_done(std::move(done)), m_timer(boost::asio::make_strand(m_server->runtime.io()))
    {
    }

    void start()
    {
        // A target that became the port of a mock server since recording began would call itself.
        auto address = parse_service_address(m_recording->target);
        if (!address ||
            (reaches_this_computer(address->host) && m_server->is_mock_port && m_server->is_mock_port(address->port)))
            return fall_back(messages::service_silent_example, messages::service_silent,
                std::string(messages::self_address.in(m_server->language)));
        // The timer is armed before the permit is asked for, so that the cancel posted by
        // on_permit finds a wait to end. A cancelled wait arrives with an error and is ignored.
        m_timer.expires_after(permit_wait);
        m_timer.async_wait([self = shared_from_this()](boost::system::error_code error) {
            if (!error)
                self->on_permit_timeout();
        });
        m_ticket = m_server->forward_permits->acquire(
            [self = shared_from_this()](httpd::PermitPool::PermitPtr permit) { self->on_permit(std::move(permit)); });
        // Holds only a weak pointer: this object owns the request with its hangup signal, so a
        // strong one stored there would form a cycle and keep both alive.
        m_forwarded.request.hangup->on_raise([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->on_hangup();
        });
    }

private:
    // The caller went away while waiting: its place in the queue goes to the next call.
    void on_hangup()
    {
        if (m_settled.exchange(true))
            return;
        // False only while the permit is being handed over: on_permit then lets it go.
        m_server->forward_permits->withdraw(m_ticket);
        // The timer must not be used from two threads at once, so the cancel goes through its
        // strand.
        boost::asio::post(m_timer.get_executor(), [self = shared_from_this()] { self->m_timer.cancel(); });
    }

    void on_permit_timeout()
    {
        // The permit may be arriving at the same moment on another thread; whoever sets the flag
        // first goes on, and the other leaves the call alone.
        if (m_settled.exchange(true))
            return;
        m_server->forward_permits->withdraw(m_ticket);
        auto why = fill_placeholders(
            messages::permit_timeout.in(m_server->language), {{"seconds", std::to_string(permit_wait.count())}});
        fall_back(messages::forwarding_busy, messages::forwarding_busy_no_example, why);
    }

    // Runs on the thread that freed the permit: hands over to a worker.
    void on_permit(httpd::PermitPool::PermitPtr permit)
    {
        if (m_settled.exchange(true))
            return; // timed out or hung up meanwhile: the permit goes to the next waiter
        boost::asio::post(m_timer.get_executor(), [self = shared_from_this()] { self->m_timer.cancel(); });
        // Kept in a member so that the permit lasts from here through the whole transfer, across
        // several callbacks.
        m_permit = std::move(permit);
        m_server->runtime.spawn([self = shared_from_this()] { self->send(); });
    }

    void send()
    {
        // Recording stopped or set again while the call waited: the examples answer.
        if (m_server->recording() != m_recording) {
            // Released before the examples are searched, so that the next waiting call can start
            // at once.
            m_permit.reset();
            return finish(answer_from_examples(*m_server, m_forwarded.call, m_forwarded.entry));
        }
        auto url = forward_url(m_recording->target, m_forwarded.request.target);
        if (!url) {
            m_permit.reset();
            return fall_back(messages::service_silent_example, messages::service_silent,
                std::string(messages::not_a_path.in(m_server->language)));
        }
        auto prepared = http::prepare_transfer(outgoing_request(std::move(*url)),
            std::make_shared<std::atomic<bool>>(false), nullptr, {}, m_server->http->engine());
        if (prepared.is_error()) {
            m_permit.reset();
            return fall_back(messages::service_silent_example, messages::service_silent, prepared.error().message);
        }
        // The transfer owns the curl handle, so it stays in a member until on_transfer_end has
        // read the result.
        m_transfer = prepared.release_value();
        m_server->http->engine().start(m_transfer->easy.get(), [self = shared_from_this()](CURLcode code) {
            // The engine's thread only hands over.
            self->m_server->runtime.spawn([self, code] { self->on_transfer_end(code); });
        });
    }

    // Uses the recording's options except for cookies, which are turned off, and a timeout of 0,
    // which becomes 30000 ms so that a silent service cannot hold its permit forever.
    http::HttpRequest outgoing_request(std::string url) const
    {
        const auto& request = m_forwarded.request;
        http::HttpRequest out;
        out.exec_id = "mock-" + std::to_string(m_forwarded.entry.id);
        out.method = m_forwarded.call.method;
        out.url = std::move(url);
        out.headers = forwarded_request_headers(request);
        if (!request.body.empty()) {
            out.body.kind = http::OutBody::Kind::Bytes;
            out.body.text = request.body;
        }
        out.options = m_recording->options;
        out.options.cookies = false;
        if (out.options.timeout_ms == 0)
            out.options.timeout_ms = default_timeout_ms;
        out.network = network::network_snapshot(m_server->network.get());
        return out;
    }

    std::string path_and_query() const
    {
        const auto& target = m_forwarded.request.target;
        return target.empty() ? "/" : target;
    }

    void on_transfer_end(CURLcode code)
    {
        auto exchange = http::finish_transfer(*m_transfer, code);
        // The transfer can go only after finish_transfer has read it. The permit goes before any
        // recording, so slow storage does not hold up other forwarded calls.
        m_transfer.reset();
        m_permit.reset();
        // Nobody waits for the answer any more: nothing is recorded or logged.
        if (m_forwarded.request.hangup->raised())
            return;
        if (exchange.is_error())
            return fall_back(messages::service_silent_example, messages::service_silent, exchange.error().message);
        // Set only once the service has really answered; the fallbacks above leave it alone.
        m_forwarded.entry.live = true;
        auto answer = answer_from_exchange(exchange.value());
        auto decision = prepare_recording(
            m_server->language, *m_recording, m_forwarded.request, path_and_query(), exchange.value());
        // A string means that the exchange is not to be recorded and says why; the caller still
        // gets the service's answer.
        if (auto* note = std::get_if<std::string>(&decision)) {
            m_forwarded.entry.note = *note;
            return finish(std::move(answer));
        }
        // Recording runs on a blocking thread, and the answer waits for it because the log entry
        // handed over by finish must already tell what was saved.
        m_server->runtime.post_blocking([self = shared_from_this(), answer = std::move(answer),
                                            recorded = std::get<RecordedExchange>(std::move(decision))]() mutable {
            self->note_recording(self->run_recorder(recorded));
            self->finish(std::move(answer));
        });
    }

    Result<RecordingOutcome> run_recorder(const RecordedExchange& recorded)
    {
        // Without a recorder this becomes an error like any other, which note_recording writes
        // into the entry.
        if (!m_server->recorder)
            return AppError::msg(std::string(messages::transfer_lost.in(m_server->language)));
        return m_server->recorder(recorded);
    }

    // A failed recording changes only the note; the answer of the service is delivered all the
    // same.
    void note_recording(Result<RecordingOutcome> outcome)
    {
        auto& entry = m_forwarded.entry;
        if (outcome.is_error()) {
            entry.note = is_disk_full(outcome.error())
                ? std::string(messages::not_recorded_disk_full.in(m_server->language))
                : fill_placeholders(
                      messages::not_recorded.in(m_server->language), {{"error", outcome.error().display()}});
            return;
        }
        auto& saved = outcome.value();
        entry.request = saved.request;
        entry.request_id = saved.request_id;
        entry.example = saved.example;
        entry.created = std::move(saved.created);
        entry.examples = saved.examples;
        entry.saved = saved.updated ? "updated" : "new";
    }

    // The examples answer; the note says why the service did not.
    void fall_back(const Message& with_example, const Message& without_example, const std::string& why)
    {
        auto& entry = m_forwarded.entry;
        auto answer = answer_from_examples(*m_server, m_forwarded.call, entry);
        // A filled-in example shows that one was found. Its answer is then used, while the note is
        // replaced by the reason why the service did not answer; otherwise the caller gets a 502
        // with that reason.
        if (entry.example) {
            entry.note = fill_placeholders(with_example.in(m_server->language), {{"error", why}});
            return finish(std::move(answer));
        }
        auto message = fill_placeholders(without_example.in(m_server->language), {{"error", why}});
        entry.note = message;
        finish(json_error_answer(502, message));
    }

    // Must run at most once, as it moves out both the callback and the log entry; neither may be
    // used afterwards.
    void finish(MockAnswer answer)
    {
        auto done = std::move(m_done);
        done(std::move(answer), std::move(m_forwarded.entry));
    }

    // Must stay declared before m_timer, whose initialiser reads this member because the
    // constructor's parameter has already been moved from.
    std::shared_ptr<MockServerShared> m_server;
    std::shared_ptr<const Recording> m_recording;
    ForwardedCall m_forwarded;
    ForwardDone m_done;
    boost::asio::steady_timer m_timer;
    // Set by the first of permit, timeout and hangup. After the permit has won, a hangup no longer
    // stops the transfer; on_transfer_end notices it and drops the result.
    std::atomic<bool> m_settled {false};
    // Atomic because start writes it while the timeout or the hangup may already read it on
    // another thread.
    std::atomic<httpd::PermitPool::Ticket> m_ticket {0};
    httpd::PermitPool::PermitPtr m_permit;
    std::unique_ptr<http::Transfer> m_transfer;
};

} // namespace

std::vector<http::HeaderPair> forwarded_request_headers(const httpd::Request& request)
{
    // Names in order of first appearance, the values of a repeated name together.
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>, std::less<>> values;
    for (const auto& [name, value] : request.headers) {
        auto lower = ascii_lower(name);
        if (dropped_request_header(lower))
            continue;
        // The key is copied into the map, so `lower` is still whole when it moves into `names`.
        // Accept: a, X: 1, accept: b thus goes out as accept: a, accept: b, x: 1.
        auto [slot, added] = values.try_emplace(lower);
        if (added)
            names.push_back(std::move(lower));
        slot->second.push_back(lossy_utf8(value));
    }
    std::vector<http::HeaderPair> out;
    for (const auto& name : names) {
        for (auto& value : values[name])
            out.push_back({name, std::move(value)});
    }
    return out;
}

MockAnswer answer_from_exchange(const http::Exchange& exchange)
{
    MockAnswer answer;
    auto status = exchange.meta.status;
    // A status outside 100 to 999, such as 0, cannot be passed on and becomes 502.
    answer.status = status >= 100 && status <= 999 ? status : 502;
    for (const auto& [name, value] : exchange.meta.headers) {
        auto lower = ascii_lower(trimmed(name));
        // Names are lowered and trimmed before the tests, which compare exactly; a header that
        // cannot be sent is skipped without failing the answer.
        if (lower.empty() || dropped_answer_header(lower) || !sendable_header(lower, value))
            continue;
        answer.headers.emplace_back(std::move(lower), value);
    }
    answer.body = exchange.body;
    allow_any_origin(answer);
    return answer;
}

void forward_call(std::shared_ptr<MockServerShared> server, std::shared_ptr<const Recording> recording,
    ForwardedCall forwarded, ForwardDone done)
{
    // The local pointer ends with this statement; from then on the callbacks registered by start
    // keep the object alive.
    std::make_shared<Forwarding>(std::move(server), std::move(recording), std::move(forwarded), std::move(done))
        ->start();
}

} // namespace lk::mock
