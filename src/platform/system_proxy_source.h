#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lk::platform {

// The desktop's proxy configuration as written: GNOME's org.gnome.system.proxy
// when it names a mode ("manual" or "auto"), else the *_proxy variables.
struct SystemProxySource {
    std::optional<std::string> http;
    std::optional<std::string> https;
    std::optional<std::string> socks;
    // Bypass entries as written (not normalised).
    std::vector<std::string> bypass;
    std::optional<std::string> pac_url;
    bool auto_discovery = false;
};

SystemProxySource read_system_proxy_source();

} // namespace lk::platform
