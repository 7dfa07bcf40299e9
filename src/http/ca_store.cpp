/*
 * Parses a PEM bundle into an OpenSSL trust store once and lends that store to the curl handles
 * that verify against it. store_for looks the bundle up under the mutex, parses it on a miss and
 * returns a counted reference; use_shared_ca_store passes that pointer to libcurl, whose SSL
 * context callback installs it. Cache and callers own separate references, so an entry can be
 * evicted while a caller still uses its store.
 */
#include "http/ca_store.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace lk::http {

namespace {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct InfoListDeleter {
    void operator()(STACK_OF(X509_INFO) * list) const { sk_X509_INFO_pop_free(list, X509_INFO_free); }
};

// Every certificate of the PEM text, other blocks skipped, as libcurl reads a
// bundle blob; the flags are those libcurl gives its own stores.
X509StorePtr parse_store(const std::string& pem)
{
    X509StorePtr store(X509_STORE_new());
    if (!store)
        return nullptr;
    // With partial chains allowed, an intermediate certificate listed in the bundle can end a
    // chain without its root.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_TRUSTED_FIRST);
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return nullptr;
    std::unique_ptr<STACK_OF(X509_INFO), InfoListDeleter> infos(
        PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr));
    if (!infos)
        return nullptr;
    for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i) {
        X509_INFO* info = sk_X509_INFO_value(infos.get(), i);
        // The store takes its own reference, so freeing the list afterwards leaves the certificate
        // alive.
        if (info->x509)
            X509_STORE_add_cert(store.get(), info->x509);
    }
    // Entries left in this thread's OpenSSL error queue could be taken for the failure of a later
    // TLS call.
    ERR_clear_error();
    return store;
}

CURLcode install_store(CURL*, void* ssl_context, void* store)
{
    // The set1 form adds a reference for the context, so freeing the context does not take the
    // caller's.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context), static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

} // namespace

void X509StoreDeleter::operator()(X509_STORE* store) const { X509_STORE_free(store); }

X509StorePtr CaStores::store_for(const CaBundle& bundle)
{
    std::lock_guard lock(m_mutex);
    auto shared = [](X509_STORE* store) {
        X509_STORE_up_ref(store);
        return X509StorePtr(store);
    };
    for (const auto& entry : m_entries) {
        // The pointer test spares a text comparison; equal text behind another pointer still hits.
        if (entry.bundle == bundle || *entry.bundle == *bundle)
            return shared(entry.store.get());
    }
    X509StorePtr store = parse_store(*bundle);
    if (!store)
        return nullptr;
    ++m_parsed;
    // The entry added first goes, however recently it was used: a ninth bundle drops the first.
    if (m_entries.size() >= max_entries)
        m_entries.erase(m_entries.begin());
    m_entries.push_back(Entry {bundle, std::move(store)});
    return shared(m_entries.back().store.get());
}

std::size_t CaStores::parsed_count() const
{
    std::lock_guard lock(m_mutex);
    return m_parsed;
}

CURLcode use_shared_ca_store(CURL* easy, X509_STORE* store)
{
    // No file or folder of libcurl's own is read: the shared store holds the roots.
    CURLcode code = curl_easy_setopt(easy, CURLOPT_CAINFO, static_cast<char*>(nullptr));
    if (code == CURLE_OK)
        code = curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    // libcurl's own store cache would hand one connection's store to the next.
    if (code == CURLE_OK)
        code = curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    if (code == CURLE_OK)
        code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, install_store);
    // libcurl keeps the bare pointer without a reference, so the caller's must outlast the
    // handle's connections.
    if (code == CURLE_OK)
        code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, store);
    return code;
}

} // namespace lk::http
