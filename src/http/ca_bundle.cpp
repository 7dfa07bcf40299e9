/*
 * Builds the PEM text of CA certificates, from the system roots plus an optional extra file, and
 * caches it. bundle gets the roots from system_roots, makes a key from them and the file's state,
 * and rebuilds only when the key changed. The roots have a cache of their own that expires by age.
 * Each cache has its own mutex, and the two are not held together, since system_roots releases its
 * lock before bundle takes the other.
 */
#include "http/ca_bundle.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include <fmt/format.h>
#include <sys/stat.h>

#include "platform/system_roots.h"
#include "support/app_error.h"
#include "support/base64.h"
#include "support/clock.h"

namespace lk::http {

namespace {

// 600 seconds in nanoseconds, the unit of monotonic_ns.
constexpr std::int64_t roots_max_age_ns = 600LL * 1000000000LL;

struct RootsCache {
    std::mutex mutex;
    RootList roots;
    std::int64_t loaded_at = 0;
};

// Everything the bundle depends on. The roots are compared by address, so a reload gives a new key
// even when the certificates are the same. Without an extra file, time and size stay 0.
struct BundleKey {
    std::string path;
    const void* roots = nullptr;
    std::int64_t modified_ns = 0;
    std::int64_t size = 0;
    bool operator==(const BundleKey&) const = default;
};

struct BundleCache {
    std::mutex mutex;
    std::optional<BundleKey> key;
    RootList roots; // keeps the keyed list alive, so its identity stays unique
    CaBundle bundle;
};

CaError read_error(std::string_view path, int error_number)
{
    return CaError {
        fmt::format("Cannot read the CA certificates {}: {}", path, AppError::from_errno(error_number).detail())};
}

std::optional<std::string> read_whole(const std::string& path, int& error_number)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // A failed stream open need not set errno, so ENOENT stands in when it is 0.
        error_number = errno ? errno : ENOENT;
        return std::nullopt;
    }
    std::string out((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error_number = EIO;
        return std::nullopt;
    }
    return out;
}

} // namespace

// Each cache behind its own lock.
struct CaBundleCache::State {
    RootsCache roots;
    BundleCache bundle;
};

CaBundleCache::CaBundleCache() : m_state(std::make_unique<State>()) { }

CaBundleCache::~CaBundleCache() = default;

RootList CaBundleCache::system_roots()
{
    auto& cache = m_state->roots;
    // Held during the load, so callers arriving together wait and share one result.
    std::lock_guard lock(cache.mutex);
    if (cache.roots && monotonic_ns() - cache.loaded_at < roots_max_age_ns)
        return cache.roots;
    auto roots = std::make_shared<const std::vector<std::string>>(platform::load_system_roots());
    cache.loaded_at = monotonic_ns();
    cache.roots = roots;
    return roots;
}

std::string der_to_pem(std::string_view der)
{
    std::string encoded = base64_encode(der);
    std::string out = "-----BEGIN CERTIFICATE-----\n";
    // PEM puts 64 characters on a line: 100 encoded characters give lines of 64 and 36, as append
    // stops at the end of the text.
    for (std::size_t i = 0; i < encoded.size(); i += 64) {
        out.append(encoded, i, 64);
        out += '\n';
    }
    out += "-----END CERTIFICATE-----\n";
    return out;
}

Result<std::string, CaError> read_ca_file(std::string_view path)
{
    int error_number = 0;
    auto bytes = read_whole(std::string(path), error_number);
    if (!bytes)
        return read_error(path, error_number);
    // PEM is returned whole, with any other text in the file. The marker is looked for before the
    // DER test.
    if (bytes->find("-----BEGIN CERTIFICATE-----") != std::string::npos)
        return std::move(*bytes);
    // 0x30 is the DER tag of a SEQUENCE, which a certificate starts with. Only this byte is
    // checked, not the rest of the structure.
    if (!bytes->empty() && static_cast<unsigned char>((*bytes)[0]) == 0x30)
        return der_to_pem(*bytes);
    return CaError {fmt::format("{} has no certificates: a PEM file or a certificate in DER is expected", path)};
}

Result<CaBundle, CaError> CaBundleCache::bundle(std::string_view ca_file)
{
    RootList roots = system_roots();
    BundleKey key {std::string(ca_file), roots.get(), 0, 0};
    if (!ca_file.empty()) {
        struct stat status { };
        // The state is taken before the file is read. If the file changes in between, the next
        // call sees a different time or size and rebuilds.
        if (::stat(key.path.c_str(), &status) != 0)
            return read_error(ca_file, errno);
        key.modified_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
        key.size = status.st_size;
    }
    auto& cache = m_state->bundle;
    std::lock_guard lock(cache.mutex);
    if (cache.key && *cache.key == key)
        return cache.bundle;
    std::string bundle;
    if (!roots->empty()) {
        for (const auto& der : *roots)
            bundle += der_to_pem(der);
    } else {
        int ignored = 0;
        // With no system roots, this file is the fallback; if it cannot be read, the bundle starts
        // empty and no error is reported.
        bundle = read_whole("/etc/ssl/cert.pem", ignored).value_or("");
    }
    if (!ca_file.empty()) {
        // Keeps the first PEM marker of the extra file on its own line when the text before it has
        // no final line break.
        bundle += '\n';
        bundle += TRY(read_ca_file(ca_file));
    }
    // Reached only after every read succeeded, so an error above leaves the previous entry intact.
    // Key, roots and bundle must change together.
    cache.key = key;
    cache.roots = roots;
    cache.bundle = std::make_shared<const std::string>(std::move(bundle));
    return cache.bundle;
}

} // namespace lk::http
