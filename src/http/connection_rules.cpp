/*
 * Gathers what one outgoing connection needs from the network settings: trust bundle, parsed URL
 * and host, proxy and client certificate. The bundle comes first, since its failure is the only
 * error returned; the engine supplies the caches for bundles and proxies.
 */
#include "http/connection_rules.h"

#include "http/client_certs.h"
#include "http/transfer_engine.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

std::optional<ClientCertFiles> client_cert_files(const network::Network& network, const UrlHost& host)
{
    auto cert = choose_client_cert(network.client_certs, host.host, host.port);
    if (!cert)
        return std::nullopt;
    ClientCertFiles files;
    files.cert = std::string(trim_unicode_space(cert->cert));
    files.pkcs12 = cert_file_is_pkcs12(files.cert);
    // A PKCS#12 file carries its own key, so a key path in the settings is ignored for it.
    if (!files.pkcs12)
        files.key = std::string(trim_unicode_space(cert->key));
    files.passphrase = cert->passphrase;
    return files;
}

} // namespace

Result<ConnectionRules, std::string> connection_rules(
    const network::Network& network, std::string_view url, TransferEngine& engine)
{
    auto bundle = engine.ca_bundles().bundle(trim_unicode_space(network.ca_file));
    if (bundle.is_error())
        return bundle.error().message;
    ConnectionRules rules;
    rules.ca = bundle.release_value();
    rules.url = parse_url(url);
    // An unparsable URL is no error here: url stays empty, host keeps its defaults and no proxy is
    // resolved.
    if (rules.url) {
        if (auto found = url_host(*rules.url))
            rules.host = *found;
        auto proxy = resolve_proxy(network.proxy, *rules.url, engine.proxies());
        // The bypass check reads rules.host, which therefore has to be filled in before it.
        if (proxy && use_proxy_for_host(*proxy, rules.host.host))
            rules.proxy = std::move(proxy);
    }
    rules.client_cert = client_cert_files(network, rules.host);
    return rules;
}

} // namespace lk::http
