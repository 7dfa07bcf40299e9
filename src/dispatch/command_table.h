#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dispatch/command.h"

namespace lk::dispatch {

// The name -> command table. Names are matched byte for byte. Each command
// declares the argument keys it reads; reading any other key fails.
class CommandTable {
public:
    void add(std::string name, RunMode mode, ArgKeys keys, CommandHandler handler);
    // A command started as a task that answers when its work completes.
    void add_deferred(std::string name, ArgKeys keys, DeferredHandler handler);
    const Command* find(std::string_view name) const;
    std::size_t size() const { return m_commands.size(); }

private:
    void insert(Command command);

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view> {}(name); }
    };
    std::unordered_map<std::string, Command, NameHash, std::equal_to<>> m_commands;
};

} // namespace lk::dispatch
