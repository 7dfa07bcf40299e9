/*
 * Fills a TLS context in two steps: how the server's certificate is judged, then which client
 * certificate is offered, if any. configure_tls picks the loader by the kind of file, PKCS#12 or
 * PEM. OpenSSL objects are held by owning pointers so that each early return frees them, and
 * failures come back as readable text.
 */
#include "websocket/tls_context.h"

#include <memory>

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace lk::websocket {

namespace ssl = boost::asio::ssl;

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct Pkcs12Free {
    void operator()(PKCS12* p12) const { PKCS12_free(p12); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
// Frees the certificates in the stack as well as the stack itself.
struct ChainFree {
    void operator()(STACK_OF(X509) * chain) const { sk_X509_pop_free(chain, X509_free); }
};

std::string cert_failure(const std::string& detail) { return "The client certificate cannot be used: " + detail; }

// Takes the oldest error in OpenSSL's per-thread queue and then empties the queue, so that a later
// failure is not described by a leftover. With no error queued the text is empty.
std::string openssl_failure()
{
    unsigned long code = ERR_get_error();
    char text[256] = "";
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

Result<void, std::string> use_pkcs12(ssl::context& context, const http::ClientCertFiles& files)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(files.cert.c_str(), "rb"));
    if (!bio)
        return cert_failure("cannot read " + files.cert);
    std::unique_ptr<PKCS12, Pkcs12Free> p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12)
        return cert_failure(openssl_failure());
    // PKCS12_parse hands ownership of all three to the caller, hence the owning pointers right
    // after it succeeds.
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    if (PKCS12_parse(p12.get(), files.passphrase.c_str(), &key, &cert, &chain) != 1)
        return cert_failure(openssl_failure());
    std::unique_ptr<EVP_PKEY, KeyFree> owned_key(key);
    std::unique_ptr<X509, CertFree> owned_cert(cert);
    std::unique_ptr<STACK_OF(X509), ChainFree> owned_chain(chain);
    SSL_CTX* native = context.native_handle();
    // The context takes its own references, so the local owners can still release theirs on
    // return.
    if (SSL_CTX_use_certificate(native, cert) != 1 || SSL_CTX_use_PrivateKey(native, key) != 1)
        return cert_failure(openssl_failure());
    // An archive may hold no further certificates, leaving chain null. add1 takes a new reference
    // for the context, so freeing the stack afterwards is correct.
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
        if (SSL_CTX_add1_chain_cert(native, sk_X509_value(chain, i)) != 1)
            return cert_failure(openssl_failure());
    }
    return {};
}

Result<void, std::string> use_pem(ssl::context& context, const http::ClientCertFiles& files)
{
    boost::system::error_code error;
    std::string passphrase = files.passphrase;
    // Must be set before the key is loaded, since an encrypted key asks for it then. The callback
    // owns a copy because the context keeps it after this function returns.
    context.set_password_callback(
        [passphrase](std::size_t, ssl::context::password_purpose) { return passphrase; }, error);
    context.use_certificate_chain_file(files.cert, error);
    // Without a key path, the certificate's file is expected to hold the key too.
    if (!error)
        context.use_private_key_file(files.key.empty() ? files.cert : files.key, ssl::context::pem, error);
    if (error)
        return cert_failure(error.message());
    return {};
}

} // namespace

Result<void, std::string> configure_tls(ssl::context& context, const http::ConnectionRules& rules, bool verify)
{
    boost::system::error_code error;
    if (!verify) {
        context.set_verify_mode(ssl::verify_none);
    } else {
        context.set_verify_mode(ssl::verify_peer);
        // An empty bundle means the system's default certificate locations; otherwise only the
        // given bundle is loaded here.
        if (rules.ca->empty())
            context.set_default_verify_paths(error);
        else
            context.add_certificate_authority(boost::asio::buffer(*rules.ca), error);
        if (error)
            return "Cannot read the CA bundle: " + error.message();
    }
    if (!rules.client_cert)
        return {};
    return rules.client_cert->pkcs12 ? use_pkcs12(context, *rules.client_cert) : use_pem(context, *rules.client_cert);
}

} // namespace lk::websocket
