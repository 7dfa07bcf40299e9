#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "dispatch/json_arg.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::commands {

// Reading the fields of a record the page sends as a JSON object, with the
// argument reader's wording: "missing field `x`", "invalid type: ..., expected ...".
class RecordFields {
public:
    static Result<RecordFields, ValueError> of(const Json& value, std::string_view record)
    {
        if (!value.is_object())
            return ValueError {json_invalid_type(value, fmt::format("struct {}", record))};
        return RecordFields(value);
    }

    template <typename T>
    Result<T, ValueError> required(std::string_view key) const
    {
        auto found = m_object->find(key);
        if (found == m_object->end())
            return ValueError {json_missing_field(key)};
        return dispatch::JsonArg<T>::read(*found);
    }

    // Missing and null both read as none.
    template <typename T>
    Result<std::optional<T>, ValueError> optional(std::string_view key) const
    {
        auto found = m_object->find(key);
        if (found == m_object->end() || found->is_null())
            return std::optional<T>();
        return std::optional<T>(TRY(dispatch::JsonArg<T>::read(*found)));
    }

    // Any JSON value, null included; only a missing key fails.
    Result<Json, ValueError> required_value(std::string_view key) const
    {
        auto found = m_object->find(key);
        if (found == m_object->end())
            return ValueError {json_missing_field(key)};
        return *found;
    }

private:
    explicit RecordFields(const Json& object) : m_object(&object) {}
    const Json* m_object;
};

// A stored page document: the text read as JSON, null when it does not read.
inline Json stored_document(const std::string& text)
{
    auto parsed = parse_json(text);
    return parsed.ok() ? parsed.release_value() : Json();
}

} // namespace lk::commands
