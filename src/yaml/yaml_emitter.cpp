/*
 * Writes a YAML node tree as block-style text. Collections recurse through the emit functions,
 * which pass the current indentation down and end each value with a line feed, while scalars are
 * rendered according to their style. A style is a wish rather than an order: text that the style
 * cannot carry moves to a literal block or to double quotes. Whether a built text or a key may go
 * without quotes is decided by yaml_plain_ok, which relies on the same typing rules the reader
 * side uses.
 */
#include "yaml/yaml_emitter.h"

#include <charconv>

#include "support/ascii_text.h"
#include "support/utf8.h"
#include "yaml/yaml_json.h"

namespace lk::yaml {

YamlNode yaml_string(std::string text) { return YamlNode::scalar(std::move(text), ScalarStyle::TaggedString); }
YamlNode yaml_plain(std::string text) { return YamlNode::scalar(std::move(text), ScalarStyle::Plain); }

namespace {

// C0 controls but tab and line feed, DEL, the C1 controls, and the line and
// paragraph separators, which YAML readers take as line breaks.
bool is_escape_character(char32_t code)
{
    return (code <= 0x08) || (code >= 0x0B && code <= 0x1F) || (code >= 0x7F && code <= 0x9F) || code == 0x2028 ||
        code == 0x2029;
}

// Wider than is_escape_character, since tab and line feed count here too: they may stand in a
// literal block but not in a plain scalar.
bool is_control_character(char32_t code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

// Calls each with every code point and the bytes it came from. A byte that starts no valid
// sequence is passed alone, as U+FFFD if it is not ASCII, and the step of one byte keeps the loop
// moving.
template <typename Each>
void for_each_code(std::string_view text, Each each)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        std::size_t length = utf8_sequence(text, i, &code);
        if (length == 0) {
            code = static_cast<unsigned char>(text[i]);
            code = code < 0x80 ? code : 0xFFFD;
            length = 1;
        }
        each(code, text.substr(i, length));
        i += length;
    }
}

bool has_escape_character(std::string_view text)
{
    bool found = false;
    for_each_code(text, [&](char32_t code, std::string_view) { found = found || is_escape_character(code); });
    return found;
}

// Finds texts that become a float once their underscores are removed, as some YAML readers do:
// "1_000.5" gives "1000.5" and is true, "1_a" gives "1a" and is false. Texts without an underscore
// are left to yaml_scalar_to_json.
bool reads_as_underscored_float(std::string_view text)
{
    if (text.find('_') == std::string_view::npos)
        return false;
    std::string bare;
    for (char c : text) {
        if (c != '_')
            bare += c;
    }
    std::string_view rest = bare;
    if (rest.starts_with('+') || rest.starts_with('-'))
        rest.remove_prefix(1);
    std::string word = ascii_lower(rest);
    if (word == "inf" || word == "infinity" || word == "nan")
        return true;
    if (rest.empty() || rest.starts_with('+') || rest.starts_with('-'))
        return false;
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9')
            ++i;
        return i - start;
    };
    std::size_t whole = digits();
    std::size_t fraction = 0;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        fraction = digits();
    }
    // A digit is needed on at least one side of the point, so "1_." counts as a number and "_."
    // does not.
    if (whole + fraction == 0)
        return false;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // Anything left over after the number makes it ordinary text.
    return i == rest.size();
}

// A quote inside is doubled, the only escape this form has, so the caller must first rule out line
// feeds and characters that need a code.
void append_single_quoted(std::string& out, std::string_view text)
{
    out += '\'';
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
}

void append_double_quoted(std::string& out, std::string_view text)
{
    out += '"';
    // Bytes that need no escape are copied as they came, so an invalid byte is kept and not
    // replaced by U+FFFD.
    for_each_code(text, [&](char32_t code, std::string_view bytes) {
        switch (code) {
        case 0: out += "\\0"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        default: break;
        }
        if (is_escape_character(code)) {
            char hex[8];
            auto end = std::to_chars(hex, hex + sizeof hex, static_cast<unsigned>(code), 16).ptr;
            out += "\\u";
            out.append(static_cast<std::size_t>(4 - (end - hex)), '0');
            out.append(hex, end);
            return;
        }
        out += bytes;
    });
    out += '"';
}

