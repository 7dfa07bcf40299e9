/*
 * Replays text files of command calls against a test app and compares each answer with the one
 * written beside the call. A file is read line by line: "reset:" starts a fresh app, "sql: " runs
 * a statement directly on its database, and other lines hold a command, its arguments, an arrow
 * and the expected result. State carries over from line to line until the next reset, so the order
 * of lines matters. A last test compares the folder with the list of files. The source folder
 * comes from LARKSPIRE_SOURCE_DIR, which must be set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testing/test_app.h"

namespace lk {
namespace {

// Runs the call lists of tests/commands/cases through the real dispatcher.
class RecordedCases : public ::testing::TestWithParam<std::string> { };

// Strips spaces only, not tabs. For "  {} " start is 2 and end is 3, so two characters are kept.
// Text of nothing but spaces has no start and gives an empty string.
std::string trimmed(const std::string& text)
{
    auto start = text.find_first_not_of(' ');
    auto end = text.find_last_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

TEST_P(RecordedCases, AnswerAsRecorded)
{
    const char* source = std::getenv("LARKSPIRE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream file(std::string(source) + "/tests/commands/cases/" + GetParam());
    ASSERT_TRUE(file) << GetParam();
    std::unique_ptr<testing::TestApp> app;
    std::string line;
    int number = 0;
    int calls = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        SCOPED_TRACE(GetParam() + ":" + std::to_string(number));
        if (line == "reset:") {
            // The old app is destroyed before the new one is built, so two never exist at once.
            app.reset();
            app = std::make_unique<testing::TestApp>();
            continue;
        }
        ASSERT_TRUE(app) << "a case file begins with reset:";
        // A search from the back that may only match at position 0 is a test for the prefix. Its
        // five characters are then cut off.
        if (line.rfind("sql: ", 0) == 0) {
            // The guard lives only in this block, so the lock is free again before the next line
            // makes a call.
            auto guard = app->db()->lock();
            auto result = guard.value().connection().exec(line.substr(5));
            ASSERT_TRUE(result.ok()) << result.error().display();
            continue;
        }
        auto space = line.find(' ');
        // A line with " !> " anywhere is taken as an expected failure, even if it also has " -> ".
        // The split is at the first arrow, so the arguments must not contain that text. Both
        // arrows are four characters long, hence the arrow + 4 further down.
        bool expect_failure = line.find(" !> ") != std::string::npos;
        auto arrow = line.find(expect_failure ? " !> " : " -> ");
        ASSERT_TRUE(space != std::string::npos && arrow != std::string::npos) << line;
        std::string command = line.substr(0, space);
        auto args = parse_json(trimmed(line.substr(space, arrow - space)));
        ASSERT_TRUE(args.ok()) << line;
        std::string expected = line.substr(arrow + 4);
        auto outcome = app->call(command, args.value());
        ++calls;
        // Tells a mistyped command name apart from a command that ran and failed, which would
        // otherwise look alike on a failure line.
        ASSERT_TRUE(outcome.found) << command;
        if (expect_failure) {
            EXPECT_FALSE(outcome.ok) << line;
            EXPECT_EQ(outcome.failure_text(), expected);
        } else {
            EXPECT_TRUE(outcome.ok) << line << ": " << outcome.failure_text();
            // The comparison is on written text, so the order of fields must match the record.
            EXPECT_EQ(write_json(outcome.value), expected);
        }
    }
    // Keeps a file with no calls in it from passing without having checked anything.
    EXPECT_GT(calls, 0);
}

// Must stay sorted, since EveryFileIsRun compares it with a sorted listing. A new case file has to
// be added here to be run.
const std::vector<std::string> case_files {"environments.txt", "records.txt", "schedules.txt", "workspace.txt"};

INSTANTIATE_TEST_SUITE_P(Files, RecordedCases, ::testing::ValuesIn(case_files));

// The page's preview runs every file of the folder: each is in the list above.
TEST(RecordedCaseFiles, EveryFileIsRun)
{
    const char* source = std::getenv("LARKSPIRE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(source) + "/tests/commands/cases"))
        if (entry.path().extension() == ".txt")
            found.push_back(entry.path().filename().string());
    // The order of a directory listing is unspecified.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, case_files);
}

} // namespace
} // namespace lk
