#pragma once

#include <string>

#include <boost/asio/ssl/context.hpp>

#include "http/connection_rules.h"
#include "support/result.h"

namespace lk::websocket {

// The TLS context of one wss:// connection: the trust bundle of the rules
// (or no verification), and the client certificate chosen for the host.
Result<void, std::string> configure_tls(
    boost::asio::ssl::context& context, const http::ConnectionRules& rules, bool verify);

} // namespace lk::websocket
