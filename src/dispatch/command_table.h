#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dispatch/command.h"

namespace lk::dispatch {

// The name -> command table. Names are matched byte for byte.
class CommandTable {
public:
    void add(std::string name, RunMode mode, CommandHandler handler);
    const Command* find(std::string_view name) const;
    std::size_t size() const { return m_commands.size(); }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view> {}(name); }
    };
    std::unordered_map<std::string, Command, NameHash, std::equal_to<>> m_commands;
};

} // namespace lk::dispatch
