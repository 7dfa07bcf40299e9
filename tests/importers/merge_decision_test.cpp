/*
 * Passes JSON texts to read_merge_decision and checks the fields it returns, or the exact failure
 * message where an input must be rejected.
 */
#include <gtest/gtest.h>

#include "importers/merge_types.h"
#include "testing/read_failure.h"

namespace lk::importers {
namespace {

TEST(MergeDecisionReader, NullMembersAreAbsentExceptTheKey)
{
    // The extra member `other` is there to show that an unknown member does not make the read
    // fail.
    auto full = read_merge_decision(parse_json(
        R"({"key":"p-1","asCopy":true,"choices":{"request:a#0":"skip"},"variables":{"host":"new"},"other":1})")
                                        .value());
    ASSERT_TRUE(full.ok()) << full.error().message;
    EXPECT_TRUE(full.value().as_copy);
    EXPECT_EQ(full.value().choices, (std::map<std::string, std::string> {{"request:a#0", "skip"}}));
    EXPECT_EQ(full.value().variables, (std::map<std::string, std::string> {{"host", "new"}}));
    auto nulls = read_merge_decision(
        parse_json(R"({"key":"p-1","asCopy":null,"choices":null,"variables":null})").value());
    // An assertion, because the lines below call value(), which needs a successful read.
    ASSERT_TRUE(nulls.ok()) << nulls.error().message;
    EXPECT_FALSE(nulls.value().as_copy);
    EXPECT_TRUE(nulls.value().choices.empty() && nulls.value().variables.empty());
    struct Case {
        const char* json;
        const char* failure;
    };
    // Messages are compared whole. A missing key and a null key fail differently, and in the
    // `variables` case it is the value inside the map, not the map, that has the wrong type.
    const Case cases[] = {
        {R"({"asCopy":true})", "missing field `key`"},
        {R"({"key":null})", "invalid type: null, expected a string"},
        {R"({"key":"p-1","asCopy":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"key":"p-1","choices":["skip"]})", "invalid type: sequence, expected a map"},
        {R"({"key":"p-1","variables":{"host":1}})", "invalid type: integer `1`, expected a string"},
        {R"(["p-1"])", "invalid type: sequence, expected struct MergeDecision"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::value_read_failure<MergeDecision>(c.json), c.failure) << c.json;
}

} // namespace
} // namespace lk::importers
