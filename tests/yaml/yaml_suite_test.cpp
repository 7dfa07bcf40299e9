// The loader against the YAML test suite's event trees: the first document of
// every case, scalar styles and `!!str` tags included, aliases expanded.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/json.h"
#include "testing/command_output.h"
#include "yaml/yaml_json.h"
#include "yaml/yaml_loader.h"

namespace lk::yaml {
namespace {

// Cases where libyaml 0.2.5, the parser under the loader, reads otherwise than
// the suite; found by this test, each with the reason.
const std::map<std::string, std::string> parser_differences = {
    {"2JQS", "refuses: while parsing a block mapping, did not find expected key"},
    {"2LFX", "refuses: while scanning a directive, found unknown directive name"},
    {"2SXE", "refuses: mapping values are not allowed in this context"},
    {"4ABK", "refuses: while scanning a plain scalar, found unexpected ':'"},
    {"4MUZ-0", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"4MUZ-1", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"4MUZ-2", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"58MP", "refuses: while parsing a flow node, did not find expected node content"},
    {"5MUD", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"5T43", "refuses: while parsing a flow node, did not find expected node content"},
    {"652Z", "reads it otherwise"},
    {"6BCT", "refuses: while scanning for the next token, found character that cannot start any token"},
    {"6CA3", "refuses: while scanning for the next token, found character that cannot start any token"},
    {"6LVF", "refuses: while scanning a directive, found unknown directive name"},
    {"6M2F", "refuses: while parsing a block mapping, did not find expected key"},
    {"8XYN", "refuses: while scanning an anchor, did not find expected alphabetic or numeric character"},
    {"96NN-0", "refuses: while scanning a block scalar, found a tab character where an indentation space is expected"},
    {"96NN-1", "refuses: while scanning a block scalar, found a tab character where an indentation space is expected"},
    {"9C9N", "accepts what the suite refuses"},
    {"9SA2", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"A2M4", "refuses: while scanning for the next token, found character that cannot start any token"},
    {"BEC7", "refuses: found incompatible YAML document"},
    {"CFD4", "refuses: while parsing a flow node, did not find expected node content"},
    {"CVW2", "accepts what the suite refuses"},
    {"DBG4", "refuses: while parsing a flow node, did not find expected node content"},
    {"DK3J", "reads it otherwise"},
    {"DK95-0", "refuses: while scanning for the next token, found character that cannot start any token"},
    {"DK95-1", "accepts what the suite refuses"},
    {"DK95-3", "refuses: while scanning for the next token, found character that cannot start any token"},
    {"DK95-4", "refuses: while scanning a plain scalar, found a tab character that violates indentation"},
    {"FP8R", "reads it otherwise"},
    {"FRK4", "refuses: while scanning a plain scalar, found unexpected ':'"},
    {"G5U8", "accepts what the suite refuses"},
    {"HM87-0", "refuses: while parsing a flow node, did not find expected node content"},
    {"HM87-1", "reads it otherwise"},
    {"HWV9", "refuses: while parsing a block node, did not find expected node content"},
    {"K3WX", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"L24T-1", "reads it otherwise"},
    {"M2N8-0", "refuses: while parsing a block mapping, did not find expected key"},
    {"MUS6-0", "accepts what the suite refuses"},
    {"MUS6-1", "accepts what the suite refuses"},
    {"MUS6-5", "refuses: while scanning a directive, found unknown directive name"},
    {"MUS6-6", "refuses: while scanning a directive, found unknown directive name"},
    {"NHX8", "refuses: while parsing a block mapping, did not find expected key"},
    {"NJ66", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"NKF9", "refuses: while parsing a block mapping, did not find expected key"},
    {"Q5MG", "refuses: while scanning for the next token, found character that cannot start any token"},
    {"QB6E", "accepts what the suite refuses"},
    {"QT73", "refuses: while parsing a block node, did not find expected node content"},
    {"R4YG", "refuses: while scanning a block scalar, found a tab character where an indentation space is expected"},
    {"RHX7", "accepts what the suite refuses"},
    {"S3PD", "refuses: while parsing a block mapping, did not find expected key"},
    {"S98Z", "accepts what the suite refuses"},
    {"SM9W-1", "refuses: while parsing a block mapping, did not find expected key"},
    {"SU5Z", "accepts what the suite refuses"},
    {"UKK6-0", "refuses: while parsing a block mapping, did not find expected key"},
    {"UT92", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"VJP3-1", "refuses: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"W4TN", "refuses: while scanning a directive, could not find expected directive name"},
    {"W5VH", "refuses: while scanning an anchor, did not find expected alphabetic or numeric character"},
    {"X4QW", "accepts what the suite refuses"},
    {"Y2GN", "reads it otherwise"},
    {"Y79Y-1", "refuses: while scanning a block scalar, found a tab character where an indentation space is expected"},
    {"Y79Y-3", "accepts what the suite refuses"},
    {"Y79Y-10", "refuses: while scanning for the next token, found character that cannot start any token"},
    {"YJV2", "accepts what the suite refuses"},
};

// Undoes the escapes of the event notation in a single pass. Each backslash is consumed with the
// character after it, so an escaped backslash followed by n gives a backslash and an n, not a
// newline. A character without a special meaning stands for itself.
std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no partner and is copied as it is, which also keeps the
        // read of the next character in range.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next == 'b' ? '\b' : next;
    }
    return out;
}

// Builds the tree the suite's events describe, by the loader's own rules.
class ExpectedTree {
public:
    // False when the events leave the first document unfinished.
    bool read(const std::string& tree)
    {
        // There is one event per line. Lines that match no branch, such as the starts of the
        // stream and the document, are passed over.
        std::istringstream lines(tree);
        std::string line;
        while (std::getline(lines, line)) {
            std::string_view event(line);
            // Leading spaces are dropped. On a blank line the search finds nothing and returns
            // npos, so the minimum keeps the cut within the line.
            event.remove_prefix(std::min(event.find_first_not_of(' '), event.size()));
            // The loader reads only the first document, so later events must not reach the tree.
            if (event.starts_with("-DOC"))
                return true;
            if (event.starts_with("+SEQ") || event.starts_with("+MAP")) {
                // The anchor waits here with the open collection, because it can only be
                // registered once the content is complete.
                m_stack.push_back({event.starts_with("+SEQ") ? YamlNode::sequence() : YamlNode::mapping(),
                    anchor_of(event.substr(4)), std::nullopt});
            } else if (event.starts_with("-SEQ") || event.starts_with("-MAP")) {
                // The collection has to leave the stack before finish runs, since finish takes the
                // top of the stack as the parent. It is moved out first because pop_back destroys
                // the element.
                Open open = std::move(m_stack.back());
                m_stack.pop_back();
                finish(std::move(open.node), open.anchor);
            } else if (event.starts_with("=VAL ")) {
                value(event.substr(5));
            } else if (event.starts_with("=ALI *")) {
                // An alias puts in a copy of the anchored node, with no anchor of its own. The
                // lookup throws if no finished node has that name.
                finish(m_anchors.at(std::string(event.substr(6))), "");
            }
        }
        // Without an end of document, the tree counts as complete only if every collection was
        // closed and a top-level node was seen. For a failing case, false tells the test that the
        // error lies within the first document.
        return m_stack.empty() && m_root.has_value();
    }

