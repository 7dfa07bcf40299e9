#pragma once

#include <functional>
#include <string>

#include "dispatch/app.h"
#include "dispatch/command.h"

namespace lk::dispatch {

// One call as the shell delivers it. `reply` may be called from any thread, once.
struct Call {
    std::string name;
    Payload payload;
    std::function<void(CommandResult)> reply;
};

// Runs a known command (quick ones at once on this thread, the rest as tasks on
// the runtime) and answers true; answers false for an unknown name.
bool dispatch(App& app, Call call);

// The shell's answer to a name the dispatcher does not know.
std::string command_not_found_text(std::string_view name);

} // namespace lk::dispatch