bool is_blank(std::string_view line) { return trim_unicode_space(line).empty(); }

// Writes a literal block without its last line feed, which the caller adds. The header's sign
// tells the reader what to do with line feeds at the end: "-" for none, no sign for exactly one,
// "+" for more.
void append_literal_block(std::string& out, std::string_view text, std::size_t indent)
{
    std::size_t trailing = 0;
    while (trailing < text.size() && text[text.size() - 1 - trailing] == '\n')
        ++trailing;
    std::string_view chomping = trailing == 0 ? "-" : trailing == 1 ? "" : "+";
    // Only line feeds: a clipped block would read back empty.
    if (trailing == text.size() && trailing > 0)
        chomping = "+";
    // With "+" only one line feed is taken off, because the caller puts it back: "a\n\n" leaves
    // "a\n", which is written as a line with "a" and an empty line. In the other cases the sign
    // alone restores the ending.
    std::string_view body = chomping == "+" ? text.substr(0, text.size() - 1) : text.substr(0, text.size() - trailing);
    std::vector<std::string_view> lines;
    for (std::string_view rest = body;;) {
        auto end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    // A reader takes the block's indentation from its first line with content. If that line begins
    // with a space, or holds nothing but space, the guess would swallow text, so the width is
    // stated as 2. Only the first line that is not empty decides.
    bool indicator = false;
    for (std::string_view line : lines) {
        if (line.empty())
            continue;
        if (is_blank(line)) {
            indicator = true;
            break;
        }
        indicator = line.starts_with(' ');
        break;
    }
    out += '|';
    if (indicator)
        out += '2';
    out += chomping;
    for (std::string_view line : lines) {
        out += '\n';
        // Empty lines get no indentation, which avoids trailing spaces; the reader takes them as
        // line feeds all the same.
        if (!line.empty()) {
            out.append(indent + 2, ' ');
            out += line;
        }
    }
}

void render_scalar(std::string& out, const YamlNode& node, std::size_t indent)
{
    const std::string& text = node.text;
    // Tested ahead of the other forms below, because only double quotes can express such
    // characters by code.
    bool escapes = has_escape_character(text);
    bool lines = text.find('\n') != std::string::npos;
    switch (node.style) {
    case ScalarStyle::Plain:
        // A plain scalar on one line is written untouched, so a number or a null keeps its
        // spelling and its type.
        if (!lines)
            out += text;
        else if (escapes)
            append_double_quoted(out, text);
        else
            append_literal_block(out, text, indent);
        return;
    case ScalarStyle::DoubleQuoted: append_double_quoted(out, text); return;
    case ScalarStyle::SingleQuoted:
        if (escapes)
            append_double_quoted(out, text);
        else if (lines)
            append_literal_block(out, text, indent);
        else
            append_single_quoted(out, text);
        return;
    case ScalarStyle::Literal:
    case ScalarStyle::Folded:
        if (escapes)
            append_double_quoted(out, text);
        else
            append_literal_block(out, text, indent);
        return;
    case ScalarStyle::TaggedString:
        // The order matters: codes first, then line feeds, then the empty text, which would read
        // back as null without quotes. What is left goes plain if it reads back as the same
        // string, so "hello" stays bare and "true" becomes 'true'.
        if (escapes)
            append_double_quoted(out, text);
        else if (lines)
            append_literal_block(out, text, indent);
        else if (text.empty())
            out += "''";
        else if (yaml_plain_ok(text))
            out += text;
        else
            append_single_quoted(out, text);
        return;
    }
}

void render(std::string& out, const YamlNode& node, std::size_t indent)
{
    // Empty collections take the bracket form, since block layout has no entries to show them by.
    // Filled ones must not come here.
    if (node.is_sequence())
        out += "[]";
    else if (node.is_mapping())
        out += "{}";
    else
        render_scalar(out, node, indent);
}

// Single quotes would fold a line feed into a space: such keys, and keys with
// escape characters, are double-quoted.
void append_key(std::string& out, const std::string& key)
{
    // An empty key fails this test and comes out as ''.
    if (yaml_plain_ok(key))
        out += key;
    else if (key.find('\n') != std::string::npos || has_escape_character(key))
        append_double_quoted(out, key);
    else
        append_single_quoted(out, key);
}

bool is_open_collection(const YamlNode& node)
{
    return (node.is_mapping() && !node.entries.empty()) || (node.is_sequence() && !node.items.empty());
}

// Declared early because nested values call back into these two.
void emit_mapping(std::string& out, const YamlNode& node, std::size_t indent);
void emit_sequence(std::string& out, const YamlNode& node, std::size_t indent);

void emit_nested(std::string& out, const YamlNode& node, std::size_t indent)
{
    if (node.is_mapping())
        emit_mapping(out, node, indent);
    else
        emit_sequence(out, node, indent);
}

// The value after "key:" (or after "-"), with its line feed.
void emit_value(std::string& out, const YamlNode& value, std::size_t indent)
{
    // A filled collection starts on the next line, two columns deeper, also when it is a sequence
    // under a key.
    if (is_open_collection(value)) {
        out += '\n';
        emit_nested(out, value, indent + 2);
        return;
    }
    std::string rendering;
    render(rendering, value, indent);
    // An empty plain scalar renders to nothing, and "key:" is then written without a trailing
    // space.
    if (!rendering.empty()) {
        out += ' ';
        out += rendering;
    }
    out += '\n';
}

void emit_entry(std::string& out, const YamlEntry& entry, std::size_t indent)
{
    append_key(out, entry.key);
    out += ':';
    emit_value(out, entry.value, indent);
}

void emit_mapping(std::string& out, const YamlNode& node, std::size_t indent)
{
    for (const auto& entry : node.entries) {
        out.append(indent, ' ');
        emit_entry(out, entry, indent);
    }
}

void emit_sequence(std::string& out, const YamlNode& node, std::size_t indent)
{
    for (const auto& item : node.items) {
        out.append(indent, ' ');
        out += '-';
        // A mapping puts its first entry on the dash's line. The dash and its space fill two
        // columns, so the other entries are indented by two more to line up: "- a: 1" is followed
        // by "  b: 2".
        if (item.is_mapping() && !item.entries.empty()) {
            out += ' ';
            emit_entry(out, item.entries.front(), indent + 2);
            for (std::size_t i = 1; i < item.entries.size(); ++i) {
                out.append(indent + 2, ' ');
                emit_entry(out, item.entries[i], indent + 2);
            }
        } else {
            emit_value(out, item, indent);
        }
    }
}

} // namespace

