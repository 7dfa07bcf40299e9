/*
 * Converts a recorded HAR log into a Postman v2.1 collection. har_to_postman feeds the entries one
 * by one to a Conversion, which drops or counts what is not worth importing, builds an item with
 * request and example response from the rest, and groups the items by host in order of first
 * appearance. The counters live in the HarConversion that is returned, and the Conversion writes
 * to it by reference. Once the entries are in, items() moves the groups out, so it has to be
 * called last and only once.
 */
#include "importers/har/har_to_postman.h"

#include <unordered_set>

#include "importers/har/content_language.h"
#include "importers/har/urlencoded.h"
#include "support/ascii_text.h"
#include "support/base64.h"
#include "support/utf8.h"

namespace lk::importers::har {

namespace {

constexpr std::string_view collection_schema = "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";

// Accepts null and passes it on, so lookups can be nested: a missing "response" makes the
// "content" and "mimeType" below it absent too.
const Json* member(const Json* object, std::string_view key)
{
    if (!object || !object->is_object())
        return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

std::string text_of(const Json* value)
{
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

const Json* array_of(const Json* value) { return value && value->is_array() ? value : nullptr; }

// The host of an http(s) URL: the authority without user information; empty when not http.
std::string http_host(const std::string& url)
{
    std::size_t scheme_end = 0;
    if (url.starts_with("https://"))
        scheme_end = 8;
    else if (url.starts_with("http://"))
        scheme_end = 7;
    else
        return {};
    auto authority_end = url.find_first_of("/?#", scheme_end);
    auto authority = url.substr(
        scheme_end, authority_end == std::string::npos ? std::string::npos : authority_end - scheme_end);
    // Cuts up to the last "@" and keeps the port: "u:p@host:8443" gives "host:8443". Hosts with
    // different ports therefore form different groups.
    auto at = authority.rfind('@');
    return at == std::string::npos ? authority : authority.substr(at + 1);
}

bool has_header(const HeaderPairs& pairs, std::string_view name)
{
    for (const auto& [key, value] : pairs)
        if (iequals_ascii(key, name))
            return true;
    return false;
}

// A textual "_resourceType" settles the question alone. Only without it does the response's MIME
// type count, so an entry marked "fetch" that returned an image is kept.
bool is_page_file(const Json& entry)
{
    if (const Json* kind = member(&entry, "_resourceType"); kind && kind->is_string()) {
        static const std::unordered_set<std::string> page_kinds {
            "font", "image", "media", "script", "manifest", "texttrack", "stylesheet"};
        return page_kinds.contains(kind->get<std::string>());
    }
    auto mime = ascii_lower(text_of(member(member(member(&entry, "response"), "content"), "mimeType")));
    if (mime.empty())
        return false;
    for (std::string_view prefix : {"image/", "font/", "video/", "audio/", "text/css", "application/javascript",
             "text/javascript", "application/x-javascript"})
        if (mime.starts_with(prefix))
            return true;
    return false;
}

Json row(std::string key, std::string value) { return Json {{"key", std::move(key)}, {"value", std::move(value)}}; }

// Form-data rows need a "type", urlencoded rows don't. A param with a "fileName" becomes a file
// row with an empty "src"; its name and any recorded value are not carried over.
Json param_rows(const Json& params, bool form_data)
{
    Json rows = Json::array();
    for (const auto& param : params) {
        auto key = text_of(member(&param, "name"));
        if (form_data && member(&param, "fileName") && member(&param, "fileName")->is_string())
            rows.push_back(Json {{"key", std::move(key)}, {"type", "file"}, {"src", ""}});
        else if (form_data)
            rows.push_back(
                Json {{"key", std::move(key)}, {"type", "text"}, {"value", text_of(member(&param, "value"))}});
        else
            rows.push_back(row(std::move(key), text_of(member(&param, "value"))));
    }
    return rows;
}

// The body of a recorded request, or null when none is made.
Json request_body(const Json& post_data, const std::string& text)
{
    const auto raw_mime = text_of(member(&post_data, "mimeType"));
    const auto mime = ascii_lower(raw_mime);
    const Json* params = array_of(member(&post_data, "params"));
    const bool has_params = params && !params->empty();
    // Prefix tests let parameters such as "; charset=utf-8" follow the type. Recorded params are
    // preferred, and the body text is split into rows only when there are none.
    if (mime.starts_with("application/x-www-form-urlencoded"))
        return Json {
            {"mode", "urlencoded"}, {"urlencoded", has_params ? param_rows(*params, false) : urlencoded_rows(text)}};
    // Multipart without params falls through and is kept as raw text, if there is any.
    if (mime.starts_with("multipart/form-data") && has_params)
        return Json {{"mode", "formdata"}, {"formdata", param_rows(*params, true)}};
    if (text.empty())
        return nullptr;
    return Json {
        {"mode", "raw"}, {"raw", text}, {"options", {{"raw", {{"language", language_of_content_type(raw_mime)}}}}}};
}

// The path of the URL without query and fragment, for the item's name.
std::string url_path(const std::string& url)
{
    auto scheme = url.find("://");
    std::string_view rest = scheme == std::string::npos ? std::string_view(url)
                                                        : std::string_view(url).substr(scheme + 3);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return "/";
    auto path = rest.substr(slash);
    return std::string(path.substr(0, path.find_first_of("?#")));
}

// Used only for base64 bodies, to tell text from binary; an unknown type counts as binary.
bool is_text_mime(const std::string& mime)
{
    if (mime.empty())
        return false;
    if (mime.starts_with("text/"))
        return true;
    for (std::string_view part : {"json", "xml", "javascript", "html", "x-www-form-urlencoded"})
        if (mime.find(part) != std::string::npos)
            return true;
    return false;
}

// Text that is not marked base64 is returned as recorded. Decoded bytes must have a text type and
// be valid UTF-8, because they end up in a JSON string; otherwise the example gets an empty body.
std::string response_body(const Json* content)
{
    auto text = text_of(member(content, "text"));
    if (text_of(member(content, "encoding")) != "base64")
        return text;
    auto mime = text_of(member(content, "mimeType"));
    auto decoded = base64_decode(text);
    if (!decoded || !is_text_mime(mime) || !is_valid_utf8(*decoded))
        return {};
    return std::move(*decoded);
}

struct HostGroup {
    std::string host;
    Json items = Json::array();
};

class Conversion {
public:
    explicit Conversion(HarConversion& counts) : m_out(counts) { }

    // The order of the checks decides which counter an entry raises, and each entry raises at most
    // one of the skip counters: an OPTIONS preflight for an image is a preflight, not a page file.
    // An entry without a "request" is dropped uncounted.
    void add_entry(const Json& entry)
    {
        const Json* request = member(&entry, "request");
        if (!request)
            return;
        const Json* url_value = member(request, "url");
        const std::string url = text_of(url_value);
        const std::string host = request->is_object() && url_value && url_value->is_string() ? http_host(url) : "";
        if (host.empty()) {
            ++m_out.not_http;
            return;
        }
        const Json* method_value = member(request, "method");
        // A missing or non-text method counts as GET. Upper case makes "get" and "GET" the same
        // request in the repeat check and in the tests below.
        const std::string method = ascii_upper(
            trim_unicode_space(method_value && method_value->is_string() ? method_value->get_ref<const std::string&>()
                                                                         : std::string("GET")));
        auto headers = har_header_pairs(member(request, "headers"));
        // Only OPTIONS requests with this header are preflights; a plain OPTIONS call is imported.
        if (method == "OPTIONS" && has_header(headers, "access-control-request-method")) {
            ++m_out.preflights;
            return;
        }
        if (is_page_file(entry)) {
            ++m_out.page_files;
            return;
        }
        const Json* post_data = member(request, "postData");
        const std::string body_text = text_of(member(post_data, "text"));
        // Method, URL and body text identify a request; headers and response don't. Of two equal
        // GETs that returned 200 and 500, only the first is kept, with its 200 example.
        if (!m_seen.insert(method + " " + url + "\n" + body_text).second) {
            ++m_out.repeats;
            return;
        }
        group_for(host).push_back(request_item(entry, method, url, headers, post_data, body_text));
    }

    // One host gives a flat list of items, several give a folder for each host, and none gives an
    // empty array.
    Json items()
    {
        if (m_groups.size() == 1)
            return std::move(m_groups.front().items);
        Json folders = Json::array();
        for (auto& group : m_groups)
            folders.push_back(Json {{"name", group.host}, {"item", std::move(group.items)}});
        return folders;
    }

private:
    // The reference points into m_groups and is valid only until another group is added, so use it
    // at once and don't store it.
    Json& group_for(const std::string& host)
    {
        for (auto& group : m_groups)
            if (group.host == host)
                return group.items;
        m_groups.push_back(HostGroup {host});
        return m_groups.back().items;
    }

    Json request_item(const Json& entry, const std::string& method, const std::string& url, const HeaderPairs& headers,
        const Json* post_data, const std::string& body_text)
    {
        Json header = Json::array();
        bool credentials = false;
        for (const auto& [name, value] : headers) {
            auto lower = ascii_lower(name);
            // Leaves out HTTP/2 pseudo-headers such as ":path", and the host and length, which
            // follow from the URL and the body when the request is sent.
            if (lower.starts_with(":") || lower == "host" || lower == "content-length")
                continue;
            // Cookie and authorization headers are still copied into the item. The flag makes a
            // request that has both count once.
            credentials = credentials || lower == "cookie" || lower == "authorization";
            header.push_back(row(name, value));
        }
        Json request {{"method", method}, {"header", std::move(header)}};
        if (post_data)
            if (Json body = request_body(*post_data, body_text); !body.is_null())
                request["body"] = std::move(body);
        request["url"] = Json {{"raw", url}};
        if (credentials)
            ++m_out.credential_requests;
        Json item {{"name", method + " " + url_path(url)}};
        // The example stores a copy of the finished request as "originalRequest", so it must be
        // built before the request is moved into the item below.
        Json example = response_example(member(&entry, "response"), request);
        item["request"] = std::move(request);
        if (!example.is_null())
            item["response"] = Json::array({std::move(example)});
        // Postman leaves out the body of GET and HEAD requests unless this setting is on.
        if (post_data && (method == "GET" || method == "HEAD"))
            item["protocolProfileBehavior"] = Json {{"disableBodyPruning", true}};
        return item;
    }

    // Gives null, and so no example, unless the status is an integer above zero; the item itself
    // is still imported.
    Json response_example(const Json* response, const Json& request)
    {
        const Json* status = member(response, "status");
        if (!response || !response->is_object() || !status || !status->is_number_integer())
            return nullptr;
        // Reads the number by its stored signedness, so that a negative status is seen as negative
        // and not as a huge unsigned value.
        if (status->is_number_unsigned() ? status->get<std::uint64_t>() == 0 : status->get<std::int64_t>() <= 0)
            return nullptr;
        const auto code = static_cast<std::uint16_t>(status->get<std::uint64_t>());
        const std::string reason(trim_unicode_space(text_of(member(response, "statusText"))));
        const Json* content = member(response, "content");
        // From here on content is an object or null, and the helpers below accept both.
        if (content && !content->is_object())
            content = nullptr;
        std::string body = response_body(content);
        // Measured in bytes after decoding: 1,048,576 still fits, one more empties the body and
        // counts it. The example keeps its status and headers.
        if (body.size() > max_example_body) {
            body.clear();
            ++m_out.large_bodies;
        }
        // The name is "404 Not Found" with a reason and just "404" without one.
        return Json {{"name", reason.empty() ? std::to_string(code) : std::to_string(code) + " " + reason},
            {"originalRequest", request}, {"status", reason}, {"code", code},
            {"header", example_headers(har_header_pairs(member(response, "headers")))}, {"body", std::move(body)},
            {"_postman_previewlanguage", language_of_content_type(text_of(member(content, "mimeType")))}};
    }

    HarConversion& m_out;
    std::vector<HostGroup> m_groups;
    std::unordered_set<std::string> m_seen;
};

} // namespace

// Keeps order and repeated names, as with several set-cookie headers. Entries without a name are
// dropped; a missing or non-text value becomes empty text.
HeaderPairs har_header_pairs(const Json* headers)
{
    HeaderPairs pairs;
    if (!headers || !headers->is_array())
        return pairs;
    for (const auto& header : *headers) {
        auto name = text_of(member(&header, "name"));
        if (!name.empty())
            pairs.emplace_back(std::move(name), text_of(member(&header, "value")));
    }
    return pairs;
}

// Unlike the request headers, host and content-length stay, since an example shows what was
// received.
Json example_headers(const HeaderPairs& pairs)
{
    Json rows = Json::array();
    for (const auto& [name, value] : pairs)
        if (!name.starts_with(":"))
            rows.push_back(row(name, value));
    return rows;
}

HarConversion har_to_postman(const Json& log, const std::string& name)
{
    HarConversion out;
    Conversion conversion(out);
    const Json* entries = array_of(member(member(&log, "log"), "entries"));
    // A log without an "entries" array still gives a valid collection, with no items and all
    // counters at zero.
    if (entries)
        for (const auto& entry : *entries)
            conversion.add_entry(entry);
    out.collection = Json {{"info", {{"name", name}, {"schema", collection_schema}}}, {"item", conversion.items()}};
    return out;
}

} // namespace lk::importers::har
