/*
 * Keeps at most one mock server per collection in a map. start() either retunes the server already
 * there or binds a port, wires a shared state object with database, recorder and permit pools, and
 * starts an HTTP server whose handler passes each request with that state to handle_mock_call.
 * stop(), set_delay() and record() find the server by collection id and do nothing when there is
 * none. m_mutex guards the map and is not recursive, so code that holds it must not call
 * running().
 */
#include "mock/mock_servers.h"

#include <algorithm>

#include "i18n/language.h"
#include "mock/mock_call.h"
#include "mock/recording.h"
#include "mock/mock_messages.h"
#include "mock/self_address.h"

namespace lk::mock {

namespace {

constexpr std::uint16_t first_free_port = 4010;
constexpr std::uint16_t last_free_port = 4099;

Result<httpd::Listeners> bind_listeners(boost::asio::io_context& io, std::optional<std::uint16_t> port, Lang language)
{
    // A requested port is tried alone, with no fallback; only an address in use gets the
    // translated message, other errors pass on their own text.
    if (port) {
        auto bound = httpd::bind_loopback(io, *port);
        if (bound.ok())
            return bound.release_value();
        if (bound.error() == boost::asio::error::address_in_use)
            return AppError::msg(
                fill_placeholders(messages::port_taken.in(language), {{"port", std::to_string(*port)}}));
        return AppError::io(bound.error().message());
    }
    // Tries 4010 to 4099 in turn and moves on after any error, not just a port in use. The counter
    // is wider than a port, so a last port of 65535 could not make it wrap and loop forever.
    for (std::uint32_t candidate = first_free_port; candidate <= last_free_port; ++candidate) {
        auto bound = httpd::bind_loopback(io, static_cast<std::uint16_t>(candidate));
        if (bound.ok())
            return bound.release_value();
    }
    // Port 0 leaves the choice to the operating system.
    auto bound = httpd::bind_loopback(io, 0);
    if (bound.is_error())
        return AppError::io(bound.error().message());
    return bound.release_value();
}

// Records into the collection under the `Db` lock, naming a new folder in the
// language the user has at that moment.
Recorder recorder_of(std::shared_ptr<db::Db> db, std::shared_ptr<Language> language, std::string collection_id)
{
    return [db = std::move(db), language = std::move(language), collection_id = std::move(collection_id)](
               const RecordedExchange& recorded) -> Result<RecordingOutcome> {
        auto lang = language ? language->current() : Lang::En;
        return db->with_connection(
            [&](db::Connection& connection) { return record_exchange(connection, collection_id, recorded, lang); });
    };
}

} // namespace

Result<MockServers::Started> MockServers::start(dispatch::App& app, const std::string& collection_id,
    std::optional<std::uint16_t> port, std::uint64_t delay, shell::ChannelPtr channel, Lang language)
{
    delay = std::min(delay, max_delay_ms);
    {
        // The lock covers only the lookup, so binding sockets below does not hold up other
        // collections. A running server keeps its port and language; the ones passed in are
        // ignored.
        std::lock_guard lock(m_mutex);
        if (auto found = m_servers.find(collection_id); found != m_servers.end()) {
            auto& shared = found->second->shared();
            shared.delay = delay;
            // A page loaded again hears the log on its own channel.
            shared.log->set_channel(std::move(channel));
            return Started {found->second->port(), true};
        }
    }
    auto db = app.states().find<db::Db>();
    if (!db)
        return AppError::msg("Database lock is poisoned");
    auto& runtime = app.runtime();
    auto listeners = TRY(bind_listeners(runtime.io(), port, language));
    auto shared = std::make_shared<MockServerShared>(runtime, db, collection_id, language, std::move(channel), delay);
    shared->port = listeners.port;
    shared->forward_permits = m_forward_permits;
    shared->http = app.states().find<http::HttpState>();
    shared->network = app.states().find<network::NetworkState>();
    shared->recorder = recorder_of(db, app.states().find<Language>(), collection_id);
    // Takes m_mutex through running(), so it must not be called with that lock held.
    shared->is_mock_port = [this](std::uint16_t candidate) {
        auto ports = running();
        return std::any_of(ports.begin(), ports.end(), [&](const auto& entry) { return entry.second == candidate; });
    };

    httpd::ServerOptions options;
    // The limit callback holds the state weakly and answers 0 once it is gone; the request handler
    // below holds it strongly.
    std::weak_ptr<MockServerShared> weak = shared;
    options.body_limit = [weak] {
        auto server = weak.lock();
        return server ? mock_body_limit(*server) : std::uint64_t(0);
    };
    options.permits = m_connection_permits;
    // 256 / 8 gives 32; the max keeps the threshold at 1 or more if the limit ever drops below 8.
    options.keep_alive_threshold = std::max<std::size_t>(connection_limit / 8, 1);
    auto server = httpd::Server::start(runtime.io(), std::move(listeners), std::move(options),
        [shared](httpd::Request request, httpd::Responder respond) {
            handle_mock_call(shared, std::move(request), std::move(respond));
        });
    auto running = std::make_shared<RunningMock>(shared, server);
    auto bound_port = running->port();
    // Usually stays null. If another start() filled the slot meanwhile, that server is let go
    // here, after the lock is released.
    std::shared_ptr<RunningMock> replaced;
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_servers[collection_id];
        replaced = std::move(slot);
        slot = std::move(running);
    }
    return Started {bound_port, false};
}

void MockServers::stop(const std::string& collection_id)
{
    // Outlives the locked block, so this reference is dropped without m_mutex held.
    std::shared_ptr<RunningMock> removed;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_servers.find(collection_id);
        if (found == m_servers.end())
            return;
        removed = std::move(found->second);
        m_servers.erase(found);
    }
}

void MockServers::set_delay(const std::string& collection_id, std::uint64_t delay)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_servers.find(collection_id); found != m_servers.end())
        found->second->shared().delay = std::min(delay, max_delay_ms);
}

VoidResult MockServers::record(const std::string& collection_id, std::optional<Recording> recording, Lang language)
{
    // Held to the end, so no server can join the map between the port check and set_recording().
    // The loop below reads m_servers directly because running() would lock again.
    std::lock_guard lock(m_mutex);
    auto found = m_servers.find(collection_id);
    if (found == m_servers.end())
        return {};
    auto& shared = found->second->shared();
    if (!recording) {
        shared.set_recording(nullptr);
        return {};
    }
    while (recording->target.ends_with('/'))
        recording->target.pop_back();
    auto address = parse_service_address(recording->target);
    if (!address)
        return AppError::msg(fill_placeholders(messages::not_http.in(language), {{"address", recording->target}}));
    // Forwarding to any mock server, this one or another, would call itself in a loop.
    if (reaches_this_computer(address->host))
        for (const auto& [id, server] : m_servers)
            if (server->port() == address->port)
                return AppError::msg(std::string(messages::self_address.in(language)));
    shared.set_recording(std::make_shared<const Recording>(std::move(*recording)));
    return {};
}

std::vector<std::pair<std::string, std::uint16_t>> MockServers::running() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::string, std::uint16_t>> out;
    for (const auto& [id, server] : m_servers)
        out.emplace_back(id, server->port());
    return out;
}

} // namespace lk::mock
