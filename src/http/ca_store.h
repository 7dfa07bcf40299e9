#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "http/ca_bundle.h"

typedef struct x509_store_st X509_STORE;

namespace lk::http {

struct X509StoreDeleter {
    void operator()(X509_STORE* store) const;
};
using X509StorePtr = std::unique_ptr<X509_STORE, X509StoreDeleter>;

// The parsed trust store of each distinct CA bundle, built once and shared by
// every TLS connection that uses that bundle. Thread-safe.
class CaStores {
public:
    static constexpr std::size_t max_entries = 8;

    // The store for the bundle's certificates (PEM text), parsed on first use;
    // the caller holds a reference of its own for as long as its handle may connect.
    X509StorePtr store_for(const CaBundle& bundle);
    std::size_t parsed_count() const;

private:
    struct Entry {
        CaBundle bundle;
        X509StorePtr store;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries; // most recently added last
    std::size_t m_parsed = 0;
};

// Makes the handle verify against the shared store instead of parsing a bundle
// of its own: the SSL context callback installs it on every TLS connection.
CURLcode use_shared_ca_store(CURL* easy, X509_STORE* store);

} // namespace lk::http
