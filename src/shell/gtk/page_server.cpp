/*
 * Answers the web view's scheme requests from three sources: embedded assets, bytes waiting in the
 * shared pending store, and visualization pages found through the attached app. The three serve
 * methods work out a status, content type, body and headers, then end in one helper that hands
 * them to WebKit. Until an app is attached, visualization requests are answered from an empty set
 * of pages.
 */
#include "shell/gtk/page_server.h"

#include <string>
#include <utility>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "dispatch/app.h"
#include "shell/gtk/navigation_policy.h"
#include "visualize/scheme_response.h"

namespace lk::shell::gtk {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr const char* missing_page_html =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Larkspire</title></head>"
    "<body><p>The page is not part of this build: build it in web/ and build the core again.</p></body></html>";

// Finishes the request with one in-memory response. The body is moved, not copied, into a heap
// string that the GBytes owns and deletes when its last reference goes, so it outlives this call
// for as long as the stream needs it.
void finish_with_bytes(WebKitURISchemeRequest* request, int status, const std::string& content_type, std::string bytes,
    const Headers& headers)
{
    // The size is read before the move, which leaves `bytes` unspecified.
    auto size = static_cast<gint64>(bytes.size());
    auto* owned = new std::string(std::move(bytes));
    g_autoptr(GBytes) data = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);
    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, status, soup_status_get_phrase(status));
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers)
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    // The response takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

} // namespace

void PageServer::serve_page(WebKitURISchemeRequest* request)
{
    const std::string& first_page = m_context.config().window.content;
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/")
        path = first_page;
    // In a build without assets the first page is still answered, with status 200 and a short
    // explanation, so the window is not left on an error. Other paths fall through to the 404
    // below.
    if (!m_context.has_page() && path == first_page) {
        finish_with_bytes(request, 200, "text/html; charset=utf-8", missing_page_html, {});
        return;
    }
    auto asset = m_context.asset(path);
    if (!asset) {
        finish_with_bytes(request, 404, "text/plain; charset=utf-8", "Not found: " + path, {});
        return;
    }
    // The policy is chosen by path, because a worker script needs a different one from the pages.
    Headers headers {
        {"Content-Security-Policy", m_context.content_security_policy(path)},
        {"Cache-Control", "no-store"},
    };
    finish_with_bytes(request, 200, asset->content_type, std::move(asset->bytes), headers);
}

void PageServer::serve_ipc(WebKitURISchemeRequest* request)
{
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    Headers headers {
        {"Access-Control-Allow-Origin", std::string(app_origin)},
        {"Cache-Control", "no-store"},
    };
    // The rest of the path is the id: "/bytes/abc" takes the entry "abc". Taking removes it, so a
    // second request for the same address gets the 404 below, as an expired or unknown id does.
    constexpr std::string_view prefix = "/bytes/";
    if (path.starts_with(prefix)) {
        auto bytes = m_pending_bytes.take(path.substr(prefix.size()), PendingBytes::Clock::now());
        if (bytes) {
            finish_with_bytes(request, 200, "application/octet-stream", std::move(*bytes), headers);
            return;
        }
    }
    finish_with_bytes(request, 404, "text/plain; charset=utf-8", "Not found", headers);
}

// Visualization pages kept by the core, framed by the page.
void PageServer::serve_visualization_page(WebKitURISchemeRequest* request)
{
    // The shared pointer keeps the pages alive until the answer is built.
    std::shared_ptr<visualize::Pages> pages;
    if (m_app)
        pages = m_app->states().find<visualize::Pages>();
    visualize::Pages none;
    auto answer = visualize::serve_visualization(pages ? *pages : none, webkit_uri_scheme_request_get_uri(request));
    std::string content_type = "text/html; charset=utf-8";
    Headers headers;
    for (const auto& [name, value] : answer.headers) {
        // The content type has its own setter on the response, so it is taken out of the header
        // list whatever its letter case; without one the answer counts as HTML.
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            content_type = value;
        else
            headers.emplace_back(name, value);
    }
    finish_with_bytes(request, answer.status, content_type, std::move(answer.body), headers);
}

} // namespace lk::shell::gtk
