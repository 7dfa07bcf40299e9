/*
 * Reads Postman's URL, a text or an object of parts, into the URL text, query rows and path
 * variables of a request. An object's raw text is taken when there is one; otherwise the text is
 * put together from its parts. A second step, run after the first, scans the path of the finished
 * URL for ":name" segments and adds rows for names not listed yet. Nothing is encoded or decoded
 * on the way.
 */
#include "postman/item_parts.h"

#include <optional>
#include <string>
#include <vector>

#include "postman/json_texts.h"

namespace lk::postman {

using documents::KeyValue;
using documents::RequestData;

namespace {

// A text path gets a leading slash if it has none, and an empty one adds nothing. A list gets a
// slash before every segment, and an object segment gives its "value": ["users", {"value": ":id"}]
// becomes "/users/:id".
void append_path(std::string& url, const Json* path)
{
    if (path && path->is_string()) {
        const auto& text = path->get_ref<const std::string&>();
        if (!text.empty() && !text.starts_with('/'))
            url += '/';
        url += text;
    } else if (path && path->is_array()) {
        for (const auto& segment : *path) {
            url += '/';
            url += json_text(segment.is_object() ? member(&segment, "value") : &segment);
        }
    }
}

// Disabled rows are left out, and a row with an empty value is written without "=". The rows a=1,
// a disabled b=2 and c with no value give "?a=1&c"; with no enabled row there is no "?" either.
void append_query(std::string& url, const std::optional<std::vector<KeyValue>>& query)
{
    if (!query)
        return;
    std::string joined;
    for (const auto& row : *query) {
        if (!row.enabled)
            continue;
        if (!joined.empty())
            joined += '&';
        joined += row.key;
        if (!row.value.empty())
            joined += "=" + row.value;
    }
    if (!joined.empty())
        url += "?" + joined;
}

// Joins the parts in URL order, each with its separator only when the part is there. A host list
// ["a", "b", "c"] becomes "a.b.c", and without a protocol the text starts at the host.
std::string rebuilt_url(const Json& url, const std::optional<std::vector<KeyValue>>& query)
{
    std::string text;
    if (auto protocol = json_text_trimmed(member(&url, "protocol")))
        text += *protocol + "://";
    const Json* host = member(&url, "host");
    if (host && host->is_array()) {
        bool first = true;
        for (const auto& part : *host) {
            if (!first)
                text += '.';
            first = false;
            text += json_text(part);
        }
    } else {
        text += json_text(host);
    }
    if (auto port = json_text_trimmed(member(&url, "port")))
        text += ":" + *port;
    append_path(text, member(&url, "path"));
    append_query(text, query);
    if (auto hash = json_text_trimmed(member(&url, "hash")))
        text += "#" + *hash;
    return text;
}

std::vector<KeyValue> url_variables(const Json* variables)
{
    std::vector<KeyValue> rows;
    if (!variables || !variables->is_array())
        return rows;
    for (const auto& variable : *variables) {
        if (!variable.is_object())
            continue;
        auto key = json_text_trimmed(member(&variable, "key"));
        // "id" names the variable when "key" is absent or blank. With neither, the row stays, with
        // an empty key.
        if (!key)
            key = json_text_trimmed(member(&variable, "id"));
        rows.push_back(KeyValue {
            .key = key.value_or(""),
            .value = json_text(member(&variable, "value")),
            .description = description_from_postman(member(&variable, "description")),
        });
    }
    return rows;
}

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The ":name" path variables of one segment, as the page reads them: a name at the
// segment's start or after a character no name holds.
std::vector<std::string> path_variables_in(std::string_view segment)
{
    std::vector<std::string> names;
    for (std::size_t at = segment.find(':'); at != std::string_view::npos; at = segment.find(':', at + 1)) {
        // A colon right after a name character starts no variable: "12:30" gives none, while
        // ":id.:format" gives "id" and "format" because a dot ends the first name.
        if (at > 0 && is_name_char(segment[at - 1]))
            continue;
        std::size_t end = at + 1;
        while (end < segment.size() && is_name_char(segment[end]))
            ++end;
        // A colon with no name after it is passed over, so "::id" gives just "id", found at the
        // second colon.
        if (end > at + 1)
            names.emplace_back(segment.substr(at + 1, end - at - 1));
    }
    return names;
}

} // namespace

void read_request_url(RequestData& request, const Json* url)
{
    if (url && url->is_string()) {
        request.url = url->get<std::string>();
        request.params = query_params_from_url(request.url);
        // A text URL lists no path variables of its own; they come from
        // `add_path_variables_from_url`, which the caller runs later.
        return;
    }
    if (!url || !url->is_object())
        return;
    // None means that there is no query list. An empty list still counts as one, and the params
    // are then empty whatever the URL text holds.
    std::optional<std::vector<KeyValue>> query;
    if (const Json* list = member(url, "query"); list && list->is_array())
        query = key_values_from_postman(list);
    auto raw = text_member(url, "raw");
    request.url = raw ? *raw : rebuilt_url(*url, query);
    // The list is preferred to the URL's own query because it also carries disabled rows and
    // descriptions, which the text cannot show.
    request.params = query ? *query : query_params_from_url(request.url);
    request.path_variables = url_variables(member(url, "variable"));
}

void add_path_variables_from_url(RequestData& request)
{
    // A view into `request.url`: it stays valid because the loop changes the path variables and
    // not the URL.
    std::string_view url = request.url;
    // Cuts off the query and fragment, so that a colon in a query value is not taken for a
    // variable.
    url = url.substr(0, url.find_first_of("?#"));
    auto scheme = url.find("://");
    auto slash = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (slash == std::string_view::npos)
        return;
    std::string_view path = url.substr(slash);
    while (!path.empty()) {
        // `path` starts with a slash at the top of every turn, and that slash is removed here. The
        // view thus shrinks each time, also on empty segments as in "//", and the loop ends.
        path.remove_prefix(1);
        std::string_view segment = path.substr(0, path.find('/'));
        path.remove_prefix(segment.size());
        for (std::string name : path_variables_in(segment)) {
            // Checked against the growing list, so "/:id/:id" adds a single row.
            bool known = false;
            for (const auto& row : request.path_variables)
                known = known || row.key == name;
            if (!known)
                request.path_variables.push_back(KeyValue {.key = name});
        }
    }
}

} // namespace lk::postman
