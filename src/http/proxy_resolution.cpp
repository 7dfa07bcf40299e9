/*
 * Decides which proxy, if any, a URL goes through, based on the user's settings, the system
 * configuration or the answer of a PAC script. In system mode a PAC answer comes first, and one
 * that names neither a direct connection nor a proxy leads on to the fixed proxy entries. Bypass
 * lists are normalised into a few plain forms, which the host matching relies on. The cache object
 * keeps the system configuration for 5 seconds and PAC scripts and answers for 60, with one mutex
 * for the configuration and another for the PAC data.
 */
#include "http/proxy_resolution.h"

#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "platform/pac_evaluator.h"
#include "platform/system_proxy_source.h"
#include "support/ascii_text.h"
#include "support/clock.h"
#include "support/curl_owners.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

constexpr std::int64_t second_ns = 1000000000LL;
constexpr std::int64_t config_max_age_ns = 5 * second_ns;
constexpr std::int64_t pac_max_age_ns = 60 * second_ns;
constexpr std::size_t pac_max_entries = 256;
constexpr long pac_fetch_timeout_ms = 5000;
constexpr std::size_t pac_max_script = 4 * 1024 * 1024;

// An IPv4 address fills the first 4 bytes and leaves the other 12 at zero, so whole arrays can be
// compared once the families match.
struct IpAddress {
    int family = 0; // AF_INET or AF_INET6
    std::array<unsigned char, 16> bytes {};
};

std::optional<IpAddress> parse_ip(std::string_view text)
{
    // inet_pton needs a terminated string, hence the copy. It takes no brackets, ports or short
    // forms such as 10.1, so text like that is treated as a name.
    std::string owned(text);
    IpAddress out;
    if (inet_pton(AF_INET, owned.c_str(), out.bytes.data()) == 1) {
        out.family = AF_INET;
        return out;
    }
    if (inet_pton(AF_INET6, owned.c_str(), out.bytes.data()) == 1) {
        out.family = AF_INET6;
        return out;
    }
    return std::nullopt;
}

// A decimal from 0 to 255: leading zeros and one leading "+" allowed.
bool is_octet_text(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // The limit is checked after each digit, so the value stays below 2560 and a long run of
    // digits cannot overflow: "0010" gives 10, while "256" fails at its last digit.
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255)
            return false;
    }
    return true;
}

// One to three octet texts separated by "."; their number, or 0.
std::size_t octet_parts(std::string_view text, std::vector<std::string_view>& parts)
{
    // The parts are views into the given text, which has to outlive them. "10.1" gives 2; "10..1"
    // has an empty middle part and gives 0, and the vector may still hold pieces then, so it is to
    // be read only after a result above 0.
    parts.clear();
    std::size_t start = 0;
    while (true) {
        auto dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (parts.empty() || parts.size() > 3)
        return 0;
    for (auto part : parts) {
        if (!is_octet_text(part))
            return 0;
    }
    return parts.size();
}

// Missing octets become 0, so the parts 10 and 1 give 10.1.0.0.
std::string padded_address(const std::vector<std::string_view>& parts)
{
    std::string out;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i)
            out += '.';
        out += i < parts.size() ? std::string(parts[i]) : "0";
    }
    return out;
}

bool prefix_matches(const IpAddress& host, const IpAddress& range, unsigned prefix)
{
    unsigned bits = host.family == AF_INET ? 32 : 128;
    if (prefix > bits)
        prefix = bits;
    for (unsigned i = 0; i < prefix; ++i) {
        unsigned byte = i / 8;
        unsigned mask = 0x80u >> (i % 8);
        if ((host.bytes[byte] & mask) != (range.bytes[byte] & mask))
            return false;
    }
    return true;
}

