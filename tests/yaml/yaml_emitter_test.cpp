/*
 * Pins the exact text emit_yaml writes for scalars, nested collections and merged mappings, then
 * loads emitted text again to check that nothing is lost. The merge test starts from a loaded
 * tree, since the loader records the quoting that the merge has to keep.
 */
#include <gtest/gtest.h>

#include "yaml/yaml_emitter.h"
#include "yaml/yaml_loader.h"
#include "yaml/yaml_merge.h"

namespace lk::yaml {
namespace {

// Puts the value under one key, so the expected text shows it in value position, where block
// scalar lines are indented by two.
std::string emitted_value(const YamlNode& value)
{
    YamlNode root = YamlNode::mapping();
    root.entries.push_back({"k", value});
    return emit_yaml(root);
}

// A text with line breaks becomes a literal block whose header records its ending: `|-` for no
// final newline, `|` for one, `|+` for more. When the first line starts with spaces, the header
// also gives the indentation: "  a" is written with four spaces, and without the 2 in `|2-` a
// reader would take all four as indentation.
TEST(YamlEmitter, TextScalarForms)
{
    struct Case {
        std::string text;
        std::string line;
    };
    // Quotes appear only where the plain form would read as something else. A `#` matters after a
    // space and a colon before a space or at the end, so `a#b` and `a:b` stay plain. `yes` and
    // `on` are booleans to YAML 1.1 readers. A tab fits in single quotes, but a carriage return or
    // escape character needs the escapes of double quotes.
    const Case cases[] = {
        {"yes", "k: 'yes'\n"},
        {"on", "k: 'on'\n"},
        {"null", "k: 'null'\n"},
        {"123", "k: '123'\n"},
        {"1_000", "k: '1_000'\n"},
        {"0x1F", "k: '0x1F'\n"},
        {"-x", "k: '-x'\n"},
        {"a: b", "k: 'a: b'\n"},
        {"a #b", "k: 'a #b'\n"},
        {"ends:", "k: 'ends:'\n"},
        {" lead", "k: ' lead'\n"},
        {"", "k: ''\n"},
        {"hello world", "k: hello world\n"},
        {"a#b", "k: a#b\n"},
        {"user_id", "k: user_id\n"},
        {"a:b", "k: a:b\n"},
        {"ésprit", "k: ésprit\n"},
        {"don't: stop", "k: 'don''t: stop'\n"},
        {"don't", "k: don't\n"},
        {"a\tb", "k: 'a\tb'\n"},
        {"a\rb\x1b", "k: \"a\\rb\\u001b\"\n"},
        {"a\nb", "k: |-\n  a\n  b\n"},
        {"a\nb\n", "k: |\n  a\n  b\n"},
        {"a\nb\n\n", "k: |+\n  a\n  b\n\n"},
        {"  a\nb", "k: |2-\n    a\n  b\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(emitted_value(yaml_string(c.text)), c.line) << c.text;
    // A plain scalar is written as it stands, unlike the yaml_string("yes") above. An empty one
    // leaves a bare key, which reads as null, while an empty string is written as ''.
    EXPECT_EQ(emitted_value(YamlNode::scalar("yes")), "k: yes\n");
    EXPECT_EQ(emitted_value(YamlNode::sequence()), "k: []\n");
    EXPECT_EQ(emitted_value(YamlNode::mapping()), "k: {}\n");
    EXPECT_EQ(emitted_value(YamlNode::scalar("")), "k:\n");
}

TEST(YamlEmitter, MappingsInSequencesStartOnTheDashLine)
{
    // Flow collections come out in block form unless they are empty. A mapping shares the line of
    // its dash, whereas a nested sequence starts on the line below a bare dash.
    auto loaded = load_yaml("list:\n- a: 1\n  b: [x, {c: 2}]\n- []\n- - y\n");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(emit_yaml(loaded.value()), "list:\n  - a: 1\n    b:\n      - x\n      - c: 2\n  - []\n  -\n    - y\n");
}

TEST(YamlEmitter, EveryTextReadsBackTheSame)
{
    const std::string texts[] = {"", " ", "~", "true", "1e3", ".5", "-", "- x", "? x", "#", "&a", "*a", "!t", "|", ">",
        "%", "@", "`", "{x}", "[x]", "a,b", "x: ", "x:", "\t", "\n", "\n\n", " \nx", "x\n ", "\r\n", "\\", "\"", "'",
        "''", "\x7f", "\xc2\x85", "a\x01b", "\xe2\x80\xa8", "0o7", "+.inf", "in_f", "3_.5", "é\ny", "  \n\n  x\n",
        "--- x", "...", "x #",
        "\xef\xbb\xbf"
        "bom"};
    for (const auto& text : texts) {
        // The style is a request that can't always be met: single quotes, for example, can't hold
        // the \x01 in one of these texts. The text has to come back whichever form the emitter
        // picks.
        for (auto style :
            {ScalarStyle::TaggedString, ScalarStyle::SingleQuoted, ScalarStyle::DoubleQuoted, ScalarStyle::Literal}) {
            YamlNode root = YamlNode::mapping();
            // The text serves as key and value at once, so the quoting of keys is exercised too.
            root.entries.push_back({text, YamlNode::scalar(text, style)});
            std::string emitted = emit_yaml(root);
            auto loaded = load_yaml(emitted);
            ASSERT_TRUE(loaded.ok()) << emitted << loaded.error().message;
            ASSERT_EQ(loaded.value().entries.size(), 1u) << emitted;
            EXPECT_EQ(yaml_text(loaded.value().entries[0].value), text) << emitted;
            if (text !=
                    "\xef\xbb\xbf"
                    "bom" &&
                !text.empty()) {
                EXPECT_EQ(loaded.value().entries[0].key, text) << emitted;
            }
        }
    }
}

TEST(YamlMerge, KeepsUnmanagedKeysQuotingAndPlaces)
{
    auto kept = load_yaml("$kind: x\nname: 'A'\nextra: 1\ndescription: old\norder: 5\n");
    ASSERT_TRUE(kept.ok());
    std::vector<YamlEntry> entries;
    push_yaml_entry(entries, "$kind", yaml_string("new"));
    push_yaml_entry(entries, "name", yaml_string("A"));
    push_yaml_entry(entries, "url", yaml_string("/u"));
    push_yaml_entry(entries, "order", yaml_plain("5"));
    push_yaml_entry(entries, "auth", YamlNode::mapping());
    // `$kind` isn't among the managed names, so it stays x although the entries say new.
    // `description` is managed but has no entry, so it goes. `name` has the same text and keeps
    // its quotes, and the new `url` lands after `name`, the entry before it.
    auto merged = merge_yaml_entries(&kept.value(), entries, {"name", "description", "url", "order", "auth"});
    EXPECT_EQ(emit_yaml(merged), "$kind: x\nname: 'A'\nurl: /u\nextra: 1\norder: 5\nauth: {}\n");
    // With no earlier mapping, all five entries are taken, even those outside the managed names.
    auto fresh = merge_yaml_entries(nullptr, entries, {"name"});
    EXPECT_EQ(fresh.entries.size(), entries.size());
}

} // namespace
} // namespace lk::yaml
