/*
 * Converts the network settings to and from JSON and keeps the current value for concurrent
 * readers. Constant field tables drive both directions, so a field's key is written down once for
 * reading and writing. NetworkState holds a shared pointer to an immutable Network: replace
 * installs a new object, and snapshots already handed out go on pointing at the old one.
 */
#include "network/network_settings.h"

#include <array>
#include <mutex>
#include <utility>

namespace lk::network {

namespace {

// Shared by reading and writing. Names are compared exactly, so "off" is accepted and "Off"
// refused.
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
            // The mode is changed only on a match; an unknown name leaves it as it was and fails
            // with the list of valid names.
            settings.mode = mode;
            return {};
        }
    }
    return source.fail(json_unknown_variant(text, json_variant_names(proxy_modes)));
}

void write_proxy_mode(JsonSink& sink, const ProxySettings& settings)
{
    write_json_variant(sink, settings.mode, proxy_modes);
}

// The order is part of the format, because a record may also come as an array: its first element
// is the mode, its second the url. Moving an entry would change the meaning of such arrays.
constexpr std::array proxy_fields {
    json_field_with<ProxySettings>("mode", read_proxy_mode, write_proxy_mode),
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

// The keys differ from the member names here: ca_file is "caFile" and client_certs is
// "clientCerts".
constexpr std::array network_fields {
    json_field<&Network::proxy>("proxy"),
    json_field<&Network::ca_file>("caFile"),
    json_field<&Network::client_certs>("clientCerts"),
};

} // namespace

NetworkPtr NetworkState::snapshot() const
{
    // The pointer must be copied under the lock, since replace assigns to the same one. The shared
    // lock lets readers run side by side, and the result can be used after it is released.
    std::shared_lock lock(m_mutex);
    return m_current;
}

void NetworkState::replace(Network network)
{
    // Built before the lock is taken, so readers do not wait for the allocation. The last replace
    // wins: callers that derive new settings from a snapshot must keep other writers out
    // themselves.
    auto next = std::make_shared<const Network>(std::move(network));
    std::unique_lock lock(m_mutex);
    m_current = std::move(next);
}

NetworkPtr network_snapshot(const NetworkState* state)
{
    // With no state the result is a fresh default, with the proxy off, no CA file and no client
    // certificates. Neither branch returns null.
    if (!state)
        return std::make_shared<const Network>();
    return state->snapshot();
}

} // namespace lk::network

namespace lk {

// Each of the three records may also come as an array of its fields, from any source.
Result<network::ProxySettings, JsonError> JsonCodec<network::ProxySettings>::read(JsonSource& source)
{
    return read_json_record(source, "struct ProxySettings", network::proxy_fields, JsonPositional::Always);
}

void JsonCodec<network::ProxySettings>::write(JsonSink& sink, const network::ProxySettings& value)
{
    write_json_record(sink, value, network::proxy_fields);
}

Result<network::ClientCert, JsonError> JsonCodec<network::ClientCert>::read(JsonSource& source)
{
    return read_json_record(source, "struct ClientCert", network::client_cert_fields, JsonPositional::Always);
}

void JsonCodec<network::ClientCert>::write(JsonSink& sink, const network::ClientCert& value)
{
    write_json_record(sink, value, network::client_cert_fields);
}

Result<network::Network, JsonError> JsonCodec<network::Network>::read(JsonSource& source)
{
    // The proxy and clientCerts fields lead back to the two codecs above, so their records may be
    // arrays as well.
    return read_json_record(source, "struct Network", network::network_fields, JsonPositional::Always);
}

void JsonCodec<network::Network>::write(JsonSink& sink, const network::Network& value)
{
    write_json_record(sink, value, network::network_fields);
}

} // namespace lk
