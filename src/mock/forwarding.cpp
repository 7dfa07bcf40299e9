#include "mock/forwarding.h"

#include <algorithm>
#include <future>

#include "http/executor.h"
#include "http/http_state.h"
#include "mock/example_choice.h"
#include "mock/mock_messages.h"
#include "mock/self_address.h"
#include "network/network_settings.h"
#include "support/ascii_text.h"

namespace lk::mock {

namespace {

// How long a call waits for one of the shared forwarding permits.
constexpr auto permit_wait = std::chrono::seconds(30);

bool hop_by_hop(const std::string& lower)
{
    static const std::vector<std::string> names = {"host",    "connection",       "keep-alive", "transfer-encoding",
                                                   "te",      "trailer",          "upgrade",    "content-length",
                                                   "expect",  "proxy-connection", "proxy-authorization"};
    return std::find(names.begin(), names.end(), lower) != names.end() || lower.starts_with("x-mock-response-");
}

bool framing(const std::string& lower)
{
    return lower == "content-length" || lower == "transfer-encoding" || lower == "connection" ||
           lower == "keep-alive" || lower == "content-encoding";
}

// A permit within the time limit, or none.
httpd::PermitPool::PermitPtr wait_for_permit(httpd::PermitPool& pool)
{
    struct Handoff {
        std::mutex mutex;
        std::promise<httpd::PermitPool::PermitPtr> granted;
        bool abandoned = false;
    };
    auto handoff = std::make_shared<Handoff>();
    auto future = handoff->granted.get_future();
    pool.acquire([handoff](httpd::PermitPool::PermitPtr permit) {
        std::lock_guard lock(handoff->mutex);
        if (!handoff->abandoned)
            handoff->granted.set_value(std::move(permit));
    });
    if (future.wait_for(permit_wait) == std::future_status::ready)
        return future.get();
    std::lock_guard lock(handoff->mutex);
    handoff->abandoned = true;
    // Granted in between: take it after all.
    if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        return future.get();
    return nullptr;
}

http::HttpRequest forwarded_request(MockServerShared& server, const Recording& recording, const httpd::Request& request)
{
    http::HttpRequest out;
    out.method = request.method;
    out.url = recording.target + request.target;
    for (const auto& [name, value] : request.headers) {
        auto lower = ascii_lower(name);
        if (!hop_by_hop(lower))
            out.headers.push_back({name, value});
    }
    if (!request.body.empty()) {
        out.body.kind = http::OutBody::Kind::Bytes;
        out.body.text = request.body;
    }
    const auto& options = recording.options;
    out.options.follow_redirects = options.value("followRedirects", true);
    out.options.max_redirects = options.value("maxRedirects", 10u);
    out.options.verify_tls = options.value("verifyTls", true);
    out.options.timeout_ms = options.value("timeoutMs", std::uint64_t(0));
    out.options.cookies = false;
    out.network = network::network_snapshot(server.network.get());
    return out;
}

MockAnswer service_answer(const http::Exchange& exchange)
{
    MockAnswer answer;
    answer.status = exchange.meta.status;
    for (const auto& [name, value] : exchange.meta.headers) {
        auto lower = ascii_lower(name);
        if (!framing(lower))
            answer.headers.emplace_back(lower, value);
    }
    allow_any_origin(answer);
    answer.body = exchange.body;
    return answer;
}

MockAnswer fall_back(MockServerShared& server, const MockCall& call, MockLogEntry& entry, const std::string& why)
{
    auto table = server.routes.current();
    auto answer = table.ok() ? choose_example(*table.value(), call, entry, server.language)
                             : json_error_answer(502, why);
    entry.note = why;
    return answer;
}

} // namespace

MockAnswer forward_call(MockServerShared& server, const Recording& recording, const httpd::Request& request,
                        const MockCall& call, MockLogEntry& entry)
{
    // A target that became the port of a mock server since recording began would call itself.
    auto address = parse_service_address(recording.target);
    if (!address || (reaches_this_computer(address->host) && server.is_mock_port(address->port)))
        return fall_back(server, call, entry, std::string(messages::self_address.in(server.language)));
    auto permit = wait_for_permit(*server.forward_permits);
    if (!permit)
        return fall_back(server, call, entry, std::string(messages::forwarding_busy.in(server.language)));
    auto outgoing = forwarded_request(server, recording, request);
    auto exchange = server.runtime.run_blocking([&] {
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        return http::execute_request(server.http->engine(), outgoing, cancel, nullptr);
    });
    if (exchange.is_error())
        return fall_back(server, call, entry, fill_placeholders(messages::service_silent.in(server.language), {{"error", exchange.error().message}}));
    entry.live = true;
    return service_answer(exchange.value());
}

} // namespace lk::mock