// Compares names byte by byte, so host and entry must already be in lower case, as bypasses_proxy
// and normalize_bypass_entry make them.
bool entry_matches(std::string_view entry, std::string_view host, const std::optional<IpAddress>& host_ip)
{
    if (entry == "*")
        return true;
    // An entry with a slash is a network range and can match only a host given as an address;
    // names are not resolved for it.
    if (auto slash = entry.find('/'); slash != std::string_view::npos) {
        if (!host_ip)
            return false;
        auto range = parse_ip(entry.substr(0, slash));
        std::string_view prefix_text = entry.substr(slash + 1);
        if (prefix_text.starts_with('+'))
            prefix_text.remove_prefix(1);
        // Three digits at most keep the prefix at 999 or below, so the loop cannot overflow. "24",
        // "024" and "+24" all mean 24.
        if (!range || prefix_text.empty() || prefix_text.size() > 3)
            return false;
        unsigned prefix = 0;
        for (char c : prefix_text) {
            if (c < '0' || c > '9')
                return false;
            prefix = prefix * 10 + static_cast<unsigned>(c - '0');
        }
        // An IPv4 prefix from 33 to 255 passes here and is cut to 32 by prefix_matches.
        if (prefix > 255 || range->family != host_ip->family)
            return false;
        return prefix_matches(*host_ip, *range, prefix);
    }
    // A name matches itself and its subdomains. The test for a dot before the suffix keeps the
    // entry example.com from matching notexample.com, and the size test before it keeps the index
    // in range.
    if (!host_ip)
        return host == entry ||
            (host.size() > entry.size() && host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.');
    // Comparing the binary form lets different spellings match, such as ::1 and 0:0:0:0:0:0:0:1.
    auto address = parse_ip(entry);
    return address && address->family == host_ip->family && address->bytes == host_ip->bytes;
}

std::string with_scheme(std::string_view entry, std::string_view scheme)
{
    if (entry.find("://") != std::string_view::npos)
        return std::string(entry);
    return std::string(scheme) + std::string(entry);
}

SystemProxy parse_system_source(const platform::SystemProxySource& source)
{
    SystemProxy out;
    // Blank text counts as not set, so later code has to test only for a missing value.
    auto trimmed = [](const std::optional<std::string>& value) -> std::optional<std::string> {
        if (!value)
            return std::nullopt;
        auto text = trim_unicode_space(*value);
        if (text.empty())
            return std::nullopt;
        return std::string(text);
    };
    out.http = trimmed(source.http);
    out.https = trimmed(source.https);
    out.socks = trimmed(source.socks);
    for (const auto& entry : source.bypass) {
        // An entry that is just this marker stands for host names without a dot. It turns into a
        // flag here, as normalize_bypass_entry gives nothing for it.
        if (iequals_ascii(trim_unicode_space(entry), "<local>"))
            out.exclude_simple = true;
        for (auto& normalised : split_bypass_list(entry))
            out.bypass.push_back(std::move(normalised));
    }
    out.pac_url = trimmed(source.pac_url);
    out.auto_discovery = source.auto_discovery;
    return out;
}

// read_at has a meaning only once config is set.
struct ConfigCache {
    std::mutex mutex;
    std::optional<SystemProxy> config;
    std::int64_t read_at = 0;
};

struct PacEntry {
    PacAnswer answer;
    std::int64_t stored_at = 0;
};

// A failed fetch is stored as well, with ok false, so a PAC address that does not respond is not
// tried again for every request until the entry expires.
struct PacScript {
    std::string text;
    bool ok = false;
    std::int64_t fetched_at = 0;
};

// The lock guards the maps only: scripts are fetched and run outside it.
struct PacCache {
    std::mutex mutex;
    // Keyed by PAC address and query URL together, since one script can answer differently for
    // each URL.
    std::map<std::pair<std::string, std::string>, PacEntry> answers;
    std::map<std::string, std::shared_ptr<const PacScript>> scripts;
};

// libcurl hands over the data in pieces and aborts the transfer when fewer bytes are reported than
// it passed. A script above 4 MiB therefore fails the whole fetch instead of being run cut short.
size_t collect_script(char* data, size_t size, size_t count, void* user)
{
    auto* out = static_cast<std::string*>(user);
    if (out->size() + size * count > pac_max_script)
        return 0;
    out->append(data, size * count);
    return size * count;
}

// Fetches the script directly (never through a proxy), within the time limit.
std::optional<std::string> fetch_pac_script(const std::string& pac_url)
{
    CurlEasyPtr handle(curl_easy_init());
    if (!handle)
        return std::nullopt;
    std::string body;
    CURL* h = handle.get();
    // Keeps libcurl from using signals for its timeouts, which does not suit a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, pac_url.c_str());
    // A file address may be the configured start but not the target of a redirect, so a web server
    // cannot send the fetch to a local file.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, pac_fetch_timeout_ms);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, pac_fetch_timeout_ms);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect_script);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(h) != CURLE_OK)
        return std::nullopt;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The status stays 0 for a file address, which has no HTTP answer, so 0 counts as success
    // here.
    if (status != 0 && (status < 200 || status >= 300))
        return std::nullopt;
    return body;
}

// The query URL: ws/wss as http/https, without user, password and fragment.
std::string pac_query_url(const ParsedUrl& url)
{
    std::string scheme = url.scheme == "ws" ? "http" : url.scheme == "wss" ? "https" : url.scheme;
    std::string out = scheme + "://" + url.host;
    if (url.port)
        out += ":" + std::to_string(*url.port);
    // A missing path becomes "/", and the query gets its question mark back: no path with the
    // query a=1 ends in "/?a=1".
    out += url.path.empty() ? "/" : url.path;
    if (!url.query.empty())
        out += "?" + url.query;
    return out;
}

} // namespace

