/*
 * Turns a JSONPath text into a list of steps and runs such a list over a document. PathReader
 * reads the text from left to right, one step at a time, and the first part it can't read ends the
 * parse with a message. Evaluation starts with the root alone and lets apply_step turn the nodes
 * selected so far into those of the next step. A step that doesn't fit a node selects nothing
 * there and is no error.
 */
#include "load/json_path.h"

#include <charconv>

#include <fmt/format.h>

#include "support/utf8.h"

namespace lk::load {

namespace {

// Holds only a view of the path, so the text must outlive the reader; the steps it returns own
// their names.
class PathReader {
public:
    explicit PathReader(std::string_view path) : m_path(path) { }

    // The position `at` is shared with the helpers, which move it past what they read. The longer
    // openings ".." and ".*" have to be tested before the single ".", which would match them too.
    Result<JsonPath, std::string> read()
    {
        std::size_t at = m_path.starts_with('$') ? 1 : 0;
        JsonPath steps;
        while (at < m_path.size()) {
            std::string_view rest = m_path.substr(at);
            if (rest.starts_with("..")) {
                steps.push_back(DescendantStep {read_name(at + 2, at)});
            } else if (rest.starts_with(".*")) {
                steps.emplace_back(std::in_place_type<WildcardStep>);
                at += 2;
            } else if (rest.starts_with('.')) {
                steps.push_back(NameStep {read_name(at + 1, at)});
            } else if (rest.starts_with('[')) {
                steps.push_back(TRY(read_bracket(at)));
            } else {
                return fmt::format("Cannot read the JSONPath {} at “{}”", m_path, rest);
            }
            // read_name can't return an error itself, so it leaves this flag. It is checked after
            // each step, before another name could reset it: "$.a..b" passes, while "$.a." is
            // refused.
            if (m_missing_name)
                return fmt::format("A name is missing in the JSONPath {}", m_path);
        }
        return steps;
    }

private:
    // A name up to the next "." or "[", trimmed; `at` moves past it.
    std::string read_name(std::size_t from, std::size_t& at)
    {
        std::size_t end = m_path.find_first_of(".[", from);
        if (end == std::string_view::npos)
            end = m_path.size();
        std::string name(trim_unicode_space(m_path.substr(from, end - from)));
        at = end;
        m_missing_name = name.empty();
        return name;
    }

    // The position of the "]" that closes the bracket at `open`, quotes respected.
    std::size_t closing_bracket(std::size_t open) const
    {
        // The quote character that is open now, or 0 outside quotes. It lets a "]" within a quoted
        // name pass, as in ['a]b'], and the other kind of quote counts as plain text inside.
        char quote = 0;
        for (std::size_t i = open + 1; i < m_path.size(); ++i) {
            char c = m_path[i];
            if (quote) {
                // The escaped character is skipped, so that \' doesn't end the name.
                if (c == '\\')
                    ++i;
                else if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == ']') {
                return i;
            }
        }
        return std::string::npos;
    }

    Result<PathStep, std::string> read_bracket(std::size_t& at)
    {
        std::size_t close = closing_bracket(at);
        if (close == std::string::npos)
            return fmt::format("A [ is not closed in the JSONPath {}", m_path);
        std::string_view inner = trim_unicode_space(m_path.substr(at + 1, close - at - 1));
        at = close + 1;
        if (inner == "*")
            return PathStep {WildcardStep {}};
        // The length test keeps a lone quote, which is both first and last character, from passing
        // as a quoted name. Quoted names aren't trimmed inside, and "*" or digits in quotes are
        // names: ['0'] reads a member, [0] an element.
        if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') && inner.back() == inner.front())
            return PathStep {NameStep {unescape(inner.substr(1, inner.size() - 2))}};
        if (auto index = read_index(inner))
            return PathStep {IndexStep {*index}};
        return fmt::format("“{}” is not an index in the JSONPath {}", inner, m_path);
    }

    // A backslash stands for the character after it; a last backslash stays.
    static std::string unescape(std::string_view quoted)
    {
        std::string out;
        for (std::size_t i = 0; i < quoted.size(); ++i) {
            if (quoted[i] == '\\' && i + 1 < quoted.size())
                ++i;
            out += quoted[i];
        }
        return out;
    }

    static std::optional<std::int64_t> read_index(std::string_view text)
    {
        std::string_view digits = text;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
            digits.remove_prefix(1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        // std::from_chars accepts a minus sign but no plus sign, so "+3" is passed on as "3".
        std::string number(text.front() == '+' ? text.substr(1) : text);
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // Digits too large for 64 bits end here, and read_bracket then reports the text as not an
        // index.
        if (error != std::errc {} || end != number.data() + number.size())
            return std::nullopt;
        return value;
    }

    std::string_view m_path;
    bool m_missing_name = false;
};

// Depth first: an object's own match comes before matches further down, and the matched value is
// searched as well. For "a" in {"a":{"a":1}} the result is the inner object, then 1.
void collect_descendants(const Json& node, const std::string& name, std::vector<const Json*>& out)
{
    if (node.is_array()) {
        for (const auto& element : node)
            collect_descendants(element, name, out);
    } else if (node.is_object()) {
        if (auto found = node.find(name); found != node.end())
            out.push_back(&*found);
        for (const auto& [key, value] : node.items())
            collect_descendants(value, name, out);
    }
}

void apply_step(const PathStep& step, const Json& node, std::vector<const Json*>& out)
{
    if (const auto* name = std::get_if<NameStep>(&step)) {
        if (node.is_object())
            if (auto found = node.find(name->name); found != node.end())
                out.push_back(&*found);
    } else if (const auto* index = std::get_if<IndexStep>(&step)) {
        if (!node.is_array())
            return;
        auto length = static_cast<std::int64_t>(node.size());
        // In an array of 3, index -1 becomes 2, while -4 becomes -1 and selects nothing.
        std::int64_t at = index->index < 0 ? length + index->index : index->index;
        if (at >= 0 && at < length)
            out.push_back(&node[static_cast<std::size_t>(at)]);
    } else if (std::holds_alternative<WildcardStep>(step)) {
        if (node.is_array() || node.is_object())
            for (const auto& child : node)
                out.push_back(&child);
    } else {
        collect_descendants(node, std::get<DescendantStep>(step).name, out);
    }
}

} // namespace

Result<JsonPath, std::string> parse_json_path(std::string_view text)
{
    std::string path(trim_unicode_space(text));
    // An empty text becomes "$." and is refused for its missing name; the root itself is written
    // "$".
    if (path.empty() || (path.front() != '$' && path.front() != '['))
        path = "$." + path;
    PathReader reader(path);
    return reader.read();
}

std::vector<const Json*> eval_json_path(const JsonPath& path, const Json& document)
{
    // The pointers lead into `document`, so the result is valid only while the document lives and
    // isn't changed.
    std::vector<const Json*> current {&document};
    for (const auto& step : path) {
        std::vector<const Json*> next;
        for (const Json* node : current)
            apply_step(step, *node, next);
        current = std::move(next);
    }
    return current;
}

} // namespace lk::load
