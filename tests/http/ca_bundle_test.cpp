#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "http/ca_bundle.h"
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
    std::string commented = "# my roots\r\n" + pem + read_all(ca.server_cert);
    std::ofstream(dir / "roots.pem", std::ios::binary) << commented;
    ASSERT_EQ(std::system(("openssl x509 -in " + ca.ca_cert.string() + " -outform DER -out " + (dir / "ca.der").string()).c_str()), 0);
    std::ofstream(dir / "empty.pem");
    std::ofstream(dir / "text.pem") << "no certificates here";

    auto without = ca_bundle("");
    ASSERT_TRUE(without.ok());
    EXPECT_EQ(ca_bundle("").value(), without.value()) << "the same shared bundle";

    auto appended = ca_bundle((dir / "roots.pem").string());
    ASSERT_TRUE(appended.ok());
    EXPECT_EQ(*appended.value(), *without.value() + "\n" + commented);

    auto der = ca_bundle((dir / "ca.der").string());
    ASSERT_TRUE(der.ok()) << der.error().message;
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
        auto refused = ca_bundle((dir / name).string());
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error().message,
            (dir / name).string() + " has no certificates: a PEM file or a certificate in DER is expected");
    }
    auto missing = ca_bundle((dir / "later.pem").string());
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message,
        "Cannot read the CA certificates " + (dir / "later.pem").string() + ": No such file or directory (os error 2)");
    std::ofstream(dir / "later.pem") << pem;
    auto later = ca_bundle((dir / "later.pem").string());
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(ca_bundle((dir / "later.pem").string()).value(), later.value()) << "an untouched file is not read again";
    std::ofstream(dir / "later.pem", std::ios::app) << "\n";
    auto rewritten = ca_bundle((dir / "later.pem").string());
    ASSERT_TRUE(rewritten.ok());
    EXPECT_NE(rewritten.value(), later.value());
    EXPECT_EQ(*rewritten.value(), *without.value() + "\n" + pem + "\n");
}

} // namespace
} // namespace lk::http
