/*
 * Tests where trusted certificates come from. The first part follows a cache that joins a user's
 * PEM or DER file to the system roots, reuses the result while the file is unchanged and reloads
 * it after a change. The second part loads the system roots themselves, steered by the two
 * environment variables that name a file or a directory. Both use the certificates of a shared
 * test authority and write into temporary directories.
 */
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "http/ca_bundle.h"
#include "platform/system_roots.h"
#include "http/test_servers.h"
#include "support/base64.h"
#include "testing/temp_dir.h"

namespace lk::http {
namespace {

std::string read_all(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(CaBundle, UserFilesAreAppendedOrConverted)
{
    const auto& ca = testing::TestCa::shared();
    testing::TempDir dir;
    std::string pem = read_all(ca.ca_cert);
    // The comment line and its CRLF must come through unchanged, since a PEM file is appended as
    // it stands.
    std::string commented = "# my roots\r\n" + pem + read_all(ca.server_cert);
    std::ofstream(dir / "roots.pem", std::ios::binary) << commented;
    // Needs the openssl command-line tool on the path to make the DER copy.
    ASSERT_EQ(
        std::system(
            ("openssl x509 -in " + ca.ca_cert.string() + " -outform DER -out " + (dir / "ca.der").string()).c_str()),
        0);
    // The unnamed stream closes at the end of the statement, which leaves an empty file on disk
    // before the cache reads it.
    std::ofstream(dir / "empty.pem");
    std::ofstream(dir / "text.pem") << "no certificates here";

    CaBundleCache cache;
    auto without = cache.bundle("");
    ASSERT_TRUE(without.ok());
    // Both sides are pointers, so this compares identity and not the bundle's text.
    EXPECT_EQ(cache.bundle("").value(), without.value()) << "the same shared bundle";

    auto appended = cache.bundle((dir / "roots.pem").string());
    ASSERT_TRUE(appended.ok());
    EXPECT_EQ(*appended.value(), *without.value() + "\n" + commented);

    auto der = cache.bundle((dir / "ca.der").string());
    ASSERT_TRUE(der.ok()) << der.error().message;
    // Skips the system part and the one newline that joins it to the user's part.
    std::string converted = der.value()->substr(without.value()->size() + 1);
    EXPECT_TRUE(converted.starts_with("-----BEGIN CERTIFICATE-----\n"));
    EXPECT_TRUE(converted.ends_with("-----END CERTIFICATE-----\n"));
    std::string body = converted.substr(28, converted.size() - 28 - 26);
    std::size_t line_start = 0;
    while (line_start < body.size()) {
        auto end = body.find('\n', line_start);
        EXPECT_LE(end - line_start, 64u);
        line_start = end + 1;
    }
    EXPECT_EQ(der_to_pem(""), "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");

    for (const char* name : {"empty.pem", "text.pem"}) {
        auto refused = cache.bundle((dir / name).string());
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().message,
            (dir / name).string() + " has no certificates: a PEM file or a certificate in DER is expected");
    }
    auto missing = cache.bundle((dir / "later.pem").string());
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message,
        "Cannot read the CA certificates " + (dir / "later.pem").string() + ": No such file or directory (os error 2)");
    // The failure above must not be remembered: the same path loads once the file exists.
    std::ofstream(dir / "later.pem") << pem;
    auto later = cache.bundle((dir / "later.pem").string());
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(cache.bundle((dir / "later.pem").string()).value(), later.value())
        << "an untouched file is not read again";
    // One added newline changes the file but no certificate, and that is enough for a new bundle.
    std::ofstream(dir / "later.pem", std::ios::app) << "\n";
    auto rewritten = cache.bundle((dir / "later.pem").string());
    ASSERT_TRUE(rewritten.ok());
    EXPECT_NE(rewritten.value(), later.value());
    EXPECT_EQ(*rewritten.value(), *without.value() + "\n" + pem + "\n");
}

} // namespace
} // namespace lk::http

namespace lk::http {
namespace {

TEST(SystemRoots, TheEnvironmentNamesTheRoots)
{
    const auto& ca = testing::TestCa::shared();
    testing::TempDir dir;
    std::filesystem::copy_file(ca.ca_cert, dir / "a.pem");
    std::filesystem::copy_file(ca.server_cert, dir / "b.pem");
    // The link leads to a.pem, so the directory offers the same certificate twice, next to b.pem
    // and a file without one. Two roots are expected from the four entries.
    std::filesystem::create_symlink(dir / "a.pem", dir / "0a1b2c3d.0");
    std::ofstream(dir / "notes.txt") << "not a certificate";

    // Both variables may come set from the environment; each case sets one alone.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // Values are copied into strings, because the pointer from getenv may not outlive the unsetenv
    // call.
    std::vector<Saved> saved;
    for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        ::unsetenv(name);
    }
    ::setenv("SSL_CERT_FILE", ca.ca_cert.c_str(), 1);
    auto from_file = platform::load_system_roots();
    ::unsetenv("SSL_CERT_FILE");
    ASSERT_EQ(from_file.size(), 1u);
    // 0x30 is the DER tag of a sequence, so the PEM file was decoded to binary.
    EXPECT_EQ(static_cast<unsigned char>(from_file[0][0]), 0x30);

    ::setenv("SSL_CERT_DIR", dir.path().c_str(), 1);
    auto from_dir = platform::load_system_roots();
    ::unsetenv("SSL_CERT_DIR");
    ASSERT_EQ(from_dir.size(), 2u) << "each certificate once";
    EXPECT_EQ(from_dir[0], from_file[0]);

    // With both variables unset the machine's own store is read, so the test needs one with more
    // than ten roots.
    EXPECT_GT(platform::load_system_roots().size(), 10u) << "the system bundle";
    // Variables that were not set at the start stay unset.
    for (const auto& entry : saved) {
        if (entry.value)
            ::setenv(entry.name, entry.value->c_str(), 1);
    }
}

} // namespace
} // namespace lk::http
