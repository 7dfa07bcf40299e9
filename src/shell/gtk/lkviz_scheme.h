#pragma once

// The `lkviz` scheme on a WebKit web context: every request is answered from
// the kept visualization pages (visualize/scheme_response.h). The page frames
// "lkviz://localhost/<id>" with the id that `visualization_page` answered.
//
// For the GTK shell: call register_lkviz_scheme(context, pages) once, when the
// web context is made and before any view loads, with the `Pages` state that
// start-up registers (setup_app manages it before the window shows anything,
// so build the shell's states first or hand the same shared pointer to both).
// NOTE: the kept pages are a separate origin and the frame's CSP forbids
// requests, but script message handlers are visible in every frame: the
// bridge must refuse messages that do not come from the page's own origin.

#include <memory>

typedef struct _WebKitWebContext WebKitWebContext;

namespace lk::visualize {
class Pages;
}

namespace lk::shell::gtk {

// Registers the scheme and marks it secure; the pages are kept alive by the context.
void register_lkviz_scheme(WebKitWebContext* context, std::shared_ptr<visualize::Pages> pages);

} // namespace lk::shell::gtk
