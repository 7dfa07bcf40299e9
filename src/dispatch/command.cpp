/*
 * Gives a command body checked access to its call: arguments and channels come out of the payload,
 * and a bad or missing one becomes a failure text naming the key and the command. Argument lookup
 * goes through raw_arg, which channel() builds on. CommandValue is the way back, letting an answer
 * that was written as text be read as Json.
 */
#include "dispatch/command.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "dispatch/app.h"

namespace lk::dispatch {

// A written answer is parsed on the first call and kept in m_read, so later calls return the same
// object. Text that does not parse is a programming error, hence an exception and not a result.
const Json& CommandValue::json() const
{
    if (!is_written())
        return std::get<0>(m_value);
    if (!m_read) {
        auto parsed = parse_json(written_text());
        // The writers behind written answers always produce valid JSON.
        if (parsed.is_error())
            throw std::logic_error("a command wrote an answer that does not read: " + parsed.error().display());
        m_read = parsed.release_value();
    }
    return *m_read;
}

CommandContext::CommandContext(App& app, const Command& command, const Payload& payload)
    : m_app(app), m_command(command.name), m_keys(command.keys), m_payload(payload)
{
}

CommandFailure CommandContext::invalid_args(std::string_view key, std::string_view reason) const
{
    return CommandFailure::text(fmt::format("invalid args `{}` for command `{}`: {}", key, m_command, reason));
}

ArgResult<const Json*> CommandContext::raw_arg(std::string_view key, Presence presence) const
{
    // A key the command does not declare is a drift between the table and its body.
    if (std::find(m_keys.begin(), m_keys.end(), key) == m_keys.end())
        return invalid_args(key, fmt::format("command {} does not declare the key {}", m_command, key));
    if (std::holds_alternative<Bytes>(m_payload)) {
        return invalid_args(key,
            fmt::format(
                "command {} expected a value for key {} but the IPC call used a bytes payload", m_command, key));
    }
    // The pointer returned below points into the payload and is valid only as long as that is. A
    // payload that is no object counts as having no keys, so an optional argument is then simply
    // absent.
    const Json& object = std::get<Json>(m_payload);
    if (object.is_object()) {
        auto it = object.find(std::string(key));
        if (it != object.end())
            return &*it;
    }
    if (presence == Presence::Optional)
        return static_cast<const Json*>(nullptr);
    return invalid_args(key, fmt::format("command {} missing required key {}", m_command, key));
}

ArgResult<shell::ChannelPtr> CommandContext::channel(std::string_view key) const
{
    auto raw = TRY(raw_arg(key, Presence::Optional));
    // An absent key and an explicit null both mean that the page wants no channel, which gives an
    // empty pointer and no failure.
    if (!raw || raw->is_null())
        return shell::ChannelPtr();
    // The page passes a channel as {"channel": id}.
    const Json* id = raw->is_object() && raw->contains("channel") ? &(*raw)["channel"] : nullptr;
    // {"channel": 7} passes, while a bare 7, {"channel": 1.5} and {"channel": -1} are refused. The
    // sign is tested first, because the unsigned read below would turn -1 into a huge id.
    if (!id || !id->is_number_integer() || id->get<std::int64_t>() < 0)
        return invalid_args(key, json_invalid_type(*raw, "a channel"));
    return m_app.shell().channel(id->get<std::uint64_t>());
}

CommandFailure CommandContext::state_not_managed(std::string_view parameter) const
{
    return CommandFailure::text(fmt::format(
        "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command",
        parameter, m_command));
}

const StateRegistry& CommandContext::states() const { return m_app.states(); }

} // namespace lk::dispatch
