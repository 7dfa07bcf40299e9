/*
 * Checks the updater's rules that need neither server nor files: version order, reported
 * percentages, release notes, the JSON form of the status and the beta address. The tests are
 * mainly tables of input and expected result, with the input or the row's name in many failure
 * messages. The tables describe the behaviour other code sees, so a changed rule needs its rows
 * changed too.
 */
#include <gtest/gtest.h>

#include "updater/semver.h"
#include "updater/update_check.h"
#include "updater/update_status.h"
#include "updater/updater_config.h"

namespace lk {
namespace {

// Newer is strict: equal versions give false. Numbers are compared as numbers, then a release
// beats its pre-releases, then the first differing pre-release part decides, so rc.1 beats
// beta.99. Only when all that is equal does the build part count, and there too text ranks above
// numbers. The first version must parse or the answer is false; if only the second does not parse,
// the answer is true. The last two rows mark the range: 18446744073709551615 is the largest 64-bit
// number, and one more no longer parses.
TEST(SemVer, NewerVersionTable)
{
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"0.9.0", "0.8.1", true},
        {"0.8.1", "0.8.1", false},
        {"0.8.0", "0.8.1", false},
        {"1.0.0", "0.99.99", true},
        {"0.10.0", "0.9.0", true}, // numbers, not text
        {"0.8.10", "0.8.9", true},
        {"1.0.0", "1.0.0-rc.1", true}, // a release beats its pre-release
        {"1.0.0-rc.1", "1.0.0", false},
        {"1.0.0-beta.11", "1.0.0-beta.2", true},
        {"1.0.0-beta", "1.0.0-alpha", true},
        {"1.0.0-alpha.1", "1.0.0-alpha", true}, // more parts greater
        {"1.0.0-alpha.beta", "1.0.0-alpha.1", true}, // text above numbers
        {"1.0.0-rc.1", "1.0.0-beta.99", true},
        {"0.9.0", "0.9.0-beta.2", true},
        {"0.9.0-beta.1", "0.8.2", true},
        {"1.0.0+2", "1.0.0+1", true}, // equal precedence: the build decides
        {"1.0.0+10", "1.0.0+9", true},
        {"1.0.0+a", "1.0.0+1", true},
        {"1.0.0+1.1", "1.0.0+1", true},
        {"1.0.0+1", "1.0.0", true},
        {"1.0.0", "1.0.0+1", false},
        {"1.0.0+abc", "1.0.0+abc", false},
        {"v1.0.0", "0.1.0", false}, // a does not parse: never newer
        {"1.0", "0.1.0", false},
        {"1.0.0", "v0.1.0", true}, // b does not parse: a is newer
        {"0.0.1", "nightly", true},
        {"nightly", "nightly", false},
        {"01.0.0", "0.1.0", false}, // leading zeros refused
        {"1.0.0-01", "1.0.0", false},
        {"1.0.0-", "0.1.0", false},
        {"1.0.0+", "0.1.0", false},
        {"1.0.0-a..b", "0.1.0", false},
        {"1.0.0-a_b", "0.1.0", false},
        {" 1.0.0", "0.1.0", false},
        {"18446744073709551615.0.0", "1.0.0", true},
        {"18446744073709551616.0.0", "1.0.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updater::is_newer_version(c.a, c.b), c.newer) << c.a << " > " << c.b;
}

// The first chunk of a known, non-zero total is reported whatever its percentage, later ones only
// when at least 5 points above the last report. Steps of 1 thus give 1, 6, 11. After 98 neither 99
// nor 100 is reported, so listeners cannot count on seeing 100. Receiving 25 bytes of an announced
// 10 would be 250 percent and is capped at 100.
TEST(UpdateProgress, ReportedPercentages)
{
    struct Case {
        const char* name;
        std::optional<std::uint64_t> total;
        std::vector<std::size_t> chunks;
        // Only the chunks for which on_chunk gave a value; empty when the total is unknown or
        // zero.
        std::vector<int> reported;
    };
    const Case cases[] = {
        {"tens", 100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {"small steps", 100, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 6, 11}},
        {"a last step too small", 100, {3, 95, 1, 1}, {3, 98}},
        {"one chunk", 1000, {1000}, {100}},
        {"first chunk empty", 100, {0, 2, 5, 6}, {0, 7, 13}},
        {"unknown total", std::nullopt, {10, 50, 40}, {}},
        {"zero total", 0, {10, 50}, {}},
        {"more than announced", 10, {5, 20}, {50, 100}},
    };
    for (const auto& c : cases) {
        // The object adds up the chunks and remembers its last report, so each row needs a fresh
        // one.
        updater::DownloadProgress progress;
        std::vector<int> reported;
        for (auto length : c.chunks) {
            if (auto percent = progress.on_chunk(length, c.total))
                reported.push_back(*percent);
        }
        EXPECT_EQ(reported, c.reported) << c.name;
    }
}

TEST(UpdateProgress, HugeCountsSaturate)
{
    updater::DownloadProgress progress;
    // With a 64-bit size_t the chunk is about 25 times this total. Multiplied by 100 it saturates
    // at 2^64-1, and that divided by the total is 50. A product that wrapped would be 2^64-100 and
    // give 49, so the expected value tells the two apart.
    std::uint64_t total = std::numeric_limits<std::uint64_t>::max() / 50;
    // The product saturates instead of wrapping: the largest value over the total.
    EXPECT_EQ(progress.on_chunk(std::numeric_limits<std::size_t>::max() / 2, total), 50);
}

TEST(UpdateNotes, OnlyWhiteSpaceIsNoNotes)
{
    struct Case {
        std::optional<std::string> notes;
        std::optional<std::string> kept;
    };
    // Unicode spaces count as white space too: the fourth row holds a no-break space, an em space
    // and an ideographic space. Notes with any other character come back whole, with the spaces
    // and line ends around them.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \n\r\t ", std::nullopt},
        {"\u00a0\u2003\u3000\n", std::nullopt},
        {"  Faster sends\n", "  Faster sends\n"},
        {"\u00a0x", "\u00a0x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updater::meaningful_notes(c.notes), c.kept);
}

TEST(UpdateStatus, JsonForms)
{
    using updater::UpdateStatus;
    struct Case {
        UpdateStatus status;
        const char* json;
    };
    // An unknown percent and absent notes are written as null, not left out, and the text
    // comparison also fixes the order of the keys.
    const Case cases[] = {
        {UpdateStatus::idle(), R"({"state":"idle"})"},
        {UpdateStatus {.state = UpdateStatus::State::Disabled}, R"({"state":"disabled"})"},
        {UpdateStatus::checking(), R"({"state":"checking"})"},
        {UpdateStatus::up_to_date(1766300000000), R"({"state":"upToDate","checkedAt":1766300000000})"},
        {UpdateStatus::downloading("0.9.0", 0), R"({"state":"downloading","version":"0.9.0","percent":0})"},
        {UpdateStatus::downloading("0.9.0", std::nullopt),
            R"({"state":"downloading","version":"0.9.0","percent":null})"},
        {UpdateStatus::ready("0.9.0", "Notes"), R"({"state":"ready","version":"0.9.0","notes":"Notes"})"},
        {UpdateStatus::ready("0.9.0", std::nullopt), R"({"state":"ready","version":"0.9.0","notes":null})"},
        {UpdateStatus::error("boom"), R"({"state":"error","message":"boom"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_json(updater::status_json(c.status)), c.json);
        // The text is read back and written again, so a field lost in reading shows up even when
        // writing alone is right.
        auto read = read_json_text<UpdateStatus>(c.json);
        ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().display();
        EXPECT_EQ(write_json_text(read.value()), c.json);
    }
    // The state comes after another key here, so it has to be found wherever it stands in the
    // object.
    auto unknown = read_json_text<UpdateStatus>(R"({"version":"1","state":"paused"})");
    ASSERT_TRUE(unknown.is_error());
    // The message lists every state in a fixed order; a new state changes this text.
    EXPECT_EQ(unknown.error().message,
        "unknown variant `paused`, expected one of `disabled`, `idle`, `checking`, "
        "`upToDate`, `downloading`, `ready`, `error`");
}

TEST(UpdateAddress, BetaManifestBesideTheStableOne)
{
    // The beta folder goes in before the file name; BetaChannelRules lays out its manifests in the
    // same way.
    EXPECT_EQ(updater::beta_manifest_url("https://h/larkspire/larkspire/latest.json"),
        "https://h/larkspire/larkspire/beta/latest.json");
    EXPECT_EQ(updater::beta_manifest_url("https://h/larkspire/manifest.json"), "");
}

} // namespace
} // namespace lk
