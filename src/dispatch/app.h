#pragma once

#include <filesystem>
#include <memory>

#include "dispatch/command_table.h"
#include "dispatch/runtime.h"
#include "dispatch/state_registry.h"
#include "shell/shell.h"

namespace lk::dispatch {

// The application handle every command and task is given: the shell, the
// runtime, the managed states and the command table. Thread-safe.
class App {
public:
    App(shell::Shell& shell, Runtime& runtime, CommandTable commands)
        : m_shell(shell), m_runtime(runtime), m_commands(std::move(commands))
    {
    }

    shell::Shell& shell() { return m_shell; }
    Runtime& runtime() { return m_runtime; }
    StateRegistry& states() { return m_states; }
    const StateRegistry& states() const { return m_states; }
    const CommandTable& commands() const { return m_commands; }

private:
    shell::Shell& m_shell;
    Runtime& m_runtime;
    StateRegistry m_states;
    CommandTable m_commands;
};

} // namespace lk::dispatch
