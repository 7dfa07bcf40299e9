#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/url.h"
#include "network/network_settings.h"
#include "support/json_record.h"

namespace lk::http {

// The proxy chosen for one URL.
struct ResolvedProxy {
    std::string url;
    std::string username;
    std::string password;
    std::vector<std::string> bypass; // normalised entries
    bool exclude_simple = false;
};

// The desktop's proxy configuration, parsed.
struct SystemProxy {
    std::optional<std::string> http;
    std::optional<std::string> https;
    std::optional<std::string> socks;
    std::vector<std::string> bypass;
    bool exclude_simple = false;
    std::optional<std::string> pac_url;
    bool auto_discovery = false;
};

bool use_proxy_for_host(const ResolvedProxy& proxy, std::string_view host);
bool bypasses_proxy(std::string_view host, const std::vector<std::string>& entries);
std::vector<std::string> split_bypass_list(std::string_view text);
std::optional<std::string> normalize_bypass_entry(std::string_view text);

// The outcome of one PAC query.
struct PacAnswer {
    enum class Kind { Proxy, Direct, FallBack };
    Kind kind = Kind::FallBack;
    ResolvedProxy proxy;
};
// Interprets a FindProxyForURL answer ("PROXY p:1; DIRECT").
PacAnswer pac_answer_from_text(std::string_view text);

// What the proxy choice keeps between sends: the system configuration, read
// again when the copy is 5 s old, and PAC scripts and answers, kept 60 s.
// Thread-safe; one lives in each transfer engine.
class ProxyCache {
public:
    ProxyCache();
    ~ProxyCache();
    ProxyCache(const ProxyCache&) = delete;
    ProxyCache& operator=(const ProxyCache&) = delete;

    SystemProxy system_config();
    PacAnswer pac_proxy_for_url(const std::string& pac_url, const ParsedUrl& url);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The proxy for the URL, or none for a direct connection. Never fails; may block
// on a PAC evaluation, so call it on a blocking thread.
std::optional<ResolvedProxy> resolve_proxy(
    const network::ProxySettings& settings, const ParsedUrl& url, ProxyCache& cache);

} // namespace lk::http

namespace lk {

// {http, https, socks, bypass, excludeSimple, pacUrl, autoDiscovery}: the texts null when unset.
LK_JSON_CODEC(http::SystemProxy);

} // namespace lk
