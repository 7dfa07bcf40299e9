/*
 * Builds a YAML node tree from the events of libyaml. Each event is copied into a TreeBuilder,
 * which keeps the open collections on a stack and hands every finished node to the collection
 * above it, or makes it the root. Aliases are replaced by copies of the anchored node, so the
 * result is a plain tree without sharing. Depth, node count and the text copied by aliases are
 * checked while building, and the first error ends the load.
 */
#include "yaml/yaml_loader.h"

#include <map>
#include <optional>
#include <vector>

#include <yaml.h>

#include "support/json.h"
#include "yaml/yaml_json.h"

namespace lk::yaml {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Owns the libyaml parser, which must not be copied because two owners would free the same
// buffers. The input is only pointed to, so the text must outlive this object.
class Parser {
public:
    explicit Parser(std::string_view text)
    {
        yaml_parser_initialize(&m_parser);
        yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    ~Parser() { yaml_parser_delete(&m_parser); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    yaml_parser_t* get() { return &m_parser; }

    std::string error_text() const
    {
        std::string text;
        if (m_parser.context) {
            text += m_parser.context;
            text += ", ";
        }
        text += m_parser.problem ? m_parser.problem : "the text is not YAML";
        // libyaml counts lines and columns from zero, people from one.
        text += " at line " + std::to_string(m_parser.problem_mark.line + 1) + " column " +
            std::to_string(m_parser.problem_mark.column + 1);
        return text;
    }

private:
    yaml_parser_t m_parser {};
};

// Frees the event's memory at the end of its scope. The zero initial value gives the destructor an
// empty event to delete when parsing fails.
class Event {
public:
    Event() = default;
    ~Event() { yaml_event_delete(&m_event); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    yaml_event_t* get() { return &m_event; }
    const yaml_event_t& operator*() const { return m_event; }

private:
    yaml_event_t m_event {};
};

// libyaml gives a null pointer for a missing anchor or tag, which becomes an empty string.
std::string c_text(const yaml_char_t* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

ScalarStyle style_of(const yaml_event_t& event)
{
    switch (event.data.scalar.style) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE: return ScalarStyle::SingleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE: return ScalarStyle::DoubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE: return ScalarStyle::Literal;
    case YAML_FOLDED_SCALAR_STYLE: return ScalarStyle::Folded;
    default: break;
    }
    std::string tag = c_text(event.data.scalar.tag);
    // Reached only for scalars without quotes or block style. The part after the last ":" or "!"
    // is compared, so the long form that "!!str" resolves to and a local "!str" both make the
    // scalar a string.
    auto cut = tag.find_last_of(":!");
    bool string_tag = !tag.empty() && tag.substr(cut == std::string::npos ? 0 : cut + 1) == "str";
    return string_tag ? ScalarStyle::TaggedString : ScalarStyle::Plain;
}

// A node with the size that counts against the limits.
struct Sized {
    YamlNode node;
    // Counts the node itself and everything below it, with aliases already expanded.
    std::size_t nodes = 1;
    std::size_t bytes = 0;
};

// A collection that is still open. In a mapping, key holds the key that waits for its value; in a
// sequence it stays empty.
struct Frame {
    Sized built;
    std::string anchor;
    std::optional<std::string> key;
};

std::string key_text(const YamlNode& node)
{
    if (node.is_scalar())
        return yaml_text(node).value_or("");
    // A collection used as a key becomes its JSON text, since entries have string keys only.
    return write_json(yaml_to_json(node));
}

class TreeBuilder {
public:
    explicit TreeBuilder(const YamlLimits& limits) : m_limits(limits) { }

    Result<void, YamlError> open(YamlNode node, std::string anchor)
    {
        // Checked before the push: with a limit of 2, two collections may be open and a third is
        // refused. Scalars take no level.
        if (m_stack.size() >= m_limits.max_depth)
            return YamlError {"nested deeper than " + std::to_string(m_limits.max_depth) + " levels"};
        m_stack.push_back(Frame {Sized {std::move(node)}, std::move(anchor), std::nullopt});
        return {};
    }

    Result<void, YamlError> close()
    {
        // There must be an open collection, which the parser's paired start and end events ensure.
        // The frame leaves the stack first, so that finish attaches it to its parent and not to
        // itself.
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        return finish(std::move(frame.built), frame.anchor);
    }

    Result<void, YamlError> scalar(std::string text, ScalarStyle style, std::string anchor)
    {
        std::size_t bytes = text.size();
        return finish(Sized {YamlNode::scalar(std::move(text), style), 1, bytes}, anchor);
    }

    Result<void, YamlError> alias(const std::string& anchor)
    {
        // An anchor is stored only once its node is finished, so an alias inside its own node
        // cannot find it and no cycle can form.
        auto found = m_anchors.find(anchor);
        if (found == m_anchors.end())
            return YamlError {"an alias to an unknown anchor"};
        // The sum runs over the whole document and is checked before the copy is made: three
        // aliases to a text of 1000 bytes add 3000. An anchored node that contains aliases counts
        // at its expanded size, which stops nested aliases from growing without limit.
        m_alias_bytes += found->second.bytes;
        if (m_alias_bytes > m_limits.max_alias_bytes)
            return YamlError {"aliases expand to too much text"};
        // The copy's own node is counted again by finish.
        m_nodes += found->second.nodes - 1;
        return finish(found->second, "");
    }

    // Input without any node gives an empty scalar. The root is moved out, so this may be called
    // once.
    YamlNode take_root() { return m_root ? std::move(*m_root) : YamlNode::scalar(""); }
    bool has_open_collections() const { return !m_stack.empty(); }

private:
    Result<void, YamlError> finish(Sized built, const std::string& anchor)
    {
        // Adds only this node, because its children were counted when they finished.
        m_nodes += 1;
        if (m_nodes > m_limits.max_nodes)
            return YamlError {"too many nodes"};
        if (!anchor.empty())
            m_anchors.insert_or_assign(anchor, built);
        attach(std::move(built));
        return {};
    }

    void attach(Sized built)
    {
        // Outside all collections the first node becomes the root.
        if (m_stack.empty()) {
            if (!m_root)
                m_root = std::move(built.node);
            return;
        }
        Frame& parent = m_stack.back();
        // The parent's totals must include the child, in case the parent has an anchor and is
        // copied later.
        parent.built.nodes += built.nodes;
        parent.built.bytes += built.bytes;
        YamlNode& container = parent.built.node;
        if (container.is_sequence()) {
            // Mapping children arrive in turns, key then value, and an empty key member means that
            // a key is due.
            container.items.push_back(std::move(built.node));
        } else if (!parent.key) {
            parent.key = key_text(built.node);
            parent.built.bytes += parent.key->size();
        } else {
            // Repeated keys are all kept here as separate entries.
            container.entries.push_back(YamlEntry {std::move(*parent.key), std::move(built.node)});
            // Moving from the string leaves the optional filled, so without the reset the next key
            // would be taken for a value.
            parent.key.reset();
        }
    }

    // Held by reference, so the limits must outlive the builder.
    const YamlLimits& m_limits;
    std::vector<Frame> m_stack;
    std::map<std::string, Sized> m_anchors;
    std::optional<YamlNode> m_root;
    std::size_t m_nodes = 0;
    std::size_t m_alias_bytes = 0;
};

} // namespace

Result<YamlNode, YamlError> load_yaml(std::string_view text, const YamlLimits& limits)
{
    if (text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    Parser parser(text);
    TreeBuilder builder(limits);
    for (;;) {
        // A new event for each round, so the previous one is freed first; the builder gets its own
        // copies of the texts.
        Event event;
        if (!yaml_parser_parse(parser.get(), event.get()))
            return YamlError {parser.error_text()};
        const yaml_event_t& e = *event;
        Result<void, YamlError> step;
        switch (e.type) {
        case YAML_SCALAR_EVENT:
            // The length is passed on because a quoted scalar can contain a zero byte, where a C
            // string would end.
            step = builder.scalar(std::string(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length),
                style_of(e), c_text(e.data.scalar.anchor));
            break;
        case YAML_SEQUENCE_START_EVENT:
            step = builder.open(YamlNode::sequence(), c_text(e.data.sequence_start.anchor));
            break;
        case YAML_MAPPING_START_EVENT:
            step = builder.open(YamlNode::mapping(), c_text(e.data.mapping_start.anchor));
            break;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: step = builder.close(); break;
        case YAML_ALIAS_EVENT: step = builder.alias(c_text(e.data.alias.anchor)); break;
        case YAML_DOCUMENT_END_EVENT:
        // Loading stops at the end of the first document, and whatever follows it is not read. The
        // stream end comes first only when there is no document.
        case YAML_STREAM_END_EVENT: return builder.take_root();
        // Start events of the stream and the document build nothing, and step keeps its success
        // value.
        default: break;
        }
        if (step.is_error())
            return step.release_error();
    }
}

} // namespace lk::yaml
