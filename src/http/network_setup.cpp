#include "http/network_setup.h"

#include "http/ca_bundle.h"
#include "http/client_certs.h"
#include "http/proxy_resolution.h"
#include "http/url.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

using Step = Result<void, std::string>;

// The host and parsed form of the URL being fetched.
struct Target {
    std::optional<ParsedUrl> url;
    UrlHost host;
};

Target target_of(std::string_view url)
{
    Target target {parse_url(url), {}};
    if (target.url) {
        if (auto found = url_host(*target.url))
            target.host = *found;
    }
    return target;
}

// The roots: parsed once per distinct bundle and shared by every connection.
Result<X509StorePtr, std::string> set_trust_store(EasyHandle& h, const CaBundle& bundle, CaStores& stores)
{
    if (bundle->empty())
        return X509StorePtr();
    X509StorePtr store = stores.store_for(bundle);
    if (!store)
        return std::string("Cannot read the CA bundle");
    CURLcode code = use_shared_ca_store(h.get(), store.get());
    if (code != CURLE_OK)
        return h.take_error(code);
    return store;
}

Step set_proxy(EasyHandle& h, const network::Network& network, const Target& target, const CaBundle& bundle)
{
    std::optional<ResolvedProxy> proxy;
    if (target.url)
        proxy = resolve_proxy(network.proxy, *target.url);
    if (!proxy || !use_proxy_for_host(*proxy, target.host.host)) {
        if (!h.set(CURLOPT_PROXY, ""))
            return h.failure();
        return {};
    }
    if (!h.set_text(CURLOPT_PROXY, proxy->url))
        return h.failure();
    if (proxy->url.starts_with("https://") && !bundle->empty()) {
        curl_blob blob {const_cast<char*>(bundle->data()), bundle->size(), CURL_BLOB_COPY};
        if (!h.set(CURLOPT_PROXY_CAINFO_BLOB, &blob))
            return h.failure();
    }
    // Always set, so the environment's no_proxy never decides for the user.
    std::string bypass;
    for (const auto& entry : proxy->bypass)
        bypass += (bypass.empty() ? "" : ",") + entry;
    if (!h.set_text(CURLOPT_NOPROXY, bypass))
        return h.failure();
    if (!proxy->username.empty()) {
        if (!h.set_text(CURLOPT_PROXYUSERNAME, proxy->username) || !h.set_text(CURLOPT_PROXYPASSWORD, proxy->password))
            return h.failure();
    }
    return {};
}

Step set_client_cert(EasyHandle& h, const network::Network& network, const Target& target)
{
    auto cert = choose_client_cert(network.client_certs, target.host.host, target.host.port);
    if (!cert)
        return {};
    std::string cert_path(trim_unicode_space(cert->cert));
    bool pkcs12 = cert_file_is_pkcs12(cert_path);
    if (!h.set_text(CURLOPT_SSLCERT, cert_path) || !h.set(CURLOPT_SSLCERTTYPE, pkcs12 ? "P12" : "PEM"))
        return h.failure();
    std::string key_path(trim_unicode_space(cert->key));
    if (!pkcs12 && !key_path.empty() && !h.set_text(CURLOPT_SSLKEY, key_path))
        return h.failure();
    if (!cert->passphrase.empty() && !h.set_text(CURLOPT_KEYPASSWD, cert->passphrase))
        return h.failure();
    return {};
}

} // namespace

Result<X509StorePtr, std::string> apply_network_settings(
    EasyHandle& easy, const network::Network& network, std::string_view url, CaStores& ca_stores)
{
    auto bundle = ca_bundle(trim_unicode_space(network.ca_file));
    if (bundle.is_error())
        return bundle.error().message;
    CaBundle ca = bundle.release_value();
    Target target = target_of(url);
    auto store = TRY(set_trust_store(easy, ca, ca_stores));
    TRY(set_proxy(easy, network, target, ca));
    TRY(set_client_cert(easy, network, target));
    return store;
}

} // namespace lk::http
