#include "dispatch/command_table.h"

#include <cstdio>
#include <cstdlib>

namespace lk::dispatch {

void CommandTable::add(std::string name, RunMode mode, CommandHandler handler)
{
    std::string key = name;
    auto [it, inserted] = m_commands.try_emplace(std::move(key), Command {std::move(name), mode, std::move(handler)});
    if (!inserted) {
        // Programming error: two areas registered the same command name.
        std::fprintf(stderr, "command registered twice: %s\n", it->first.c_str());
        std::abort();
    }
}

const Command* CommandTable::find(std::string_view name) const
{
    auto it = m_commands.find(name);
    return it == m_commands.end() ? nullptr : &it->second;
}

} // namespace lk::dispatch
