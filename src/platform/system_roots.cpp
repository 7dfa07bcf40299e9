/*
 * Collects trusted root certificates from PEM files and returns each as DER bytes. The environment
 * variables take precedence: if either is set, the system bundles are not consulted, even when
 * nothing could be loaded. One list and one set of seen certificates run through all the files of
 * a call, so a certificate found twice is kept where it first appeared.
 */
#include "platform/system_roots.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace lk::platform {

namespace {

constexpr const char* system_bundles[] = {
    "/etc/ssl/certs/ca-certificates.crt",
    "/etc/pki/tls/certs/ca-bundle.crt",
    "/etc/ssl/ca-bundle.pem",
};

// Appends the certificates of the file that are not in the list yet: the hashed
// links of a certificate folder name the same certificates again.
void append_pem_file(const std::filesystem::path& path, std::vector<std::string>& out, std::set<std::string>& seen)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The BIO reads straight from the string without copying it, so the text must stay alive and
    // unchanged until BIO_free.
    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (!bio)
        return;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        // X509_cmp_current_time gives a negative number for a past time, a positive one for a
        // future time and 0 for a time it cannot read. With strict comparisons on both sides, an
        // unreadable date drops the certificate.
        bool valid = X509_cmp_current_time(X509_get0_notBefore(cert)) < 0 &&
            X509_cmp_current_time(X509_get0_notAfter(cert)) > 0;
        if (valid) {
            unsigned char* der = nullptr;
            // Given a null pointer, i2d_X509 allocates the buffer itself, which is why it is
            // released with OPENSSL_free below.
            int length = i2d_X509(cert, &der);
            if (length > 0) {
                std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
                // The set keeps its own copy, so the bytes can still be moved into the list.
                if (seen.insert(bytes).second)
                    out.push_back(std::move(bytes));
            }
            OPENSSL_free(der);
        }
        X509_free(cert);
    }
    BIO_free(bio);
    // The loop ends when a read fails, and reaching the end of the file is such a failure.
    // Clearing the queue keeps that error from surfacing in a later OpenSSL call on this thread.
    ERR_clear_error();
}

} // namespace

std::vector<std::string> load_system_roots()
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    const char* file = std::getenv("SSL_CERT_FILE");
    const char* dir = std::getenv("SSL_CERT_DIR");
    if ((file && *file) || (dir && *dir)) {
        if (file && *file)
            append_pem_file(file, out, seen);
        if (dir && *dir) {
            std::error_code error;
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
                if (entry.is_regular_file(error))
                    files.push_back(entry.path());
            }
            // A folder is listed in no particular order; sorting makes the result the same on each
            // run.
            std::sort(files.begin(), files.end());
            for (const auto& path : files)
                append_pem_file(path, out, seen);
        }
        return out;
    }
    for (const char* bundle : system_bundles) {
        std::error_code error;
        if (std::filesystem::exists(bundle, error)) {
            append_pem_file(bundle, out, seen);
            // The first bundle that exists is the only one read.
            break;
        }
    }
    return out;
}

} // namespace lk::platform
