/*
 * Ties the compiled-in version and user agent to the version field of web/package.json, which is
 * read at run time from the source tree that LARKSPIRE_SOURCE_DIR names.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/base/version.h"
#include "support/json.h"

namespace lk {
namespace {

std::string read_source_file(const std::string& relative)
{
    std::ifstream in(std::string(std::getenv("LARKSPIRE_SOURCE_DIR")) + "/" + relative);
    // A file that cannot be opened yields an empty string here, not an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Version, ThePageAndTheUserAgentCarryTheProjectVersion)
{
    auto package = parse_json(read_source_file("web/package.json"));
    ASSERT_TRUE(package.ok());
    EXPECT_EQ(package.value()["version"], app::app_version);
    EXPECT_EQ(std::string(app::user_agent), std::string("Larkspire/") + app::app_version);
}

} // namespace
} // namespace lk
