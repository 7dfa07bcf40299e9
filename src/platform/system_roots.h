#pragma once

#include <string>
#include <vector>

namespace lk::platform {

// The system's trusted roots as DER certificates, in file order: the PEM file in
// SSL_CERT_FILE or the PEM files in SSL_CERT_DIR when set, else the system bundle.
// Certificates outside their validity period are left out; load errors are dropped.
std::vector<std::string> load_system_roots();

} // namespace lk::platform
