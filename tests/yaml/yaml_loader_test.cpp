/*
 * Checks what load_yaml accepts and where it gives up. The first tests cover the edges of a
 * document and the copying of aliases; the others feed it broken, hugely expanding or deeply
 * nested text and expect an error message instead of exhausted memory or stack.
 */
#include <gtest/gtest.h>

#include <string>

#include "yaml/yaml_json.h"
#include "yaml/yaml_loader.h"

namespace lk::yaml {
namespace {

// Gives "loaded" on success, so one comparison can check either outcome.
std::string error_of(std::string_view text, const YamlLimits& limits = {})
{
    auto loaded = load_yaml(text, limits);
    return loaded.ok() ? "loaded" : loaded.error().message;
}

TEST(YamlLoader, ByteOrderMarkEmptyTextAndSecondDocument)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and the `a`
    // would join \xBF.
    auto with_mark = load_yaml("\xEF\xBB\xBF"
                               "a: b\n");
    ASSERT_TRUE(with_mark.ok());
    EXPECT_EQ(yaml_text(*with_mark.value().find("a")), "b");

    // A text without content is not an error; it loads as an empty plain scalar.
    auto empty = load_yaml("# only a comment\n");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value(), YamlNode::scalar(""));

    // The second document is malformed, so success shows that the loader stops after the first.
    auto two = load_yaml("a: 1\n---\nb: [unclosed\n");
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(write_json(yaml_to_json(two.value())), R"({"a":1})");
}

TEST(YamlLoader, AliasesAreIndependentCopies)
{
    auto loaded = load_yaml("base: &b {x: 1, y: [2]}\none: *b\ntwo: *b\n");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(write_json(yaml_to_json(loaded.value())),
        R"({"base":{"x":1,"y":[2]},"one":{"x":1,"y":[2]},"two":{"x":1,"y":[2]}})");
}

TEST(YamlLoader, Failures)
{
    // The anchor exists but comes after the alias, and an alias can only refer back.
    EXPECT_EQ(error_of("a: *nowhere\nb: &nowhere 1\n"), "an alias to an unknown anchor");
    EXPECT_NE(error_of("a: [1, 2\n").find("at line"), std::string::npos);

    // Each three-character alias copies a mapping with three values, so 750 KB of input asks for
    // 250,000 mappings and 750,000 values.
    std::string many = "a: &a {x: 1, y: 2, z: 3}\nb: [";
    for (int i = 0; i < 250'000; ++i)
        many += "*a,";
    many += "]\n";
    EXPECT_EQ(error_of(many), "too many nodes");
}

TEST(YamlLoader, AliasBombEndsOnTheTextCap)
{
    // Each level doubles: ten levels of a 1 MiB scalar would copy a gigabyte.
    std::string bomb = "a0: &a0 \"" + std::string(1 << 20, 'x') + "\"\n";
    // The sequences add only a few thousand nodes in all, so the node limit can't stop this one;
    // the copied text has to be counted separately.
    for (int level = 1; level <= 10; ++level) {
        std::string name = "a" + std::to_string(level);
        std::string previous = "*a" + std::to_string(level - 1);
        bomb += name + ": &" + name + " [" + previous + ", " + previous + "]\n";
    }
    EXPECT_EQ(error_of(bomb), "aliases expand to too much text");
}

TEST(YamlLoader, DeepNestingEndsWithAClearError)
{
    std::string deep(100'000, '[');
    deep += std::string(100'000, ']');
    EXPECT_EQ(error_of(deep), "nested deeper than 127 levels");

    std::string block;
    // Each key sits one space deeper than the last, giving 127 nested mappings, exactly the limit.
    // The 128 brackets below are one level too many.
    for (int i = 0; i < 127; ++i)
        block += std::string(static_cast<std::size_t>(i), ' ') + "k:\n";
    EXPECT_EQ(error_of(block), "loaded");
    EXPECT_EQ(error_of(std::string(128, '[') + std::string(128, ']')), "nested deeper than 127 levels");
}

} // namespace
} // namespace lk::yaml
