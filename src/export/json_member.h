#pragma once

#include <string_view>

#include "support/json.h"

namespace lk::exporting {

// The member under the key; none when the value is no object or has no such member.
inline const Json* json_member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

} // namespace lk::exporting
