#include <gtest/gtest.h>

#include "postman_api/api_import.h"

namespace lk::postman_api {
namespace {

TEST(PostmanPicks, ObjectsOrArraysOfTheThreeTexts)
{
    struct Case {
        const char* json;
        const char* failure;
    };
    const Case cases[] = {
        {R"([{"name":"Team › A","uid":"u-a","kind":"collection","other":1},["collection","u-a","Team › A"]])", nullptr},
        {R"([["collection","u-a"]])", "invalid length 2, expected struct PostmanPick with 3 elements"},
        {R"([["collection","u-a","A","B"]])", "invalid length 4, expected fewer elements in array"},
        {R"([{"kind":"collection","uid":5,"name":"A"}])", "invalid type: integer `5`, expected a string"},
        {R"([{"kind":"collection","uid":"u-a"}])", "missing field `name`"},
        {R"([7])", "invalid type: integer `7`, expected struct PostmanPick"},
        {R"({"kind":"collection"})", "invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases) {
        auto read = read_json_value<std::vector<PostmanPick>>(parse_json(c.json).value());
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.json;
            EXPECT_EQ(read.error().message, c.failure) << c.json;
            continue;
        }
        ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().message;
        ASSERT_EQ(read.value().size(), 2u);
        for (const auto& pick : read.value())
            EXPECT_EQ(write_json_text(pick), R"({"kind":"collection","uid":"u-a","name":"Team › A"})");
    }
}

} // namespace
} // namespace lk::postman_api
