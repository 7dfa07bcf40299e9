/*
 * Keeps the commands in a map by name: both ways of adding one end in a single insert, and lookups
 * hand out pointers into the map.
 */
#include "dispatch/command_table.h"

#include <cstdio>
#include <cstdlib>

namespace lk::dispatch {

void CommandTable::add(std::string name, RunMode mode, ArgKeys keys, CommandHandler handler)
{
    insert(Command {std::move(name), mode, std::move(keys), std::move(handler), {}});
}

void CommandTable::add_deferred(std::string name, ArgKeys keys, DeferredHandler handler)
{
    insert(Command {std::move(name), RunMode::Task, std::move(keys), {}, std::move(handler)});
}

void CommandTable::insert(Command command)
{
    // The key is a copy, so the stored Command keeps its own name after the move.
    std::string key = command.name;
    auto [it, inserted] = m_commands.try_emplace(std::move(key), std::move(command));
    if (!inserted) {
        // Programming error: two areas registered the same command name.
        std::fprintf(stderr, "command registered twice: %s\n", it->first.c_str());
        std::abort();
    }
}

const Command* CommandTable::find(std::string_view name) const
{
    auto it = m_commands.find(name);
    // The pointer outlives later inserts, because a rehash does not move the map's elements.
    return it == m_commands.end() ? nullptr : &it->second;
}

} // namespace lk::dispatch
