#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/ca_bundle.h"
#include "http/proxy_resolution.h"
#include "http/url.h"
#include "network/network_settings.h"
#include "support/result.h"

namespace lk::http {

class TransferEngine;

// The client certificate files chosen for a host, paths trimmed.
struct ClientCertFiles {
    std::string cert;
    std::string key; // empty for PKCS#12, or when the certificate file holds the key
    std::string passphrase;
    bool pkcs12 = false;
};

// What the user's network settings say for one outgoing connection: the trust
// bundle (system roots and the extra CA file), the proxy to go through (none
// for a direct connection, the bypass list already applied) and the client
// certificate for the host. Every outgoing connection takes them from here.
struct ConnectionRules {
    CaBundle ca;
    std::optional<ParsedUrl> url;
    UrlHost host;
    std::optional<ResolvedProxy> proxy;
    std::optional<ClientCertFiles> client_cert;
};

// The rules for the URL, or the CA file's failure text, from the engine's caches
// of bundles and proxy choices. May block on a PAC evaluation: call it on a blocking thread.
Result<ConnectionRules, std::string> connection_rules(
    const network::Network& network, std::string_view url, TransferEngine& engine);

} // namespace lk::http