bool yaml_plain_ok(std::string_view text)
{
    if (text.empty() || trim_unicode_space(text).size() != text.size())
        return false;
    // These characters can start YAML syntax. The test is stricter than the language: "-a" would
    // be a legal plain scalar but is quoted.
    if (std::string_view("-?:,[]{}#&*!|>'\"%@`").find(text.front()) != std::string_view::npos)
        return false;
    // A colon with a space, or at the end, would turn the text into a key, and a space with "#"
    // would start a comment.
    if (text.find(": ") != std::string_view::npos || text.find(" #") != std::string_view::npos || text.ends_with(':'))
        return false;
    bool control = false;
    for_each_code(text, [&](char32_t code, std::string_view) { control = control || is_control_character(code); });
    // A text the loader would type as something else needs quotes: "007" would come back as the
    // integer 7.
    if (control || !yaml_scalar_to_json(text).is_string())
        return false;
    std::string lower = ascii_lower(text);
    // This program's own typing takes these as strings, but other YAML readers may see booleans or
    // special floats.
    for (std::string_view word : {"y", "n", "yes", "no", "on", "off", ".inf", ".nan", "-.inf", "+.inf"}) {
        if (lower == word)
            return false;
    }
    // Likewise for hexadecimal and octal forms such as "0x1F", which the typing here leaves as
    // text.
    if (lower.size() >= 2 && (lower.starts_with("0x") || lower.starts_with("0o")))
        return false;
    return !reads_as_underscored_float(text);
}

std::string emit_yaml(const YamlNode& node)
{
    std::string out;
    if (node.is_mapping() && !node.entries.empty()) {
        emit_mapping(out, node, 0);
    } else if (node.is_sequence() && !node.items.empty()) {
        emit_sequence(out, node, 0);
    } else {
        // A scalar or an empty collection has no line feed of its own yet, unlike the entries and
        // items above.
        render(out, node, 0);
        out += '\n';
    }
    return out;
}

} // namespace lk::yaml
