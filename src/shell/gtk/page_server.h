#pragma once

#include "shell/gtk/pending_bytes.h"
#include "shell/gtk/shell_context.h"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace lk::dispatch {
class App;
}

namespace lk::shell::gtk {

// The page's own files, and where the page fetches bytes answers from.
inline constexpr const char* app_scheme = "larkspire";
inline constexpr const char* ipc_scheme = "ipc";

// Answers the web view's requests for the app's schemes: the page embedded in
// the program, bytes answers waiting to be fetched, and the visualization pages
// the core keeps. Main thread only.
class PageServer {
public:
    PageServer(const ShellContext& context, PendingBytes& pending_bytes)
        : m_context(context), m_pending_bytes(pending_bytes)
    {
    }

    void attach(dispatch::App& app) { m_app = &app; }

    void serve_page(WebKitURISchemeRequest* request);
    void serve_ipc(WebKitURISchemeRequest* request);
    void serve_visualization_page(WebKitURISchemeRequest* request);

private:
    const ShellContext& m_context;
    PendingBytes& m_pending_bytes;
    dispatch::App* m_app = nullptr;
};

} // namespace lk::shell::gtk
