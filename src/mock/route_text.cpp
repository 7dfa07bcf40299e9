/*
 * Breaks saved URLs, paths and request bodies into parts that can be compared. A URL passes
 * through split_route_url, which isolates the path and decodes the query. The path then goes to
 * route_segments, which splits, decodes and classifies it piece by piece. Bodies take a separate
 * way through build_body_view, which tries JSON first and a form second. The functions share no
 * state and return values that own their text.
 */
#include "mock/route_text.h"

#include "db/duplicate_key.h"
#include "support/query_pairs.h"
#include "support/utf8.h"

namespace lk::mock {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

template <typename Decode>
Pairs split_pairs(std::string_view text, Decode decode)
{
    Pairs pairs;
    for (const auto& [name, value] : split_query_pairs(text))
        pairs.emplace_back(decode(name), decode(value));
    return pairs;
}

// The piece must not be empty, because front() and back() are read; decoded_segments drops empty
// pieces. "{{" counts anywhere, so "v{{n}}" is a placeholder, while single braces must enclose the
// whole piece: "{id}" is one, "{id}.json" is not.
SegmentKind classify(const std::string& piece)
{
    bool placeholder = piece.find("{{") != std::string::npos || piece.front() == ':' ||
        (piece.front() == '{' && piece.back() == '}');
    if (placeholder)
        return SegmentKind::Placeholder;
    return db::looks_like_id(piece) ? SegmentKind::IdLike : SegmentKind::Literal;
}

// Quotes bare "{{name}}" placeholders outside JSON strings.
std::string quote_placeholders(std::string_view text)
{
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            out += c;
            // An escaped character is copied along with its backslash, so \" does not end the
            // string.
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            out += c;
            continue;
        }
        if (text.substr(i, 2) == "{{") {
            // A "{{" that is never closed is copied unchanged. Otherwise {"id": {{id}}} becomes
            // {"id": "{{id}}"}.
            auto close = text.find("}}", i + 2);
            if (close != std::string_view::npos) {
                out += '"';
                out.append(text.substr(i, close + 2 - i));
                out += '"';
                // Stops on the second closing brace; the loop's own ++i then steps past it.
                i = close + 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::optional<Json> container_json(std::string_view text)
{
    auto parsed = parse_json(text);
    // Quoting is tried only after the plain text fails, so a body that is already valid JSON is
    // not altered.
    if (parsed.is_error())
        parsed = parse_json(quote_placeholders(text));
    if (parsed.ok() && (parsed.value().is_object() || parsed.value().is_array()))
        return parsed.release_value();
    return std::nullopt;
}

std::string form_decode(std::string_view text) { return percent_decode(text, true); }

} // namespace

Pairs decode_query(std::string_view query)
{
    return split_pairs(query, [](std::string_view piece) { return percent_decode(piece); });
}

std::vector<std::string> decoded_segments(std::string_view path)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    // A path ending in "/" makes one last pass with start equal to the size, which adds nothing.
    // "/a//b" gives "a" and "b".
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        // Splitting comes before decoding, so "a%2Fb" stays one segment, "a/b".
        if (end > start)
            segments.push_back(percent_decode(path.substr(start, end - start)));
        start = end + 1;
    }
    return segments;
}

std::vector<PathSegment> route_segments(std::string_view path)
{
    std::vector<PathSegment> segments;
    for (auto& piece : decoded_segments(path)) {
        auto kind = classify(piece);
        segments.push_back({kind, kind == SegmentKind::Placeholder ? std::string() : std::move(piece)});
    }
    return segments;
}

RouteUrl split_route_url(std::string_view url)
{
    auto text = trim(url);
    // The fragment goes first, so a "?" behind "#" starts no query. Without a match, find gives
    // npos and substr keeps the whole text.
    text = text.substr(0, text.find('#'));
    auto question = text.find('?');
    auto address = text.substr(0, question);
    auto query = question == std::string_view::npos ? std::string_view() : text.substr(question + 1);

    std::string_view path;
    auto scheme_end = address.find("://");
    if (scheme_end != std::string_view::npos && address.substr(0, scheme_end).find('/') == std::string_view::npos) {
        auto slash = address.find('/', scheme_end + 3);
        path = slash == std::string_view::npos ? std::string_view() : address.substr(slash);
    } else if (address.starts_with("{{") && address.find("}}") != std::string_view::npos) {
        path = address.substr(address.find("}}") + 2);
    } else if (address.starts_with("/")) {
        path = address;
    } else {
        // Without a scheme, the text up to the first "/" counts as the host: "host:8080/a" gives
        // "/a", and "host" alone an empty path.
        auto slash = address.find('/');
        path = slash == std::string_view::npos ? std::string_view() : address.substr(slash);
    }
    return {std::string(path), decode_query(query)};
}

BodyView build_body_view(std::string_view text)
{
    BodyView view {std::string(text), std::nullopt, container_json(text)};
    if (view.json)
        return view;
    auto leading = text.find_first_not_of(" \t\r\n\f\v");
    bool opens_markup = leading != std::string_view::npos &&
        (text[leading] == '<' || text[leading] == '[' || text[leading] == '{');
    // Text that opens like markup or broken JSON is no form, even with "=" in an attribute or
    // value. Trimming keeps a final line break out of the last value.
    if (text.find('=') != std::string_view::npos && !opens_markup)
        view.form = split_pairs(trim(text), form_decode);
    return view;
}

} // namespace lk::mock
