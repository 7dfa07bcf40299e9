/*
 * Takes one call to a mock server from its raw request to a logged answer. handle_mock_call runs
 * its checks in a fixed order, builds a MockCall from the path, query, body and control headers,
 * and then either picks a saved example or hands the call to forward_call. A CallRun carries the
 * responder, the hangup flag, the start time and the log entry; its finish waits out the delay,
 * logs the entry and responds. When a call is forwarded, the CallRun moves to the heap and its
 * entry travels out with the call and comes back filled.
 */
#include "mock/mock_call.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "mock/example_choice.h"
#include "mock/forwarding.h"
#include "mock/mock_messages.h"
#include "mock/self_address.h"
#include "support/ascii_text.h"
#include "support/clock.h"
#include "support/utf8.h"

namespace lk::mock {

namespace {

constexpr std::uint64_t plain_body_limit = std::uint64_t(1) << 20;
// The body_too_large refusal in handle_mock_call spells this limit out as "64", so the two must
// change together.
constexpr std::uint64_t recording_body_limit = std::uint64_t(64) << 20;

// The first value of the header, read as UTF-8 and trimmed; empty counts as absent.
std::optional<std::string> header_text(const httpd::Request& request, std::string_view name)
{
    auto value = request.header(name);
    if (!value)
        return std::nullopt;
    auto text = lossy_utf8(*value);
    auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return std::nullopt;
    // A first non-blank character was found, so this search succeeds too: "  ok " gives start 2
    // and end 3, a length of 2.
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

std::string upper(std::string text)
{
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Only the request's header names are folded to lower case, so `name` must be given in lower case.
std::size_t header_count(const httpd::Request& request, std::string_view name)
{
    return static_cast<std::size_t>(std::count_if(request.headers.begin(), request.headers.end(),
        [&](const auto& header) { return ascii_lower(header.first) == name; }));
}

// A browser names the page that made the call in Origin, or says in
// Sec-Fetch-Site that a site did; "none" is the user's own address bar.
bool from_a_web_page(const httpd::Request& request)
{
    // The header's presence is enough; its value is not looked at.
    if (request.header("origin"))
        return true;
    auto site = header_text(request, "sec-fetch-site");
    // Without either header the call counts as coming from a tool, not a page.
    return site && !iequals_ascii(*site, "none");
}

MockCall call_of(const httpd::Request& request, std::string method, std::string path, std::string_view query)
{
    MockCall call;
    call.method = std::move(method);
    // The segments are decoded before the next line moves the path away.
    call.path_segments = decoded_segments(path);
    call.path = std::move(path);
    call.query = decode_query(query);
    call.body = build_body_view(lossy_utf8(request.body));
    call.wanted_name = header_text(request, "x-mock-response-name");
    // The maximum is the largest 16-bit value, so the cast below loses nothing. A code such as
    // "70000" or "abc" leaves wanted_status unset.
    if (auto code = control_number(header_text(request, "x-mock-response-code"), 65535))
        call.wanted_status = static_cast<std::uint16_t>(*code);
    return call;
}

// The caller must have seen Access-Control-Request-Method already, because it is dereferenced here
// without a test. The requested method and headers are echoed back as the allowed ones.
MockAnswer preflight_answer(const httpd::Request& request)
{
    MockAnswer answer {204, {}, {}};
    allow_any_origin(answer);
    answer.headers.emplace_back(
        "access-control-allow-methods", std::string(*request.header("access-control-request-method")));
    if (auto headers = request.header("access-control-request-headers"))
        answer.headers.emplace_back("access-control-allow-headers", std::string(*headers));
    // In seconds: a browser may reuse this answer for up to ten minutes.
    answer.headers.emplace_back("access-control-max-age", "600");
    return answer;
}

// The state of one call from arrival to answer. The clock starts in the constructor, so the logged
// time includes checks, forwarding and delay. finish moves the content out, so it may be called
// only once.
class CallRun {
public:
    CallRun(std::shared_ptr<MockServerShared> server, httpd::Responder respond, std::shared_ptr<httpd::Hangup> hangup)
        : m_server(std::move(server)), m_respond(std::move(respond)), m_hangup(std::move(hangup)),
          m_started(std::chrono::steady_clock::now())
    {
    }

    MockLogEntry& entry() { return m_entry; }
    void set_entry(MockLogEntry entry) { m_entry = std::move(entry); }
    MockServerShared& server() { return *m_server; }

    // Logs the call and hands the answer over, now or after the delay.
    void finish(MockAnswer answer, std::uint64_t delay_ms)
    {
        if (delay_ms == 0)
            return send(std::move(answer));
        // The handler below holds the timer as well, since destroying the timer would cancel the
        // wait.
        auto timer = std::make_shared<boost::asio::steady_timer>(
            m_server->runtime.io(), std::chrono::milliseconds(delay_ms));
        // This object may be a local of handle_mock_call, so its content moves into the handler to
        // outlive the call. The error code is ignored: a cancelled wait still sends.
        timer->async_wait([timer, run = std::make_shared<CallRun>(std::move(*this)), answer = std::move(answer)](
                              boost::system::error_code) mutable { run->send(std::move(answer)); });
    }

private:
    void send(MockAnswer answer)
    {
        // A caller that went away gets no answer and leaves no log entry.
        if (m_hangup->raised())
            return;
        m_entry.status = static_cast<std::uint16_t>(answer.status);
        m_entry.ms = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started)
                .count());
        // The status and time must be set before this, as the entry is moved away. The entry is
        // queued before the caller gets its answer.
        m_server->log->push(std::move(m_entry));
        m_respond(std::move(answer));
    }

    std::shared_ptr<MockServerShared> m_server;
    httpd::Responder m_respond;
    std::shared_ptr<httpd::Hangup> m_hangup;
    std::chrono::steady_clock::time_point m_started;
    MockLogEntry m_entry;
};

} // namespace

MockAnswer answer_from_examples(MockServerShared& server, const MockCall& call, MockLogEntry& entry)
{
    auto table = server.routes.current();
    if (table.is_error()) {
        auto message = fill_placeholders(
            messages::collection_unreadable.in(server.language), {{"error", table.error().display()}});
        entry.note = message;
        return json_error_answer(500, message);
    }
    return choose_example(*table.value(), call, entry, server.language);
}

std::optional<std::uint64_t> control_number(std::optional<std::string_view> text, std::uint64_t maximum)
{
    if (!text)
        return std::nullopt;
    auto digits = *text;
    // from_chars accepts no "+", so one is removed here; "++5" still fails on the second.
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // "+250" gives 250. Refused are an empty text, a lone "+", "-1", a number too big for 64 bits,
    // and "12ms", where parsing stops before the end.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > maximum)
        return std::nullopt;
    return value;
}

std::uint64_t mock_body_limit(const MockServerShared& server)
{
    return server.recording() ? recording_body_limit : plain_body_limit;
}

void handle_mock_call(const std::shared_ptr<MockServerShared>& server, httpd::Request request, httpd::Responder respond)
{
    CallRun run(server, std::move(respond), request.hangup);
    // Refers into `run`, so it must not be used once `run` has been moved away.
    auto& entry = run.entry();
    entry.id = server->next_call_id.fetch_add(1);
    entry.at = std::max<std::int64_t>(now_unix_ms(), 0);
    entry.method = upper(request.method);
    auto question = request.target.find('?');
    std::string path = request.target.substr(0, question);
    // A view into request.target, valid only until the request is moved into the forwarded call.
    // "/a?x=1" splits into the path "/a" and the query "x=1"; without "?" the whole target is the
    // path.
    std::string_view query = question == std::string::npos ? std::string_view()
                                                           : std::string_view(request.target).substr(question + 1);
    if (path.empty())
        path = "/";
    entry.path = path;

    // The loopback check below reads a single Host value, so a call with several is refused first.
    if (header_count(request, "host") > 1) {
        entry.note = std::string(messages::second_host.in(server->language));
        return run.finish(json_error_answer(400, *entry.note), 0);
    }
    // A page on a name that only resolves here (DNS rebinding) must not reach the server.
    auto host = request.header("host");
    if (!host || !httpd::host_is_loopback(*host, server->port)) {
        auto message = fill_placeholders(
            messages::foreign_host.in(server->language), {{"port", std::to_string(server->port)}});
        entry.note = message;
        return run.finish(json_error_answer(403, message), 0);
    }
    // An OPTIONS call without this header is no preflight and goes on to the saved examples.
    // Preflights skip the delay and are answered while recording too.
    if (entry.method == "OPTIONS" && request.header("access-control-request-method"))
        return run.finish(preflight_answer(request), 0);

    // Taken once and kept for the whole call, so replacing the recording meanwhile cannot change
    // the rules halfway through.
    auto recording = server->recording();
    if (recording && from_a_web_page(request)) {
        entry.note = std::string(messages::browser_origin.in(server->language));
        return run.finish(json_error_answer(403, *entry.note), 0);
    }
    if (!request.body_complete) {
        if (recording) {
            auto message = fill_placeholders(messages::body_too_large.in(server->language), {{"size", "64"}});
            entry.note = message;
            return run.finish(json_error_answer(413, message), 0);
        }
        // An incomplete body does not matter enough to refuse a call that stays here; the example
        // is chosen as if the body were empty.
        request.body.clear();
    }
    auto call = call_of(request, entry.method, std::move(path), query);
    // A readable header wins over the server's delay, even "0"; an unreadable one falls back to
    // it. The cap below holds for both, so 120000 becomes 60000.
    auto delay =
        control_number(header_text(request, "x-mock-response-delay"), UINT64_MAX).value_or(server->delay.load());
    delay = std::min(delay, max_delay_ms);
    // A call that asks for an example by name or status is answered from the examples even while
    // recording, as are HEAD and OPTIONS.
    bool forwarded = recording && server->http && entry.method != "HEAD" && entry.method != "OPTIONS" &&
        !call.wanted_name && !call.wanted_status;
    if (!forwarded)
        return run.finish(answer_from_examples(*server, call, entry), delay);
    if (!forward_url(recording->target, request.target)) {
        entry.note = std::string(messages::not_a_path.in(server->language));
        return run.finish(json_error_answer(400, *entry.note), 0);
    }
    // The answer may arrive on another thread after this function has returned, so the callback
    // shares ownership of the run.
    auto waiting = std::make_shared<CallRun>(std::move(run));
    ForwardedCall forwarding {std::move(request), std::move(call), std::move(waiting->entry())};
    forward_call(
        server, std::move(recording), std::move(forwarding), [waiting, delay](MockAnswer answer, MockLogEntry filled) {
            // The filled entry must be back before finish, which adds the status and time to it
            // and logs it. The delay starts only now, on top of the time the service took.
            waiting->set_entry(std::move(filled));
            waiting->finish(std::move(answer), delay);
        });
}

} // namespace lk::mock
