#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/network_settings.h"

namespace lk::http {

// Whether a client certificate's host pattern covers the host and port.
bool cert_host_matches(std::string_view pattern, std::string_view host, std::uint16_t port);
// The first enabled entry with a certificate path whose pattern matches.
std::optional<network::ClientCert> choose_client_cert(
    const std::vector<network::ClientCert>& certs, std::string_view host, std::uint16_t port);
// A ".p12"/".pfx" name, or a file without any PEM block.
bool cert_file_is_pkcs12(std::string_view path);
// This computer's name: COMPUTERNAME, else HOSTNAME, else "Computer".
std::string device_name();

} // namespace lk::http
