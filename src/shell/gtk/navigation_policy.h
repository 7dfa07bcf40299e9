#pragma once

#include <string_view>

namespace lk::shell::gtk {

// Where the window's frames may go: the window stays on the app's own page, and
// frames show only what the page frames itself.

inline constexpr std::string_view app_origin = "larkspire://localhost";

// An address of the app's own page.
bool is_app_address(std::string_view uri);
// An address a frame of the page may load: the app's own, a visualization page,
// a blob: the page made, or an empty document.
bool may_load_in_frame(std::string_view uri);
} // namespace lk::shell::gtk
