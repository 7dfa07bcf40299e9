/*
 * Builds a Postman URL from an exported address and its separate parameter list without sending a
 * parameter twice. The address is rewritten to Postman's template syntax, split into path, query
 * pieces and fragment, and its pieces are matched as text against the enabled parameters.
 * Parameters without a match are appended to the pieces, and raw is then joined together again in
 * the same order.
 */
#include "importers/client_exports/request_url.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "importers/client_exports/key_values.h"
#include "importers/client_exports/templates.h"
#include "postman/json_texts.h"

namespace lk::importers::client_exports {

namespace {

// Escapes just the two characters that would end a pair or the query: "a&b" becomes "a%26b". The
// rest, template references included, stays as typed.
std::string escaped(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out.append("%26");
        else if (c == '#')
            out.append("%23");
        else
            out.push_back(c);
    }
    return out;
}

std::string text_of(const Json& entry, const char* key)
{
    const auto* text = string_member(entry, key);
    return text ? *text : std::string();
}

struct UrlParts {
    std::string path;
    std::vector<std::string> pieces;
    std::string fragment;
};

// The fragment is cut off first so that a "?" inside it does not start a query. "/p?a=1&&b=2#x?y"
// gives the path "/p", the pieces "a=1" and "b=2", and the fragment "x?y".
UrlParts split_url(std::string_view text)
{
    UrlParts parts;
    auto hash = text.find('#');
    auto head = text.substr(0, hash);
    if (hash != std::string_view::npos)
        parts.fragment = std::string(text.substr(hash + 1));
    auto question = head.find('?');
    parts.path = std::string(head.substr(0, question));
    if (question == std::string_view::npos)
        return parts;
    auto query = head.substr(question + 1);
    std::size_t start = 0;
    // min turns npos into the query's length, so the last piece is taken and start then passes the
    // end, which stops the loop. Empty pieces between two "&" are dropped.
    while (start <= query.size()) {
        auto end = std::min(query.find('&', start), query.size());
        if (end > start)
            parts.pieces.emplace_back(query.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

Json build_request_url(ExportKind kind, const Json& request)
{
    const bool hoppscotch = is_hoppscotch(kind);
    const auto* source_url = string_member(request, hoppscotch ? "endpoint" : "url");
    const std::string text = rewrite_template(kind, source_url ? *source_url : std::string());
    auto parts = split_url(text);
    // Counts equal pieces instead of just remembering them. If the URL has "a=1" twice and the
    // list has it three times, two are used up and the third is appended.
    std::unordered_map<std::string, std::size_t> own_pieces;
    for (const auto& piece : parts.pieces)
        ++own_pieces[piece];

    Json query = Json::array();
    for (const auto& pair : postman::query_params_from_url(text))
        query.push_back(Json {{"key", pair.key}, {"value", pair.value}});
    for (auto& entry : convert_pair_list(kind, request, hoppscotch ? "params" : "parameters")) {
        auto key = escaped(text_of(entry, "key"));
        auto value = escaped(text_of(entry, "value"));
        auto piece = value.empty() ? key : key + "=" + value;
        // A disabled parameter is listed but stays out of raw and uses up no piece of the URL.
        if (!is_enabled_entry(entry)) {
            query.push_back(std::move(entry));
        } else if (auto own = own_pieces.find(piece); own != own_pieces.end() && own->second > 0) {
            // This pair is already in query from the URL itself, so the list's entry is not added
            // again.
            --own->second;
        } else {
            // A parameter without a key is still listed, but would leave a stray piece in raw.
            if (!text_of(entry, "key").empty())
                parts.pieces.push_back(std::move(piece));
            query.push_back(std::move(entry));
        }
    }

    std::string raw = parts.path;
    for (std::size_t i = 0; i < parts.pieces.size(); ++i)
        raw.append(i == 0 ? "?" : "&").append(parts.pieces[i]);
    if (!parts.fragment.empty())
        raw.append("#").append(parts.fragment);
    Json variables = Json::array();
    for (auto& entry : convert_pair_list(kind, request, "pathParameters"))
        variables.push_back(std::move(entry));
    return Json {{"raw", std::move(raw)}, {"query", std::move(query)}, {"variable", std::move(variables)}};
}

} // namespace lk::importers::client_exports
