#pragma once

#include <vector>

#include "dispatch/json_arg.h"
#include "documents/folder_data.h"

namespace lk::commands {

// A list of variables as an argument: each element an object, or an array of
// the fields in order (key, value, enabled, secret, description) whose missing
// trailing fields keep their defaults.
struct VariableList {
    std::vector<documents::Variable> variables;
};

Result<VariableList, ValueError> read_variable_list(const Json& value);

} // namespace lk::commands

namespace lk::dispatch {

template <>
struct JsonArg<commands::VariableList> {
    static Result<commands::VariableList, ValueError> read(const Json& value) { return commands::read_variable_list(value); }
};

} // namespace lk::dispatch
