/*
 * Takes the page's calls apart and writes the answers as JSON text. Splitting and parsing are
 * separate steps, so the token and command are known even when the arguments turn out to be
 * invalid. Answers are joined as text, which lets a value already written as JSON go in without
 * being parsed again.
 */
#include "shell/gtk/bridge_wire.h"

#include <fmt/format.h>

#include "support/json_text_reader.h"

namespace lk::shell::gtk {

// The parts are views into `text`, which must outlive them. Only the first two line breaks divide,
// so "7\nsave\n{}" gives "7", "save" and "{}", and the arguments may hold line breaks of their
// own.
std::optional<BridgeCall> split_bridge_call(std::string_view text)
{
    auto first = text.find('\n');
    if (first == std::string_view::npos)
        return std::nullopt;
    auto second = text.find('\n', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    return BridgeCall {
        .token = text.substr(0, first),
        .command = text.substr(first + 1, second - first - 1),
        .arguments = text.substr(second + 1),
    };
}

Result<Json, std::string> parse_call_arguments(std::string_view command, std::string_view text)
{
    auto invalid = [&](std::string_view reason) {
        return fmt::format("invalid args for command `{}`: {}", command, reason);
    };
    // The object around the arguments is not a level of theirs.
    JsonTextReader reader(text, JsonTextReader::max_depth + 1);
    auto value = reader.read_value();
    if (value.is_error())
        return invalid(value.error().display());
    if (auto end = reader.finish(); end.is_error())
        return invalid(end.error().display());
    if (!value.value().is_object())
        return invalid("the arguments are not an object");
    return value.release_value();
}

std::string success_answer(const Json& value)
{
    std::string out = R"({"ok":true,"value":)";
    append_json(out, value);
    out += '}';
    return out;
}

// `text` goes in unchecked: it must be one complete JSON value, or the page cannot parse the
// answer.
std::string written_success_answer(std::string_view text)
{
    std::string out = R"({"ok":true,"value":)";
    out += text;
    out += '}';
    return out;
}

std::string bytes_answer(std::string_view address)
{
    std::string out = R"({"ok":true,"bytes":)";
    append_json_string(out, address);
    out += '}';
    return out;
}

std::string failure_answer(const Json& error)
{
    std::string out = R"({"ok":false,"error":)";
    append_json(out, error);
    out += '}';
    return out;
}

} // namespace lk::shell::gtk
