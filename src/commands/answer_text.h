#pragma once

#include <string>

#include "dispatch/command.h"
#include "support/json.h"

namespace lk::commands {

// An answer the stores' writers wrote as JSON text, passed to the page as is.
inline dispatch::CommandValue written_answer(std::string text)
{
    return dispatch::CommandValue(dispatch::WrittenJson {std::move(text)});
}

} // namespace lk::commands
