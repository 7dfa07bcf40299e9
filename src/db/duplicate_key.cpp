/*
 * Reduces a request's method, url and params rows to a text that is equal for requests calling the
 * same endpoint. `split_request_url` collects the enabled param names, `split_endpoint` cuts the
 * address into normalized parts, and `format_duplicate_key` joins them. `duplicate_key`
 * lower-cases the segments before that last step. Text from `format_duplicate_key` alone keeps
 * their case, so it suits display and not comparison.
 */
#include "db/duplicate_key.h"

#include <algorithm>

#include "db/key_text.h"
#include "documents/request_data.h"

namespace lk::db {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_or_dash(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-'; }

// Keeps empty pieces: "/a//b" gives "", "a", "", "b", and an empty text gives one empty piece, so
// callers skip those themselves. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

std::string join(const std::vector<std::string>& pieces, char separator)
{
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out.push_back(separator);
        out += pieces[i];
    }
    return out;
}

// Matches `:id`, `{id}` and `{{id}}`, but not `{id}.json`, where the brace closes before the end.
bool is_placeholder(std::string_view lowered)
{
    return lowered.starts_with(':') || (lowered.starts_with('{') && lowered.ends_with('}'));
}

} // namespace

bool looks_like_id(std::string_view segment)
{
    if (segment.empty())
        return false;
    if (std::all_of(segment.begin(), segment.end(), is_digit))
        return true;
    // Short or digit-free hexadecimal text may be an ordinary word. "a1b2c3d4" passes, "a1b2" is
    // too short, and "deadbeef" has no digit. Text of digits alone has already passed at any
    // length.
    if (segment.size() < 8)
        return false;
    return std::all_of(segment.begin(), segment.end(), is_hex_or_dash) &&
        std::any_of(segment.begin(), segment.end(), is_digit);
}

OriginAndPath normalize_url_for_duplicates(std::string_view address)
{
    auto scheme_end = address.find("://");
    if (scheme_end != std::string_view::npos && address.substr(0, scheme_end).find('/') == std::string_view::npos) {
        auto after = address.substr(scheme_end + 3);
        auto slash = after.find('/');
        auto authority = after.substr(0, slash);
        auto at = authority.rfind('@');
        auto host = at == std::string_view::npos ? authority : authority.substr(at + 1);
        return {
            lower_case_text(host), slash == std::string_view::npos ? std::string() : std::string(after.substr(slash))};
    }
    // A leading variable serves as the origin and keeps its case, so `{{Base}}` and `{{base}}`
    // stay different. Without a closing "}}" the address falls through to the cases below.
    if (address.starts_with("{{")) {
        auto close = address.find("}}");
        if (close != std::string_view::npos)
            return {std::string(address.substr(0, close + 2)), std::string(address.substr(close + 2))};
    }
    if (address.starts_with('/'))
        return {std::string(), std::string(address)};
    auto slash = address.find('/');
    return {lower_case_text(address.substr(0, slash)),
        slash == std::string_view::npos ? std::string() : std::string(address.substr(slash))};
}

EndpointParts split_endpoint(std::string_view method, std::string_view url, const std::vector<std::string>& param_names)
{
    EndpointParts parts;
    parts.method = upper_case_text(trim_unicode_space(method));
    if (parts.method.empty())
        parts.method = "GET";

    auto address = trim_unicode_space(url);
    // The fragment goes before the query is looked for, because a "?" after "#" is part of the
    // fragment: `/a#b?c` has no query.
    address = address.substr(0, address.find('#'));
    std::string_view query;
    if (auto question = address.find('?'); question != std::string_view::npos) {
        query = address.substr(question + 1);
        address = address.substr(0, question);
    }

    auto [origin, path] = normalize_url_for_duplicates(address);
    parts.origin = std::move(origin);
    // Skipping empty pieces makes `/a//b/` equal to `/a/b`. With ids and placeholders both turned
    // into "{}", `/users/42` and `/users/:id` match too.
    for (auto piece : split(path, '/')) {
        if (piece.empty())
            continue;
        if (is_placeholder(lower_case_text(piece)) || looks_like_id(piece))
            parts.segments.emplace_back("{}");
        else
            parts.segments.emplace_back(piece);
    }

    if (!query.empty()) {
        for (auto piece : split(query, '&')) {
            // Only the name counts, so `a=1` and `a=2` give the same key.
            auto name = piece.substr(0, piece.find('='));
            if (!name.empty())
                parts.names.emplace_back(name);
        }
    }
    for (const auto& name : param_names)
        if (!name.empty())
            parts.names.push_back(name);
    // Sorting makes the order of parameters irrelevant, and `unique` needs it because it removes
    // only neighbouring repeats. A name found in both the url and a params row is thus kept once.
    std::sort(parts.names.begin(), parts.names.end());
    parts.names.erase(std::unique(parts.names.begin(), parts.names.end()), parts.names.end());
    return parts;
}

EndpointParts split_request_url(const documents::RequestData& data)
{
    std::vector<std::string> names;
    for (const auto& row : data.params)
        if (row.enabled && !row.key.empty())
            names.push_back(row.key);
    return split_endpoint(data.method, data.url, names);
}

std::string duplicate_key(const documents::RequestData& data) { return duplicate_key(split_request_url(data)); }

std::string format_duplicate_key(std::string_view method, std::string_view origin,
    const std::vector<std::string>& segments, const std::vector<std::string>& names)
{
    std::string key;
    // The "/" is written even without segments, so a bare host gives "GET host/". A fuller key
    // reads "GET host/users/{}?a&b".
    key.append(method).append(" ").append(origin).append("/").append(join(segments, '/'));
    if (!names.empty())
        key.append("?").append(join(names, '&'));
    return key;
}

std::string format_duplicate_key(const EndpointParts& parts)
{
    return format_duplicate_key(parts.method, parts.origin, parts.segments, parts.names);
}

std::string duplicate_key(const EndpointParts& parts)
{
    // Works on a copy, so `parts` keeps the original spelling. Query names are not lowered and
    // stay case-sensitive.
    std::vector<std::string> lowered;
    lowered.reserve(parts.segments.size());
    for (const auto& segment : parts.segments)
        lowered.push_back(lower_case_text(segment));
    return format_duplicate_key(parts.method, parts.origin, lowered, parts.names);
}

} // namespace lk::db
