/*
 * Reads JSON values of uncertain type into the texts and key-value rows that the request
 * conversions store. The lookups accept a null object and answer with null or none, so callers can
 * chain them through nested members without checks between. Lists of rows share one reader, while
 * header texts and URL queries are split by hand into the same row type. The pretty printer works
 * by recursion and gives up as a whole on text that is not UTF-8.
 */
#include "postman/json_texts.h"

#include "support/utf8.h"

namespace lk::postman {

using documents::KeyValue;

// The pointer leads into the object itself, so it is good only as long as that object lives and is
// not changed.
const Json* member(const Json* object, std::string_view key)
{
    if (!object || !object->is_object())
        return nullptr;
    auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

// Strict where `json_text` is lenient: the number 5 under the key gives none here, but "5" there.
std::optional<std::string> text_member(const Json* object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::string json_text(const Json* value)
{
    if (!value || value->is_null())
        return "";
    if (value->is_string())
        return value->get<std::string>();
    return write_json(*value);
}

std::string json_text(const Json& value) { return json_text(&value); }

std::optional<std::string> json_text_trimmed(const Json* value)
{
    std::string text = json_text(value);
    std::string_view trimmed = trim_unicode_space(text);
    if (trimmed.empty())
        return std::nullopt;
    // `trimmed` points into the local text, so the result has to be a copy.
    return std::string(trimmed);
}

namespace {

// `level` is the depth of the value itself. The caller has already written what stands before it
// on its line, so this indents just the inner lines and the closing bracket. In {"a": [1]} the key
// gets two spaces, the 1 four and the "]" two. False leaves a half-written `out`.
bool append_pretty(std::string& out, const Json& value, std::size_t level)
{
    auto indent = [&](std::size_t depth) { out.append(depth * 2, ' '); };
    // An empty list or object skips both branches and goes to `append_json` below, so no line
    // break is put between its brackets.
    if (value.is_array() && !value.empty()) {
        out += "[\n";
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ",\n";
            first = false;
            indent(level + 1);
            if (!append_pretty(out, item, level + 1))
                return false;
        }
        out += '\n';
        indent(level);
        out += ']';
        return true;
    }
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ",\n";
            first = false;
            indent(level + 1);
            // Checked before the key is written, as texts are further down; the false travels up
            // through every level and ends the printing.
            if (!is_valid_utf8(key))
                return false;
            append_json_string(out, key);
            out += ": ";
            if (!append_pretty(out, item, level + 1))
                return false;
        }
        out += '\n';
        indent(level);
        out += '}';
        return true;
    }
    if (value.is_string() && !is_valid_utf8(value.get_ref<const std::string&>()))
        return false;
    append_json(out, value);
    return true;
}

} // namespace

std::optional<std::string> pretty_json(const Json& value)
{
    std::string out;
    // The partial text is dropped with the local string, so callers get the complete text or none.
    if (!append_pretty(out, value, 0))
        return std::nullopt;
    return out;
}

std::string description_from_postman(const Json* value)
{
    if (value && value->is_string())
        return value->get<std::string>();
    return text_member(value, "content").value_or("");
}

std::vector<KeyValue> key_values_from_postman(const Json* value)
{
    std::vector<KeyValue> rows;
    if (!value || !value->is_array())
        return rows;
    // Elements that are no objects are skipped. An object without a key or value still gives a
    // row, with empty texts, and the order of the list is kept.
    for (const auto& element : *value) {
        if (!element.is_object())
            continue;
        const Json* disabled = member(&element, "disabled");
        rows.push_back(KeyValue {
            .key = json_text(member(&element, "key")),
            .value = json_text(member(&element, "value")),
            .enabled = !(disabled && disabled->is_boolean() && disabled->get<bool>()),
            .description = description_from_postman(member(&element, "description")),
        });
    }
    return rows;
}

namespace {

// Expects a trimmed, non-empty line. "// X-Trace: a:b" gives a disabled row with the key "X-Trace"
// and the value "a:b", since only the first colon splits.
KeyValue header_line(std::string_view line)
{
    bool enabled = true;
    if (line.size() >= 2 && line.starts_with("//")) {
        enabled = false;
        line = trim_unicode_space(line.substr(2));
    }
    auto colon = line.find(':');
    // A line without a colon is kept whole as the key, so its text is not lost.
    if (colon == std::string_view::npos)
        return KeyValue {.key = std::string(line), .enabled = enabled};
    return KeyValue {
        .key = std::string(trim_unicode_space(line.substr(0, colon))),
        .value = std::string(trim_unicode_space(line.substr(colon + 1))),
        .enabled = enabled,
    };
}

} // namespace

std::vector<KeyValue> headers_from_postman(const Json* value)
{
    // Also takes absent values and other kinds, for which the list reader returns no rows.
    if (!value || !value->is_string())
        return key_values_from_postman(value);
    std::vector<KeyValue> rows;
    std::string_view text = value->get_ref<const std::string&>();
    while (true) {
        auto end = text.find('\n');
        std::string_view line = trim_unicode_space(text.substr(0, end));
        if (!line.empty())
            rows.push_back(header_line(line));
        // Has to come before the step forward: `npos` + 1 wraps to 0, nothing would be removed,
        // and the last line would be read again without end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return rows;
}

std::vector<KeyValue> query_params_from_url(std::string_view url)
{
    std::vector<KeyValue> rows;
    auto question = url.find('?');
    if (question == std::string_view::npos)
        return rows;
    std::string_view query = url.substr(question + 1);
    query = query.substr(0, query.find('#'));
    // "a=1&&b&c=x=y" gives three rows: a with "1", b with an empty value and c with "x=y". The
    // empty piece between the two "&" is skipped, and a later "=" belongs to the value.
    while (!query.empty()) {
        auto end = query.find('&');
        std::string_view piece = query.substr(0, end);
        if (!piece.empty()) {
            auto equals = piece.find('=');
            rows.push_back(KeyValue {
                .key = std::string(piece.substr(0, equals)),
                .value = equals == std::string_view::npos ? "" : std::string(piece.substr(equals + 1)),
            });
        }
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return rows;
}

} // namespace lk::postman
