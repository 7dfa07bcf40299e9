#pragma once

#include <string>
#include <string_view>

#include "http/easy_handle.h"
#include "http/transfer_engine.h"
#include "network/network_settings.h"
#include "support/result.h"

namespace lk::http {

// Applies the user's network settings to a handle about to fetch the URL: the
// system roots with the extra CA file, the proxy with its bypass list, and the
// client certificate chosen for the host, with the engine's caches of bundles,
// trust stores and proxy choices. Every outgoing connection goes through here. Gives the trust store the handle points to (kept by the
// caller while the handle may connect; none without a bundle), or the failure's text.
Result<X509StorePtr, std::string> apply_network_settings(
    EasyHandle& easy, const network::Network& network, std::string_view url, TransferEngine& engine);

} // namespace lk::http
