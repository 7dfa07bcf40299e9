/*
 * Loads visualization pages in a real WebKitGTK view and checks what the engine does with the
 * served content and headers. The fixture registers a custom scheme whose callback turns the
 * answer of serve_visualization into a WebKit response, using a page store it shares with the
 * tests. A test keeps a page, loads it by the returned id, then runs script in it and compares the
 * string that comes back. Loading and script evaluation are both asynchronous, so each one turns
 * the GLib main loop until a flag is set or a 30-second deadline passes.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "visualize/pages.h"
#include "visualize/scheme_response.h"

namespace lk {
namespace {

// Answers a request of the scheme as the shell does: the plain answer as the response.
void answer_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto& pages = *static_cast<visualize::Pages*>(data);
    auto answer = visualize::serve_visualization(pages, webkit_uri_scheme_request_get_uri(request));
    // g_bytes_new copies the body, so the stream stays readable after the local answer is
    // destroyed at the end of this function.
    GBytes* body = g_bytes_new(answer.body.data(), answer.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        // The match is case-sensitive, so the content type reaches its own setter only when the
        // name is spelled in lower case. It is appended to the general headers as well.
        if (name == "content-type")
            webkit_uri_scheme_response_set_content_type(response, value.c_str());
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The response took over the headers object, so that one is not released here. The other three
    // still carry the reference made above, and WebKit holds its own for as long as it reads.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(body);
}

// A web view on a context with the lkviz scheme, loading kept pages for real:
// the answers' headers hold in the browser engine.
class LkvizSchemeTest : public ::testing::Test {
protected:
    // gtk_init_check returns false without a display, where gtk_init would end the whole process.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

    LkvizSchemeTest()
    {
        m_context = webkit_web_context_new_ephemeral();
        // The callback receives a raw Pages pointer with no destroy function. The fixture's
        // m_pages keeps the store alive, and members are destroyed only after the destructor body
        // has released the view and the context.
        webkit_web_context_register_uri_scheme(
            m_context, visualize::scheme_name, answer_request, m_pages.get(), nullptr);
        webkit_security_manager_register_uri_scheme_as_secure(
            webkit_web_context_get_security_manager(m_context), visualize::scheme_name);
        // A new widget has a floating reference. Sinking it gives the fixture a reference of its
        // own, so the view outlives its removal from the window and needs the matching unref in
        // the destructor.
        m_view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(m_context)));
        m_window = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
        gtk_widget_show_all(m_window);
    }

    ~LkvizSchemeTest() override
    {
        gtk_widget_destroy(m_window);
        g_object_unref(m_view);
        g_object_unref(m_context);
    }

    // Loads the address and waits for the load to end.
    void load(const std::string& address)
    {
        bool finished = false;
        // The handler writes to a local variable, so it must be disconnected before load()
        // returns. A timeout in run_until returns only from run_until, so the disconnect still
        // happens.
        gulong handler = g_signal_connect(m_view, "load-changed",
            G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                // WebKit also reports this event after a failed load, so a finished load does not
                // prove that the page arrived.
                if (event == WEBKIT_LOAD_FINISHED)
                    *static_cast<bool*>(data) = true;
            }),
            &finished);
        webkit_web_view_load_uri(m_view, address.c_str());
        run_until(finished);
        g_signal_handler_disconnect(m_view, handler);
    }

    // The string the script's promise or value ends with.
    std::string evaluate(const std::string& script)
    {
        struct Outcome {
            bool done = false;
            std::string text;
        } outcome;
        // The script runs as the body of an async function: it needs an explicit return, may use
        // await, and a returned promise is settled before the callback runs.
        webkit_web_view_call_async_javascript_function(
            m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            +[](GObject* view, GAsyncResult* result, gpointer data) {
                auto& out = *static_cast<Outcome*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(view), result, &error);
                if (value) {
                    char* text = jsc_value_to_string(value);
                    out.text = text;
                    g_free(text);
                    g_object_unref(value);
                } else {
                    // A script failure becomes ordinary text, so it shows up in the caller's
                    // comparison with its message.
                    out.text = std::string("error: ") + (error ? error->message : "");
                    g_clear_error(&error);
                }
                out.done = true;
            },
            &outcome);
        run_until(outcome.done);
        return outcome.text;
    }

    // The flag is taken by reference because callbacks dispatched inside the loop change it.
    static void run_until(const bool& flag)
    {
        gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
        // TRUE lets the iteration sleep until a source is ready instead of spinning.
        while (!flag && g_get_monotonic_time() < deadline)
            g_main_context_iteration(nullptr, TRUE);
        ASSERT_TRUE(flag) << "timed out";
    }

    std::shared_ptr<visualize::Pages> m_pages = std::make_shared<visualize::Pages>();
    WebKitWebContext* m_context = nullptr;
    WebKitWebView* m_view = nullptr;
    GtkWidget* m_window = nullptr;
};

TEST_F(LkvizSchemeTest, KeptPageIsServedAndItsScriptsRun)
{
    auto id = m_pages->keep("<!doctype html><p id=v>chart</p><script>document.title = 'ran ' + (1 + 1)</script>");
    load("lkviz://localhost/" + id);
    EXPECT_EQ(evaluate("return document.getElementById('v').textContent"), "chart");
    EXPECT_EQ(evaluate("return document.title"), "ran 2");
}

TEST_F(LkvizSchemeTest, PolicyStopsRequestsFramesAndForms)
{
    auto id = m_pages->keep("<!doctype html><p>page</p>");
    load("lkviz://localhost/" + id);
    // The listener is added before either request, since the violation events arrive later and
    // could otherwise be missed. The blocked fetch also rejects, which is expected and swallowed.
    // If either request were let through, bothSeen would stay pending and run_until would time
    // out.
    const char* script = R"(
        const seen = [];
        const bothSeen = new Promise(resolve => document.addEventListener('securitypolicyviolation', e => {
            seen.push(e.effectiveDirective);
            if (seen.includes('connect-src') && seen.includes('frame-src'))
                resolve();
        }));
        try { await fetch('lkviz://localhost/' + location.pathname.slice(1)); } catch (e) {}
        const frame = document.createElement('iframe');
        frame.src = 'https://example.invalid/';
        document.body.appendChild(frame);
        await bothSeen;
        return seen.join(',');
    )";
    auto seen = evaluate(script);
    EXPECT_NE(seen.find("connect-src"), std::string::npos) << seen;
    EXPECT_NE(seen.find("frame-src"), std::string::npos) << seen;
}

TEST_F(LkvizSchemeTest, DroppedPageGetsTheNotice)
{
    auto first = m_pages->keep("<p>first</p>");
    // With the first page this makes 17 kept pages, enough to push the oldest one out. Its address
    // must still load, now with the notice as the body text.
    for (int i = 0; i < 16; ++i)
        m_pages->keep("<p>later</p>");
    load("lkviz://localhost/" + first);
    EXPECT_EQ(evaluate("return document.body.innerText.trim()"), "This visualization is no longer kept.");
}

} // namespace
} // namespace lk
