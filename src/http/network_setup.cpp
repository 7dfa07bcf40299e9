/*
 * Turns the network settings for one URL into libcurl options on an easy handle. The rules for the
 * URL are worked out first, then the trust store, the proxy and the client certificate are set in
 * that order. The first failure ends the work, and its text goes back to the caller.
 */
#include "http/network_setup.h"

#include "http/connection_rules.h"

namespace lk::http {

namespace {

using Step = Result<void, std::string>;

// The roots: parsed once per distinct bundle and shared by every connection.
Result<X509StorePtr, std::string> set_trust_store(EasyHandle& h, const CaBundle& bundle, CaStores& stores)
{
    // A null store counts as success here and leaves the handle's trust settings untouched.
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

Step set_proxy(EasyHandle& h, const ConnectionRules& rules)
{
    const auto& proxy = rules.proxy;
    if (!proxy) {
        if (!h.set(CURLOPT_PROXY, ""))
            return h.failure();
        return {};
    }
    if (!h.set_text(CURLOPT_PROXY, proxy->url))
        return h.failure();
    // An HTTPS proxy has a TLS handshake of its own, which libcurl checks against separate CA
    // options. CURL_BLOB_COPY makes libcurl take its own copy, so the bundle need not outlive this
    // call.
    if (proxy->url.starts_with("https://") && !rules.ca->empty()) {
        curl_blob blob {const_cast<char*>(rules.ca->data()), rules.ca->size(), CURL_BLOB_COPY};
        if (!h.set(CURLOPT_PROXY_CAINFO_BLOB, &blob))
            return h.failure();
    }
    // Always set, so the environment's no_proxy never decides for the user.
    std::string bypass;
    for (const auto& entry : proxy->bypass)
        bypass += (bypass.empty() ? "" : ",") + entry;
    if (!h.set_text(CURLOPT_NOPROXY, bypass))
        return h.failure();
    // A password without a user name is not passed on.
    if (!proxy->username.empty()) {
        if (!h.set_text(CURLOPT_PROXYUSERNAME, proxy->username) || !h.set_text(CURLOPT_PROXYPASSWORD, proxy->password))
            return h.failure();
    }
    return {};
}

Step set_client_cert(EasyHandle& h, const ConnectionRules& rules)
{
    const auto& cert = rules.client_cert;
    if (!cert)
        return {};
    if (!h.set_text(CURLOPT_SSLCERT, cert->cert) || !h.set(CURLOPT_SSLCERTTYPE, cert->pkcs12 ? "P12" : "PEM"))
        return h.failure();
    // The key option is left alone when no separate key is named, as when the certificate file
    // holds the key too.
    if (!cert->key.empty() && !h.set_text(CURLOPT_SSLKEY, cert->key))
        return h.failure();
    if (!cert->passphrase.empty() && !h.set_text(CURLOPT_KEYPASSWD, cert->passphrase))
        return h.failure();
    return {};
}

} // namespace

Result<X509StorePtr, std::string> apply_network_settings(
    EasyHandle& easy, const network::Network& network, std::string_view url, TransferEngine& engine)
{
    // The options are set one by one, so after a failure the handle may be partly configured.
    ConnectionRules rules = TRY(connection_rules(network, url, engine));
    auto store = TRY(set_trust_store(easy, rules.ca, engine.ca_stores()));
    TRY(set_proxy(easy, rules));
    TRY(set_client_cert(easy, rules));
    return store;
}

} // namespace lk::http
