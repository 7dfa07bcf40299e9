#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace lk::mock {

struct ServiceAddress {
    std::string host; // as the URL parser normalised it, brackets removed
    std::uint16_t port = 0; // the URL's port, else the scheme's default
};

// Parses an http or https address; none for anything else.
std::optional<ServiceAddress> parse_service_address(std::string_view address);

// The address a forwarded call goes to: the service's address with the
// call's path appended to its own and the call's query, set part by part.
// None unless the target is a path ("/..." with no fragment or space), so
// nothing in it can name a user, a host or a port.
std::optional<std::string> forward_url(std::string_view service, std::string_view target);

// The host reaches this computer: "localhost", 127.0.0.0/8, ::1, 0.0.0.0, ::
// and the IPv4-mapped forms of these.
bool reaches_this_computer(std::string_view host);

} // namespace lk::mock
