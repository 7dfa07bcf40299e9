#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::network {

enum class ProxyMode { Off, System, Custom };

struct ProxySettings {
    ProxyMode mode = ProxyMode::Off;
    std::string url;
    std::string username;
    std::string password;
    // Entries separated by blanks, commas or semicolons.
    std::string bypass;
};

struct ClientCert {
    std::string host;
    std::string cert;
    std::string key;
    std::string passphrase;
    bool enabled = false;
};

// The user's network settings, always handled as one immutable value.
struct Network {
    ProxySettings proxy;
    std::string ca_file;
    std::vector<ClientCert> client_certs;
};

using NetworkPtr = std::shared_ptr<const Network>;

// The current settings. Thread-safe: readers take a snapshot, `replace` swaps
// the whole value; a snapshot keeps its value after a later replace.
class NetworkState {
public:
    NetworkState() : m_current(std::make_shared<const Network>()) { }

    NetworkPtr snapshot() const;
    void replace(Network network);

private:
    mutable std::shared_mutex m_mutex;
    NetworkPtr m_current;
};

// The settings of one connection; the defaults when no state is given.
NetworkPtr network_snapshot(const NetworkState* state);

} // namespace lk::network

namespace lk {

// The page's JSON form: objects, or arrays of the fields in order.
LK_JSON_CODEC(network::ProxySettings);
LK_JSON_CODEC(network::ClientCert);
LK_JSON_CODEC(network::Network);

} // namespace lk
