#pragma once

#include <string>
#include <string_view>

namespace lk::shell::gtk {

// The name of the web view's script message handler that carries page calls.
inline constexpr const char* bridge_handler_name = "larkspire";

// The script injected at document start into the top frame of the app's own
// page only, before any page script runs: it takes the message handler and
// keeps it, with the page load's token, in its own closure, and defines the
// page global `__LARKSPIRE_IPC__`, whose calls carry the token and which the
// shell delivers events and channel messages to. Page script never sees the
// token, and wrapping the handler afterwards changes nothing.
std::string page_bridge_script(std::string_view token, bool automation);

// A new token for one page load: 32 random bytes as hexadecimal.
std::string new_bridge_token();

} // namespace lk::shell::gtk
