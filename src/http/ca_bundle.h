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

// The system roots and the last bundle made from them. Thread-safe; one lives
// in each transfer engine.
class CaBundleCache {
public:
    CaBundleCache();
    ~CaBundleCache();
    CaBundleCache(const CaBundleCache&) = delete;
    CaBundleCache& operator=(const CaBundleCache&) = delete;

    // The system roots (DER), reloaded after 600 s. Never fails.
    RootList system_roots();
    // System roots as PEM followed by the user's CA file; kept by file and roots.
    // `ca_file` is trimmed by the caller; empty means none. Errors are message texts.
    Result<CaBundle, CaError> bundle(std::string_view ca_file);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

Result<std::string, CaError> read_ca_file(std::string_view path);
std::string der_to_pem(std::string_view der);

} // namespace lk::http
