/*
 * Answers requests for one custom URI scheme inside WebKit. Registration hands the web context a
 * heap-allocated holder of the shared pages; each request then reaches the handler with that
 * holder, has its URI turned into an answer by the visualize code, and gets body, status and
 * headers back as a WebKit response.
 */
#include "shell/gtk/lkviz_scheme.h"

#include <webkit2/webkit2.h>

#include "visualize/pages.h"
#include "visualize/scheme_response.h"

namespace lk::shell::gtk {

namespace {

struct SchemeData {
    std::shared_ptr<visualize::Pages> pages;
};

// Run by WebKit when it drops the registration; this gives up the holder's share of the pages.
void free_scheme_data(gpointer data) { delete static_cast<SchemeData*>(data); }

const char* reason_phrase(int status) { return status == 200 ? "OK" : "Not Found"; }

// Answers the request exactly once, before returning.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto& scheme = *static_cast<SchemeData*>(data);
    auto answer = visualize::serve_visualization(*scheme.pages, webkit_uri_scheme_request_get_uri(request));

    // g_bytes_new copies the body, so the stream stays readable after the local answer is
    // destroyed.
    GBytes* body = g_bytes_new(answer.body.data(), answer.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), reason_phrase(answer.status));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        // The content type is set on the response as well as in the headers; the match is exact,
        // so only the lower-case name counts.
        if (name == "content-type")
            webkit_uri_scheme_response_set_content_type(response, value.c_str());
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(body);
}

} // namespace

void register_lkviz_scheme(WebKitWebContext* context, std::shared_ptr<visualize::Pages> pages)
{
    webkit_web_context_register_uri_scheme(context, visualize::scheme_name, on_scheme_request,
        new SchemeData {std::move(pages)}, free_scheme_data);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, visualize::scheme_name);
}

} // namespace lk::shell::gtk
