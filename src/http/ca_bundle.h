#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace lk::http {

using RootList = std::shared_ptr<const std::vector<std::string>>;
using CaBundle = std::shared_ptr<const std::string>;

// A CA file that cannot be used: the message of the failure.
struct CaError {
    std::string message;
};

// The system roots (DER), reloaded after 600 s. Never fails.
RootList system_roots();
// System roots as PEM followed by the user's CA file; cached by file and roots.
// `ca_file` is trimmed by the caller; empty means none. Errors are message texts.
Result<CaBundle, CaError> ca_bundle(std::string_view ca_file);
Result<std::string, CaError> read_ca_file(std::string_view path);
std::string der_to_pem(std::string_view der);

} // namespace lk::http
