#include <gtest/gtest.h>

#include "importers/merge_types.h"

namespace lk::importers {
namespace {

TEST(MergeDecisionReader, NullMembersAreAbsentExceptTheKey)
{
    struct Case {
        const char* json;
        const char* failure;
    };
    const Case cases[] = {
        {R"({"key":"p-1","asCopy":null,"choices":null,"variables":null})", nullptr},
        {R"({"key":"p-1","asCopy":true,"choices":{"request:a#0":"skip"},"variables":{"host":"new"},"other":1})", nullptr},
        {R"({"asCopy":true})", "missing field `key`"},
        {R"({"key":null})", "invalid type: null, expected a string"},
        {R"({"key":"p-1","asCopy":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"key":"p-1","choices":["skip"]})", "invalid type: sequence, expected a map"},
        {R"({"key":"p-1","variables":{"host":1}})", "invalid type: integer `1`, expected a string"},
        {R"(["p-1"])", "invalid type: sequence, expected struct MergeDecision"},
    };
    for (const auto& c : cases) {
        auto read = read_merge_decision(parse_json(c.json).value());
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.json;
            EXPECT_EQ(read.error().message, c.failure) << c.json;
        } else {
            ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message;
            EXPECT_EQ(read.value().key, "p-1");
        }
    }
    auto full = read_merge_decision(parse_json(cases[1].json).value()).value();
    EXPECT_TRUE(full.as_copy);
    EXPECT_EQ(full.choices, (std::map<std::string, std::string>{{"request:a#0", "skip"}}));
    EXPECT_EQ(full.variables, (std::map<std::string, std::string>{{"host", "new"}}));
    auto empty = read_merge_decision(parse_json(cases[0].json).value()).value();
    EXPECT_FALSE(empty.as_copy);
    EXPECT_TRUE(empty.choices.empty() && empty.variables.empty());
}

} // namespace
} // namespace lk::importers
