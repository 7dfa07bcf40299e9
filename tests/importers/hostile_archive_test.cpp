/*
 * Imports archives that are too large, too deep, badly named or damaged, and expects a single
 * skipped entry that names the exact place and reason. Row counts taken before and after show that
 * the workspace did not change. A second test covers an archive that holds two entries of the same
 * name. ZipBuilder makes the archives in memory.
 */
#include "importers/pipeline_fixture.h"
#include "importers/zip_builder.h"

namespace lk::testing {
namespace {

class HostileArchives : public PipelineFixture {
protected:
    // The rows of the workspace, to see that a refused archive leaves them as they were.
    std::vector<std::int64_t> workspace_counts()
    {
        return {count("collections"), count("items"), count("environments")};
    }
};

TEST_F(HostileArchives, EndWithOneClearEntryAndLeaveTheDatabaseAsItWas)
{
    const std::string collection =
        R"({"info":{"name":"C","schema":"v2.1"},"item":[{"name":"r","request":"http://x/"}]})";
    // Six parts of 3 MB make 18 MB. No single part exceeds the 8 MB budget, so the limit has to
    // work on the sum.
    ZipBuilder bomb;
    for (int i = 0; i < 6; ++i)
        bomb.add({.name = "part" + std::to_string(i) + ".txt", .data = std::string(3 << 20, 'x'), .deflate = true});
    // About 100 KB of data in total, far below the byte budget, so just the limit of 50,000
    // entries can stop it.
    ZipBuilder tiny;
    for (int i = 0; i < 100'000; ++i)
        tiny.add("f" + std::to_string(i) + ".txt", "x");
    // With the outer a.zip this puts c.json three archives deep. one.zip may be opened, but
    // two.zip is refused, so the expected source ends there.
    auto deep = ZipBuilder().add("c.json", collection).bytes();
    auto nested = ZipBuilder().add("one.zip", ZipBuilder().add("two.zip", deep).bytes()).bytes();

    struct Case {
        const char* name;
        std::string bytes;
        std::string source;
        std::string reason;
    };
    const std::string s = " \u203A ";
    const Case cases[] = {
        {"zip bomb over the byte budget", bomb.bytes(), "a.zip",
            "Not unpacked: the archives of this import hold more than 8 MB in all"},
        {"100,000 tiny entries", tiny.bytes(), "a.zip",
            "Not unpacked: the archives of this import hold more than 50000 entries in all"},
        {"nested beyond depth 1", nested, "a.zip" + s + "one.zip" + s + "two.zip", "Nested archives are not imported"},
        {"escaping name", ZipBuilder().add("../../c.json", collection).bytes(), "a.zip" + s + "../../c.json",
            "Not unpacked: the name is absolute or leads out of the archive with \"..\""},
        {"absolute name", ZipBuilder().add("/tmp/c.json", collection).bytes(), "a.zip" + s + "/tmp/c.json",
            "Not unpacked: the name is absolute or leads out of the archive with \"..\""},
        {"corrupt CRC", ZipBuilder().add({.name = "c.json", .data = collection, .crc = 7}).bytes(),
            "a.zip" + s + "c.json", "Cannot unpack: CRC error"},
    };
    // 8ull << 20 is 8,388,608 bytes, which the message shows as 8 MB.
    importers::ArchiveBudget budget {8ull << 20, 50'000};
    for (const auto& c : cases) {
        auto before = workspace_counts();
        auto report = report_of(
            importers::read_import_texts({{"a.zip", c.bytes}}), importers::PlanMode {}, Lang::En, budget);
        // Even 100,000 entries must end in one report line. The assertion also protects the index
        // 0 used below.
        ASSERT_EQ(report.skipped.size(), 1u) << c.name;
        EXPECT_EQ(report.skipped[0].source, c.source) << c.name;
        EXPECT_EQ(report.skipped[0].reason, c.reason) << c.name;
        EXPECT_TRUE(report.collections.empty()) << c.name;
        EXPECT_EQ(workspace_counts(), before) << c.name;
    }
}

TEST_F(HostileArchives, RepeatedNamesKeepTheFirstEntry)
{
    // Both entries are valid environments, so the name in the report tells which one was read.
    auto archive = ZipBuilder()
                       .add("env.json", R"({"name":"First","values":[]})")
                       .add("env.json", R"({"name":"Second","values":[]})")
                       .bytes();
    auto report = import_one("a.zip", archive);
    ASSERT_EQ(report.environments.size(), 1u);
    EXPECT_EQ(report.environments[0].name, "First");
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].reason, "Not unpacked: the archive holds another entry of this name");
}

} // namespace
} // namespace lk::testing