// Brings one bypass entry into a form entry_matches understands: "*", a range with a slash, an
// address, or a lower-case name that stands for its subdomains too. Blank text and the <local>
// marker give nothing.
std::optional<std::string> normalize_bypass_entry(std::string_view text)
{
    text = trim_unicode_space(text);
    while (text.ends_with('.'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::string lower = ascii_lower(text);
    if (lower == "*")
        return lower;
    if (lower == "<local>")
        return std::nullopt;
    // "*.example.com" and ".example.com" both become "example.com", so they also cover the bare
    // domain.
    std::string_view view = lower;
    if (view.starts_with("*."))
        view.remove_prefix(2);
    else if (view.starts_with('.'))
        view.remove_prefix(1);
    // Brackets are dropped because parse_ip does not take them: "[::1]" becomes "::1".
    std::string cleaned;
    std::size_t i = 0;
    while (i < view.size() && view[i] == '[')
        ++i;
    for (; i < view.size(); ++i) {
        if (view[i] != ']')
            cleaned += view[i];
    }
    std::vector<std::string_view> parts;
    std::string_view c = cleaned;
    if (c.size() > 2 && c.ends_with(".*") && octet_parts(c.substr(0, c.size() - 2), parts))
        return padded_address(parts) + "/" + std::to_string(8 * parts.size());
    if (auto slash = c.find('/'); slash != std::string_view::npos && octet_parts(c.substr(0, slash), parts))
        return padded_address(parts) + "/" + std::string(c.substr(slash + 1));
    return cleaned;
}

std::vector<std::string> split_bypass_list(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        // Two separators in a row leave an empty piece, which is skipped.
        if (end > start) {
            if (auto entry = normalize_bypass_entry(text.substr(start, end - start)))
                out.push_back(std::move(*entry));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\t' || ch == '\n' || ch == ' ' || ch == ',' || ch == ';') {
            flush(i);
            start = i + 1;
        }
    }
    // The last entry has no separator after it and is taken here.
    flush(text.size());
    return out;
}

bool bypasses_proxy(std::string_view host_text, const std::vector<std::string>& entries)
{
    // A host written with the final dot of a full domain name has to match like one without it,
    // and the entries have lost theirs too.
    while (host_text.ends_with('.'))
        host_text.remove_suffix(1);
    std::string host = ascii_lower(host_text);
    auto host_ip = parse_ip(host);
    for (const auto& entry : entries) {
        if (entry_matches(entry, host, host_ip))
            return true;
    }
    return false;
}

bool use_proxy_for_host(const ResolvedProxy& proxy, std::string_view host)
{
    if (bypasses_proxy(host, proxy.bypass))
        return false;
    // IPv6 text has no dot either, so parse_ip is asked as well; without it ::1 would count as a
    // simple name and go direct.
    if (proxy.exclude_simple && host.find('.') == std::string_view::npos && !parse_ip(host))
        return false;
    return true;
}

struct ProxyCache::State {
    ConfigCache config;
    PacCache pac;
};

ProxyCache::ProxyCache() : m_state(std::make_unique<State>()) { }

// Defined here, where State is a complete type, because deleting it needs the full definition.
ProxyCache::~ProxyCache() = default;

SystemProxy ProxyCache::system_config()
{
    auto& cache = m_state->config;
    // The lock stays held while the system is read, so callers that arrive together wait for one
    // read and share its result.
    std::lock_guard lock(cache.mutex);
    if (cache.config && monotonic_ns() - cache.read_at < config_max_age_ns)
        return *cache.config;
    SystemProxy config = parse_system_source(platform::read_system_proxy_source());
    cache.read_at = monotonic_ns();
    cache.config = config;
    return config;
}

// Reads a PAC result, a list separated by semicolons, and takes the first usable piece only:
// "PROXY a:8080; DIRECT" gives the HTTP proxy a:8080, and DIRECT is not kept as a fallback.
// Without a usable piece the answer is returned as it was constructed.
PacAnswer pac_answer_from_text(std::string_view text)
{
    PacAnswer answer;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(';', start);
        std::string_view piece = trim_unicode_space(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // A start beyond the size ends the loop after the last piece. A start equal to the size
        // still enters it, so text ending in a semicolon yields one more, empty piece, which is
        // skipped.
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (piece.empty())
            continue;
        auto space = piece.find_first_of(" \t");
        std::string keyword = ascii_upper(piece.substr(0, space));
        std::string_view target = space == std::string_view::npos ? std::string_view()
                                                                  : trim_unicode_space(piece.substr(space));
        if (keyword == "DIRECT") {
            answer.kind = PacAnswer::Kind::Direct;
            return answer;
        }
        // SOCKS without a number is taken as version 5. The socks5h and socks4a schemes leave the
        // name lookup to the proxy. An unknown keyword, or one without a target, is passed over
        // and the next piece is tried.
        const char* scheme = keyword == "PROXY"         ? "http://"
            : keyword == "HTTP"                         ? "http://"
            : keyword == "HTTPS"                        ? "https://"
            : keyword == "SOCKS" || keyword == "SOCKS5" ? "socks5h://"
            : keyword == "SOCKS4"                       ? "socks4a://"
                                                        : nullptr;
        if (!scheme || target.empty())
            continue;
        answer.kind = PacAnswer::Kind::Proxy;
        answer.proxy.url = with_scheme(target, scheme);
        return answer;
    }
    return answer;
}

// Looks for a stored answer to this exact query first, then for a stored script, and fetches the
// script only when both are missing or expired. Since the lock is released in between, two callers
// may fetch the same script at once; the later one replaces the map entry, while each goes on with
// the script its own shared pointer holds.
PacAnswer ProxyCache::pac_proxy_for_url(const std::string& pac_url, const ParsedUrl& url)
{
    std::string query = pac_query_url(url);
    auto key = std::make_pair(pac_url, query);
    auto& cache = m_state->pac;
    std::shared_ptr<const PacScript> script;
    {
        std::lock_guard lock(cache.mutex);
        std::int64_t now = monotonic_ns();
        if (auto it = cache.answers.find(key); it != cache.answers.end() && now - it->second.stored_at < pac_max_age_ns)
            return it->second.answer;
        if (auto it = cache.scripts.find(pac_url);
            it != cache.scripts.end() && now - it->second->fetched_at < pac_max_age_ns)
            script = it->second;
    }
    if (!script) {
        auto text = fetch_pac_script(pac_url);
        // The age counts from the end of the fetch, so a slow download does not shorten the time
        // the script is kept.
        script = std::make_shared<const PacScript>(PacScript {text.value_or(""), text.has_value(), monotonic_ns()});
        std::lock_guard lock(cache.mutex);
        cache.scripts[pac_url] = script;
    }
    PacAnswer answer;
    if (script->ok) {
        // The script gets an IPv6 host without brackets, while the query URL keeps them.
        std::string host = url.host;
        if (host.starts_with('[') && host.ends_with(']'))
            host = host.substr(1, host.size() - 2);
        if (auto result = platform::evaluate_pac(script->text, query, host))
            answer = pac_answer_from_text(*result);
    }
    std::lock_guard lock(cache.mutex);
    std::int64_t now = monotonic_ns();
    // Expired answers are removed first. If 256 or more are still fresh the map is emptied, which
    // costs only new evaluations, as the scripts are kept separately.
    if (cache.answers.size() >= pac_max_entries) {
        std::erase_if(cache.answers, [&](const auto& entry) { return now - entry.second.stored_at >= pac_max_age_ns; });
        if (cache.answers.size() >= pac_max_entries)
            cache.answers.clear();
    }
    // The answer gets a full minute of its own: one computed from a script fetched 59 seconds ago
    // is used until about 119 seconds after that fetch.
    cache.answers[key] = PacEntry {answer, now};
    return answer;
}

// Picks the proxy for the URL, or nothing for a direct connection. The bypass list is only passed
// along in the result; use_proxy_for_host applies it to a host.
std::optional<ResolvedProxy> resolve_proxy(
    const network::ProxySettings& settings, const ParsedUrl& url, ProxyCache& cache)
{
    switch (settings.mode) {
    case network::ProxyMode::Off: return std::nullopt;
    case network::ProxyMode::Custom: {
        auto text = trim_unicode_space(settings.url);
        // Custom mode with a blank address means no proxy and does not fall back to the system's.
        if (text.empty())
            return std::nullopt;
        ResolvedProxy proxy;
        proxy.url = with_scheme(text, "http://");
        proxy.username = settings.username;
        proxy.password = settings.password;
        proxy.bypass = split_bypass_list(settings.bypass);
        return proxy;
    }
    case network::ProxyMode::System: break;
    }
    SystemProxy config = cache.system_config();
    // The script's choice is returned without the system bypass list, because the script has
    // already decided for this URL. An answer of neither kind goes on to the fixed entries below.
    if (config.pac_url) {
        PacAnswer answer = cache.pac_proxy_for_url(*config.pac_url, url);
        if (answer.kind == PacAnswer::Kind::Direct)
            return std::nullopt;
        if (answer.kind == PacAnswer::Kind::Proxy)
            return answer.proxy;
    }
    std::optional<std::string> entry;
    std::string_view scheme = "http://";
    if (url.scheme == "http" || url.scheme == "ws")
        entry = config.http;
    else if (url.scheme == "https" || url.scheme == "wss")
        entry = config.https;
    // The SOCKS entry serves URLs whose scheme has no proxy of its own.
    if (!entry) {
        entry = config.socks;
        scheme = "socks5h://";
    }
    if (!entry)
        return std::nullopt;
    ResolvedProxy proxy;
    proxy.url = with_scheme(*entry, scheme);
    for (const auto& bypass : config.bypass) {
        if (auto normalised = normalize_bypass_entry(bypass))
            proxy.bypass.push_back(std::move(*normalised));
    }
    proxy.exclude_simple = config.exclude_simple;
    return proxy;
}

} // namespace lk::http

namespace lk {

namespace {

using http::SystemProxy;

// The strings are the JSON keys, so changing one changes what the system_proxy command answers,
// while a member can be renamed without that effect.
constexpr std::array system_proxy_fields {
    json_field<&SystemProxy::http>("http"),
    json_field<&SystemProxy::https>("https"),
    json_field<&SystemProxy::socks>("socks"),
    json_field<&SystemProxy::bypass>("bypass"),
    json_field<&SystemProxy::exclude_simple>("excludeSimple"),
    json_field<&SystemProxy::pac_url>("pacUrl"),
    json_field<&SystemProxy::auto_discovery>("autoDiscovery"),
};

} // namespace

LK_JSON_RECORD_CODEC(SystemProxy, "struct SystemProxy", system_proxy_fields)

} // namespace lk
