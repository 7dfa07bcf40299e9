/*
 * Turns one parsed block into a Postman item, running URL, header values, credentials and body
 * through the template conversion. An Authorization header with readable Basic credentials becomes
 * the request's "auth", and other headers stay as they are listed. The body is built last from the
 * same block, whose headers must still be intact because they decide the body's mode and language.
 */
#include "importers/http_file/http_request_item.h"

#include "importers/http_file/http_body.h"
#include "importers/http_file/http_template.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers::http_file {

namespace {

struct BasicCredentials {
    std::string user;
    std::string password;
};

// The first white-space character of the text: its offset and byte length.
std::optional<std::pair<std::size_t, std::size_t>> first_white_space(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        auto length = utf8_sequence(text, i, &code);
        if (length == 0) {
            ++i;
            continue;
        }
        if (is_unicode_white_space(code))
            return std::pair {i, length};
        i += length;
    }
    return std::nullopt;
}

// Accepts "Basic user pass" and "Basic user:pass". White space is tried first, so a password in
// that form may contain ":"; otherwise the first ":" splits, and "a:b:c" gives user "a" and
// password "b:c". A single token with neither gives nothing, and the caller then keeps the header.
std::optional<BasicCredentials> basic_credentials(std::string_view value)
{
    value = trim_unicode_space(value);
    if (value.size() < 7 || !starts_with_ascii_ci(value, "basic "))
        return std::nullopt;
    auto rest = trim_unicode_space(value.substr(6));
    if (auto space = first_white_space(rest))
        return BasicCredentials {std::string(rest.substr(0, space->first)),
            std::string(trim_unicode_space(rest.substr(space->first + space->second)))};
    if (auto colon = rest.find(':'); colon != std::string_view::npos)
        return BasicCredentials {std::string(rest.substr(0, colon)), std::string(rest.substr(colon + 1))};
    return std::nullopt;
}

// Trims the front only, since the space after "digest" is part of the match.
bool is_digest(std::string_view value)
{
    auto start = trim_unicode_space(value).data() - value.data();
    return starts_with_ascii_ci(value.substr(static_cast<std::size_t>(start)), "digest ");
}

// Drops scheme, host and query; a URL with a scheme but no slash after it gives "/". Without "://"
// the start is kept, so "{{host}}/users?page=2" gives "{{host}}/users".
std::string path_of(std::string_view url)
{
    std::string_view path = url;
    if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
        auto slash = url.find('/', scheme + 3);
        path = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
    }
    return std::string(path.substr(0, path.find('?')));
}

// The "@name" setting goes before the "###" text; the fallback looks like "GET /users".
std::string item_name(const HttpFileRequest& request)
{
    if (request.name)
        return *request.name;
    if (request.separator_name)
        return *request.separator_name;
    return request.method + " " + path_of(request.url);
}

Json basic_auth(const BasicCredentials& credentials)
{
    return Json {{"type", "basic"},
        {"basic",
            Json::array({Json {{"key", "username"}, {"value", credentials.user}, {"type", "string"}},
                Json {{"key", "password"}, {"value", credentials.password}, {"type", "string"}}})}};
}

} // namespace

Json build_http_request_item(
    HttpFileRequest request, const std::optional<std::filesystem::path>& directory, HttpFileNotes& notes)
{
    auto url = convert_http_template(request.url, notes);
    auto name = item_name(request);
    Json headers = Json::array();
    std::optional<BasicCredentials> credentials;
    for (const auto& [key, value] : request.headers) {
        if (iequals_ascii(key, "authorization")) {
            if (auto basic = basic_credentials(value)) {
                // The value is split as written and each half converted afterwards. The header
                // itself is left out of the list, and with several such headers the last one wins.
                credentials = BasicCredentials {
                    convert_http_template(basic->user, notes), convert_http_template(basic->password, notes)};
                continue;
            }
            if (is_digest(value))
                ++notes.digest_auth;
        }
        headers.push_back(Json {{"key", key}, {"value", convert_http_template(value, notes)}});
    }
    Json http_request {{"method", request.method}, {"header", std::move(headers)}, {"url", std::move(url)}};
    if (credentials)
        http_request["auth"] = basic_auth(*credentials);
    if (auto body = http_request_body(request, directory, notes))
        http_request["body"] = std::move(*body);
    Json item {{"name", std::move(name)}, {"request", std::move(http_request)}};
    // Without either setting the item carries no behaviour object at all.
    if (request.no_redirect || request.no_cookie_jar) {
        Json behaviour = Json::object();
        if (request.no_redirect)
            behaviour["followRedirects"] = false;
        if (request.no_cookie_jar)
            behaviour["disableCookies"] = true;
        item["protocolProfileBehavior"] = std::move(behaviour);
    }
    return item;
}

} // namespace lk::importers::http_file
