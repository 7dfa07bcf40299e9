/*
 * Runs brace-delimited name scanning over literal texts and checks the tallies per name. Each scan
 * call adds to a shared usage map and stands for one item, however many texts it is given; sorting
 * that map then gives the order the checks rely on.
 */
#include <gtest/gtest.h>

#include "commands/variable_scan.h"

namespace lk::commands {
namespace {

std::string scanned(const std::vector<std::string_view>& texts)
{
    VariableUsageMap usage;
    scan_variable_names(usage, texts);
    std::string out;
    // The result reads "[name]count/items ", so {{a}}, {{b}}, {{a}} scanned in one call gives
    // "[a]2/1 [b]1/1 ", trailing space included.
    for (const auto& use : sorted_variable_usage(usage))
        out += "[" + use.name + "]" + std::to_string(use.usage.count) + "/" + std::to_string(use.usage.items) + " ";
    return out;
}

TEST(VariableScan, FindsNamesBetweenDoubleBraces)
{
    struct Case {
        std::vector<std::string_view> texts;
        const char* expected;
    };
    const Case cases[] = {
        {{"{{a}}/{{a}}"}, "[a]2/1 "},
        {{"{{{a}}}"}, "[a]1/1 "},
        {{"{{{{a}}}}"}, "[a]1/1 "},
        {{"{{a}}}"}, "[a]1/1 "},
        {{"{{a}b}}"}, ""},
        {{"{{}}"}, ""},
        {{"{{a"}, ""},
        {{"{{ a }}"}, "[ a ]1/1 "},
        {{"{{$guid}} {{vault:key}}"}, "[$guid]1/1 [vault:key]1/1 "},
        {{"{{имя}}", "x{{имя}}"}, "[имя]2/1 "},
        {{"{{a}}", "{{b}}", "{{a}}"}, "[a]2/1 [b]1/1 "},
        {{"{{ab}}{{a}}"}, "[a]1/1 [ab]1/1 "},
        {{"}}{{a}}{{"}, "[a]1/1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanned(c.texts), c.expected) << c.texts[0];
}

TEST(VariableScan, ItemsCountOncePerItemAndSortWidestFirst)
{
    VariableUsageMap usage;
    scan_variable_names(usage, {"{{a}} {{b}} {{c}}"});
    scan_variable_names(usage, {"{{b}}", "{{c}}"});
    // By now b has 1+1+2 = 4 uses over three calls and c has 3 over the same three, while a stays
    // at one item and sorts last.
    scan_variable_names(usage, {"{{c}} {{b}} {{b}}"});
    auto sorted = sorted_variable_usage(usage);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].name, "b");
    EXPECT_EQ(sorted[0].usage.count, 4u);
    EXPECT_EQ(sorted[0].usage.items, 3u);
    EXPECT_EQ(sorted[1].name, "c");
    EXPECT_EQ(sorted[2].name, "a");
}

} // namespace
} // namespace lk::commands
