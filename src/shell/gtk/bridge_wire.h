#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/result.h"

namespace lk::shell::gtk {

// The text forms that cross the bridge, both ways one JavaScript string.
//
// A call is "<token>\n<command>\n<arguments as JSON text>". An answer is the
// JSON text of {"ok": true, "value": ...}, {"ok": true, "bytes": address} or
// {"ok": false, "error": ...}, which the page reads with JSON.parse.

struct BridgeCall {
    std::string_view token;
    std::string_view command;
    std::string_view arguments;
};

// The parts of a call; none when the text is not in the call's form.
std::optional<BridgeCall> split_bridge_call(std::string_view text);

// The arguments of a call: one JSON object whose values may nest as deep as a
// document may. A failure is the invalid-args text the page shows.
Result<Json, std::string> parse_call_arguments(std::string_view command, std::string_view text);

std::string success_answer(const Json& value);
// The same for an answer the command wrote as JSON text itself.
std::string written_success_answer(std::string_view text);
std::string bytes_answer(std::string_view address);
std::string failure_answer(const Json& error);

} // namespace lk::shell::gtk
