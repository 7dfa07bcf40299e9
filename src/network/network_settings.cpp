#include "network/network_settings.h"

#include <mutex>

#include <fmt/format.h>

namespace lk::network {

namespace {

// Reads one record from an object (by key) or an array (by position).
class RecordReader {
public:
    RecordReader(const Json& value, std::vector<std::string_view> fields) : m_value(value), m_fields(std::move(fields)) {}

    // Fails for a value that is neither object nor array, or an array that is too long.
    std::optional<ValueError> check(std::string_view record) const
    {
        if (m_value.is_object())
            return std::nullopt;
        if (m_value.is_array()) {
            if (m_value.size() > m_fields.size())
                return ValueError {fmt::format("invalid length {}, expected {} with {} elements", m_value.size(),
                    record, m_fields.size())};
            return std::nullopt;
        }
        return ValueError {json_invalid_type(m_value, record)};
    }

    // The field's value, or null when it is absent.
    const Json* field(std::string_view name) const
    {
        if (m_value.is_object()) {
            auto it = m_value.find(std::string(name));
            return it == m_value.end() ? nullptr : &*it;
        }
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i] == name)
                return i < m_value.size() ? &m_value[i] : nullptr;
        }
        return nullptr;
    }

private:
    const Json& m_value;
    std::vector<std::string_view> m_fields;
};

Result<void, ValueError> read_text(const RecordReader& reader, std::string_view name, std::string& out)
{
    const Json* value = reader.field(name);
    if (!value)
        return {};
    if (!value->is_string())
        return ValueError {json_invalid_type(*value, "a string")};
    out = value->get<std::string>();
    return {};
}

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

Result<ProxySettings, ValueError> read_proxy_settings(const Json& value)
{
    RecordReader reader(value, {"mode", "url", "username", "password", "bypass"});
    if (auto failure = reader.check("struct ProxySettings"))
        return *failure;
    ProxySettings settings;
    if (const Json* mode = reader.field("mode")) {
        if (!mode->is_string())
            return ValueError {json_invalid_type(*mode, "a string")};
        auto text = mode->get<std::string>();
        if (text == "off")
            settings.mode = ProxyMode::Off;
        else if (text == "system")
            settings.mode = ProxyMode::System;
        else if (text == "custom")
            settings.mode = ProxyMode::Custom;
        else
            return ValueError {fmt::format("unknown variant `{}`, expected one of `off`, `system`, `custom`", text)};
    }
    TRY(read_text(reader, "url", settings.url));
    TRY(read_text(reader, "username", settings.username));
    TRY(read_text(reader, "password", settings.password));
    TRY(read_text(reader, "bypass", settings.bypass));
    return settings;
}

Result<ClientCert, ValueError> read_client_cert(const Json& value)
{
    RecordReader reader(value, {"host", "cert", "key", "passphrase", "enabled"});
    if (auto failure = reader.check("struct ClientCert"))
        return *failure;
    ClientCert cert;
    TRY(read_text(reader, "host", cert.host));
    TRY(read_text(reader, "cert", cert.cert));
    TRY(read_text(reader, "key", cert.key));
    TRY(read_text(reader, "passphrase", cert.passphrase));
    if (const Json* enabled = reader.field("enabled")) {
        if (!enabled->is_boolean())
            return ValueError {json_invalid_type(*enabled, "a boolean")};
        cert.enabled = enabled->get<bool>();
    }
    return cert;
}

Result<Network, ValueError> read_network(const Json& value)
{
    RecordReader reader(value, {"proxy", "caFile", "clientCerts"});
    if (auto failure = reader.check("struct Network"))
        return *failure;
    Network network;
    if (const Json* proxy = reader.field("proxy"))
        network.proxy = TRY(read_proxy_settings(*proxy));
    TRY(read_text(reader, "caFile", network.ca_file));
    if (const Json* certs = reader.field("clientCerts")) {
        if (!certs->is_array())
            return ValueError {json_invalid_type(*certs, "a sequence")};
        for (const auto& cert : *certs)
            network.client_certs.push_back(TRY(read_client_cert(cert)));
    }
    return network;
}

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
