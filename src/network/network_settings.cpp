#include "network/network_settings.h"

#include <array>
#include <mutex>
#include <utility>

namespace lk::network {

namespace {

constexpr std::array proxy_modes {
    std::pair<std::string_view, ProxyMode> {"off", ProxyMode::Off},
    std::pair<std::string_view, ProxyMode> {"system", ProxyMode::System},
    std::pair<std::string_view, ProxyMode> {"custom", ProxyMode::Custom},
};

// The mode is a plain string; a map naming the mode is refused.
Result<void, JsonError> read_proxy_mode(JsonSource& source, ProxySettings& settings)
{
    std::string text = TRY(source.take_string("a string"));
    for (const auto& [name, mode] : proxy_modes) {
        if (name == text) {
            settings.mode = mode;
            return {};
        }
    }
    std::array<std::string_view, proxy_modes.size()> names;
    for (std::size_t i = 0; i < proxy_modes.size(); ++i)
        names[i] = proxy_modes[i].first;
    return source.fail(json_unknown_variant(text, names));
}

constexpr std::array proxy_fields {
    json_field_with<ProxySettings>("mode", read_proxy_mode),
    json_field<&ProxySettings::url>("url"),
    json_field<&ProxySettings::username>("username"),
    json_field<&ProxySettings::password>("password"),
    json_field<&ProxySettings::bypass>("bypass"),
};

constexpr std::array client_cert_fields {
    json_field<&ClientCert::host>("host"),
    json_field<&ClientCert::cert>("cert"),
    json_field<&ClientCert::key>("key"),
    json_field<&ClientCert::passphrase>("passphrase"),
    json_field<&ClientCert::enabled>("enabled"),
};

constexpr std::array network_fields {
    json_field<&Network::proxy>("proxy"),
    json_field<&Network::ca_file>("caFile"),
    json_field<&Network::client_certs>("clientCerts"),
};

} // namespace

const char* proxy_mode_text(ProxyMode mode)
{
    switch (mode) {
    case ProxyMode::Off: return "off";
    case ProxyMode::System: return "system";
    case ProxyMode::Custom: return "custom";
    }
    return "off";
}

Result<ProxySettings, ValueError> read_proxy_settings(const Json& value) { return read_json_value<ProxySettings>(value); }
Result<ClientCert, ValueError> read_client_cert(const Json& value) { return read_json_value<ClientCert>(value); }
Result<Network, ValueError> read_network(const Json& value) { return read_json_value<Network>(value); }

Json network_json(const Network& network)
{
    Json proxy = Json::object();
    proxy["mode"] = proxy_mode_text(network.proxy.mode);
    proxy["url"] = network.proxy.url;
    proxy["username"] = network.proxy.username;
    proxy["password"] = network.proxy.password;
    proxy["bypass"] = network.proxy.bypass;
    Json certs = Json::array();
    for (const auto& cert : network.client_certs) {
        Json entry = Json::object();
        entry["host"] = cert.host;
        entry["cert"] = cert.cert;
        entry["key"] = cert.key;
        entry["passphrase"] = cert.passphrase;
        entry["enabled"] = cert.enabled;
        certs.push_back(std::move(entry));
    }
    Json out = Json::object();
    out["proxy"] = std::move(proxy);
    out["caFile"] = network.ca_file;
    out["clientCerts"] = std::move(certs);
    return out;
}

NetworkPtr NetworkState::snapshot() const
{
    std::shared_lock lock(m_mutex);
    return m_current;
}

void NetworkState::replace(Network network)
{
    auto next = std::make_shared<const Network>(std::move(network));
    std::unique_lock lock(m_mutex);
    m_current = std::move(next);
}

NetworkPtr network_snapshot(const NetworkState* state)
{
    if (!state)
        return std::make_shared<const Network>();
    return state->snapshot();
}

} // namespace lk::network

namespace lk {

// Each of the three records may also come as an array of its fields, from any source.
Result<network::ProxySettings, JsonError> JsonRead<network::ProxySettings>::read(JsonSource& source)
{
    return read_json_record(source, "struct ProxySettings", network::proxy_fields, JsonPositional::Always);
}

Result<network::ClientCert, JsonError> JsonRead<network::ClientCert>::read(JsonSource& source)
{
    return read_json_record(source, "struct ClientCert", network::client_cert_fields, JsonPositional::Always);
}

Result<network::Network, JsonError> JsonRead<network::Network>::read(JsonSource& source)
{
    return read_json_record(source, "struct Network", network::network_fields, JsonPositional::Always);
}

} // namespace lk
