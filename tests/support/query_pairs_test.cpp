/*
 * Feeds raw query text to `split_query_pairs` and compares the pairs it yields, in order, with a
 * table.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/query_pairs.h"

namespace lk {
namespace {

TEST(QueryPairs, PiecesBetweenAmpersandsSplitAtTheFirstEquals)
{
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    // Empty pieces yield no pair, while "=x" gives one with an empty name. Nothing is decoded:
    // "%26+" stays as written.
    const Case cases[] = {
        {"", {}},
        {"&&", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"a&=x&b=", {{"a", ""}, {"", "x"}, {"b", ""}}},
        {"a=1=2&&c=%26+", {{"a", "1=2"}, {"c", "%26+"}}},
        {"&a=1&", {{"a", "1"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [name, value] : split_query_pairs(c.text))
            pairs.emplace_back(name, value);
        EXPECT_EQ(pairs, c.pairs) << c.text;
    }
}

} // namespace
} // namespace lk
