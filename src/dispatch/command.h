#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dispatch/json_arg.h"
#include "dispatch/state_registry.h"
#include "shell/shell.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::dispatch {

class App;
struct Command;

// The argument keys a command reads, as the page sends them.
using ArgKeys = std::vector<std::string_view>;

using Bytes = std::vector<std::uint8_t>;

// What a page call carries: one JSON object of named arguments, or raw bytes.
using Payload = std::variant<Json, Bytes>;

// JSON text a command wrote itself; it goes to the page as it is.
struct WrittenJson {
    std::string text;
};

// A success: a JSON value, JSON text already written, or raw bytes for the
// commands that answer bytes.
class CommandValue {
public:
    CommandValue(Json value) : m_value(std::move(value)) { }
    CommandValue(Bytes bytes) : m_value(std::move(bytes)) { }
    CommandValue(WrittenJson written) : m_value(std::move(written)) { }
    static CommandValue null() { return CommandValue(Json()); }

    bool is_bytes() const { return m_value.index() == 1; }
    bool is_written() const { return m_value.index() == 2; }
    // The answer as a value; written text is read on the first call, for
    // callers inside the process (tests among them).
    const Json& json() const;
    const std::string& written_text() const { return std::get<2>(m_value).text; }
    const Bytes& bytes() const { return std::get<1>(m_value); }

private:
    std::variant<Json, Bytes, WrittenJson> m_value;
    mutable std::optional<Json> m_read;
};

// An answer whose JSON text is already written, passed to the page as is.
inline CommandValue written_answer(std::string text) { return CommandValue(WrittenJson {std::move(text)}); }

// A failure as it reaches the page: a JSON string for every command but one
// (`send_request` fails with an object).
class CommandFailure {
public:
    CommandFailure(const AppError& error) : m_value(error.display()) { }
    static CommandFailure text(std::string message) { return CommandFailure(Json(std::move(message))); }
    static CommandFailure object(Json value) { return CommandFailure(std::move(value)); }

    const Json& value() const { return m_value; }
    // The failure's text when it is one.
    std::string message() const { return m_value.is_string() ? m_value.get<std::string>() : write_json(m_value); }

private:
    explicit CommandFailure(Json value) : m_value(std::move(value)) { }
    Json m_value;
};

using CommandResult = Result<CommandValue, CommandFailure>;
template <typename T>
using ArgResult = Result<T, CommandFailure>;

// One call handed to a command: its name, payload and the application.
// Argument and state reading fail with the shell's exact argument texts.
class CommandContext {
public:
    CommandContext(App& app, const Command& command, const Payload& payload);

    App& app() { return m_app; }
    std::string_view command() const { return m_command; }

    // A required argument: a missing key or a value of the wrong type fails.
    template <typename T>
    ArgResult<T> arg(std::string_view key) const
    {
        auto raw = TRY(raw_arg(key, Presence::Required));
        auto read = JsonArg<T>::read(*raw);
        if (read.is_error())
            return invalid_args(key, read.error().message);
        return read.release_value();
    }

    // An optional argument: missing or null reads as none.
    template <typename T>
    ArgResult<std::optional<T>> optional_arg(std::string_view key) const
    {
        auto raw = TRY(raw_arg(key, Presence::Optional));
        if (!raw || raw->is_null())
            return std::optional<T>();
        auto read = JsonArg<T>::read(*raw);
        if (read.is_error())
            return invalid_args(key, read.error().message);
        return std::optional<T>(read.release_value());
    }

    // A channel argument: the page's channel for this one call; null gives none.
    ArgResult<shell::ChannelPtr> channel(std::string_view key) const;

    // A state parameter, named for the failure text.
    template <typename S>
    ArgResult<std::shared_ptr<S>> state(std::string_view parameter) const
    {
        auto value = states().find<S>();
        if (!value)
            return state_not_managed(parameter);
        return value;
    }

    CommandFailure invalid_args(std::string_view key, std::string_view reason) const;

private:
    enum class Presence { Required, Optional };

    // The value under the key; none only for an optional key that is missing.
    ArgResult<const Json*> raw_arg(std::string_view key, Presence presence) const;
    CommandFailure state_not_managed(std::string_view parameter) const;
    const StateRegistry& states() const;

    App& m_app;
    std::string_view m_command;
    const ArgKeys& m_keys;
    const Payload& m_payload;
};

enum class RunMode { Quick, Task };

using CommandHandler = std::function<CommandResult(CommandContext&)>;

// The answer of a command that completes later: called once, from any thread.
using Reply = std::function<void(CommandResult)>;
// A command whose work goes on after it returns (a transfer): it reads its
// arguments, starts the work and hands the reply to whatever completes it, so
// no thread waits for the work meanwhile.
using DeferredHandler = std::function<void(CommandContext&, Reply)>;

struct Command {
    std::string name;
    RunMode mode;
    ArgKeys keys;
    CommandHandler handler;
    DeferredHandler deferred;
};

} // namespace lk::dispatch