    // A document without a node becomes an empty plain scalar, which is also what the loader
    // returns for a text without content.
    YamlNode root() const { return m_root.value_or(YamlNode::scalar("")); }

private:
    // A collection whose end event has not come yet.
    struct Open {
        YamlNode node;
        std::string anchor;
        // Holds a mapping's key until its value is finished; when empty, the next finished node is
        // a key.
        std::optional<std::string> key;
    };

    // Takes the name between `&` and the next space, so " [] &a <t>" gives a. If the name runs to
    // the end of the line, npos as the length takes the rest.
    static std::string anchor_of(std::string_view rest)
    {
        auto at = rest.find('&');
        if (at == std::string_view::npos)
            return "";
        auto end = rest.find(' ', at);
        return std::string(rest.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
    }

    // Cuts a scalar event from the front in its fixed order: anchor, tag, style mark, text. For
    // `&a <tag:yaml.org,2002:str> :x` that leaves the anchor a, the string tag, the mark `:` and
    // the text x, which makes a TaggedString.
    void value(std::string_view rest)
    {
        std::string anchor;
        std::string tag;
        if (rest.starts_with('&')) {
            auto end = rest.find(' ');
            anchor = std::string(rest.substr(1, end - 1));
            rest.remove_prefix(end + 1);
        }
        // The tag is closed by "> ", so two characters go with it and the style mark comes to the
        // front.
        if (rest.starts_with('<')) {
            auto end = rest.find("> ");
            tag = std::string(rest.substr(1, end - 1));
            rest.remove_prefix(end + 2);
        }
        // The mark is there even when the scalar is empty, and taking it off first keeps it out of
        // the text.
        char style_mark = rest.front();
        rest.remove_prefix(1);
        // Quotes and block marks decide the style whatever the tag is. The tag counts only for a
        // plain scalar, and there any tag but the string one is ignored.
        ScalarStyle style = style_mark == '\'' ? ScalarStyle::SingleQuoted
            : style_mark == '"'                ? ScalarStyle::DoubleQuoted
            : style_mark == '|'                ? ScalarStyle::Literal
            : style_mark == '>'                ? ScalarStyle::Folded
            : tag == "tag:yaml.org,2002:str"   ? ScalarStyle::TaggedString
                                               : ScalarStyle::Plain;
        finish(YamlNode::scalar(unescape(rest), style), anchor);
    }

    // Puts a completed node where it belongs: as the root if nothing is open, otherwise as an
    // item, a key or a value of the innermost open collection. Scalars, aliases and closed
    // collections all end up here.
    void finish(YamlNode node, const std::string& anchor)
    {
        // The copy has to be made before the node is moved below. YAML lets an anchor name be used
        // again, and later aliases then mean the newer node, hence the assignment over an old
        // entry.
        if (!anchor.empty())
            m_anchors.insert_or_assign(anchor, node);
        if (m_stack.empty()) {
            if (!m_root)
                m_root = std::move(node);
            return;
        }
        Open& parent = m_stack.back();
        if (parent.node.is_sequence()) {
            parent.node.items.push_back(std::move(node));
        } else if (!parent.key) {
            // Mirrors how the loader stores keys: a scalar by its text, and a collection as
            // compact JSON, such as ["a",1].
            parent.key = node.is_scalar() ? yaml_text(node).value_or("") : write_json(yaml_to_json(node));
        } else {
            parent.node.entries.push_back({std::move(*parent.key), std::move(node)});
            // Moving the string out leaves the optional set, so without the reset the mapping's
            // next key would be taken for a value.
            parent.key.reset();
        }
    }

    // Open collections, outermost first, so the back is the parent of the next finished node.
    std::vector<Open> m_stack;
    // Whole copies of finished nodes, so an alias doesn't depend on where the original went.
    std::map<std::string, YamlNode> m_anchors;
    std::optional<YamlNode> m_root;
};

// Writes a tree on one line for the failure message. The style is printed as its enum number,
// because two scalars with equal text may differ in nothing else.
std::string describe(const YamlNode& node)
{
    switch (node.kind) {
    case YamlNode::Kind::Scalar:
        return "scalar(" + std::to_string(static_cast<int>(node.style)) + ")" + write_json(Json(node.text));
    case YamlNode::Kind::Sequence: {
        std::string out = "[";
        for (const auto& item : node.items)
            out += describe(item) + ",";
        return out + "]";
    }
    case YamlNode::Kind::Mapping: {
        std::string out = "{";
        for (const auto& entry : node.entries)
            out += write_json(Json(entry.key)) + ":" + describe(entry.value) + ",";
        return out + "}";
    }
    }
    return "";
}

TEST(YamlSuite, FirstDocumentsMatchTheSuitesEvents)
{
    // The script's path is relative, so the test has to be started in the directory that holds
    // tests/. The script prints a JSON array whose elements carry id, tree, yaml and fail.
    auto output = testing::command_output("node tests/yaml/peers/suite_cases.mjs");
    ASSERT_TRUE(output.has_value()) << "the suite's data is missing: npm ci in tests/";
    auto cases = parse_json(*output);
    ASSERT_TRUE(cases.ok());
    // These count the cases held against the suite, whether they agree or not; skipped cases and
    // listed differences are left out.
    std::size_t compared = 0;
    std::size_t refused = 0;
    std::set<std::string> differing;
    for (const auto& one : cases.value()) {
        std::string id = one["id"].get<std::string>();
        // A new object for each case, because anchors, open collections and the root would
        // otherwise carry over from the one before.
        ExpectedTree expected;
        bool complete = expected.read(one["tree"].get<std::string>());
        auto loaded = load_yaml(one["yaml"].get<std::string>());
        bool fails = one["fail"].get<bool>();
        if (fails && complete)
            continue; // the error lies beyond the first document
        if (!fails && one["tree"].get<std::string>().empty())
            continue; // the suite gives no events for it
        // For a case that must fail, any error will do and its message isn't compared. Otherwise
        // the load has to succeed before its value is compared with the expected tree.
        bool agrees = fails ? loaded.is_error() : loaded.ok() && loaded.value() == expected.root();
        // A listed case has to go on disagreeing, so the list can't keep entries that no longer
        // hold. Only the id is used; the reason beside it isn't checked.
        if (parser_differences.contains(id)) {
            EXPECT_FALSE(agrees) << id << " now agrees: take it off the list";
            continue;
        }
        // A mismatch is recorded without ending the loop, so one run shows every case that
        // differs.
        if (!agrees) {
            differing.insert(id);
            ADD_FAILURE() << id << "\nexpected " << (fails ? "an error" : describe(expected.root())) << "\nloaded   "
                          << (loaded.ok() ? describe(loaded.value()) : loaded.error().message);
        }
        (fails ? refused : compared) += 1;
    }
    // Without these floors, the test would pass on an empty or badly shortened list of cases.
    EXPECT_GT(compared, 250u);
    EXPECT_GT(refused, 50u);
    // Joins the ids, quoted and separated by commas, so the last failure names all differing cases
    // in one place.
    std::string ids;
    for (const auto& id : differing)
        ids += "\"" + id + "\", ";
    EXPECT_TRUE(differing.empty()) << ids;
}

} // namespace
} // namespace lk::yaml
