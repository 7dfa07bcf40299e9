/*
 * Exports the fixture's collection to a file, has a Node script run it through Newman against the
 * mock server, then checks the run's totals and the examples in the mock's log.
 */
#include "mock_fixture.h"

namespace lk::testing {
namespace {

using MockNewman = MockFixture;

TEST_F(MockNewman, NewmanRunsTheExportedCollectionAgainstTheMock)
{
    auto file = (app.dir() / "shop.json").string();
    ok("export_collection", {{"id", collection}, {"path", file}});
    auto output = command_output(
        "node tests/mock/run_newman.mjs '" + file + "' 'http://localhost:" + std::to_string(port) + "'");
    ASSERT_TRUE(output.has_value()) << "the peer is missing: npm ci in tests/";
    auto run = Json::parse(*output);
    EXPECT_EQ(run["total"], 2);
    EXPECT_EQ(run["failed"], 0) << run["failures"].dump();
    auto entries = wait_for_entries(5);
    std::vector<std::string> examples;
    for (const auto& entry : entries)
        examples.push_back(entry.value("example", "-"));
    // The comparison is ordered; "-" stands for an entry without an "example" field.
    EXPECT_EQ(examples, (std::vector<std::string> {"One user", "Pen order", "Books", "-", "Purged"}));
}

} // namespace
} // namespace lk::testing
