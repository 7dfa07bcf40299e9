#pragma once

#include <optional>
#include <string>

namespace lk::platform {

// Runs the script's FindProxyForURL(url, host) in a fresh JavaScriptCore context
// with the standard PAC helpers; none when the script fails or answers no text.
// NOTE: a script that never returns blocks the caller; JavaScriptCore's GLib API
// offers no time limit.
std::optional<std::string> evaluate_pac(const std::string& script, const std::string& url, const std::string& host);

} // namespace lk::platform
