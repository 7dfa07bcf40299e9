/*
 * Accepts variables in a compact array form by turning each inner array into an object, then
 * leaves the real parsing to documents::read_variables.
 */
#include "commands/variable_list_arg.h"

#include <iterator>
#include <string>

namespace lk::commands {

Result<VariableList, ValueError> read_variable_list(const Json& value)
{
    // A value that is not an array goes to read_variables untouched, so its own error is the one
    // reported.
    if (!value.is_array())
        return VariableList {TRY(documents::read_variables(value))};
    static constexpr const char* kFieldOrder[] = {"key", "value", "enabled", "secret", "description"};
    Json objects = Json::array();
    for (const auto& element : value) {
        if (!element.is_array()) {
            objects.push_back(element);
            continue;
        }
        // This also protects the lookup in the name table below, which has five entries. ["host",
        // "x"] passes and becomes {"key": "host", "value": "x"}; six elements are refused.
        if (element.size() > std::size(kFieldOrder))
            return ValueError {"invalid length " + std::to_string(element.size()) + ", expected fewer elements in array"};
        Json object = Json::object();
        for (std::size_t field = 0; field < element.size(); ++field)
            object[kFieldOrder[field]] = element[field];
        objects.push_back(std::move(object));
    }
    return VariableList {TRY(documents::read_variables(objects))};
}

} // namespace lk::commands
