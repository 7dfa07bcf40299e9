#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/app.h"
#include "httpd/permits.h"
#include "mock/mock_server.h"

namespace lk::mock {

// The running mock servers by collection id, and the permits every server shares.
class MockServers {
public:
    MockServers()
        : m_connection_permits(std::make_shared<httpd::PermitPool>(connection_limit)),
          m_forward_permits(std::make_shared<httpd::PermitPool>(32))
    {
    }

    static constexpr std::size_t connection_limit = 256;

    struct Started {
        std::uint16_t port;
        bool already_running;
    };

    // Starts the collection's server, or points the running one at the new
    // channel and delay. Fails with the port-taken message or the I/O error.
    Result<Started> start(dispatch::App& app, const std::string& collection_id, std::optional<std::uint16_t> port,
        std::uint64_t delay, shell::ChannelPtr channel, Lang language);
    void stop(const std::string& collection_id);
    void set_delay(const std::string& collection_id, std::uint64_t delay);
    // Replaces the server's recording; none stops it. Fails on a target that is
    // no http(s) address or that points at a mock server.
    VoidResult record(const std::string& collection_id, std::optional<Recording> recording, Lang language);
    // Collection id and port of every running server.
    std::vector<std::pair<std::string, std::uint16_t>> running() const;

    const std::shared_ptr<httpd::PermitPool>& forward_permits() const { return m_forward_permits; }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<RunningMock>> m_servers;
    std::shared_ptr<httpd::PermitPool> m_connection_permits;
    std::shared_ptr<httpd::PermitPool> m_forward_permits;
};

} // namespace lk::mock
