#pragma once

#include <string>
#include <string_view>

#include "support/json.h"

namespace lk::openapi {

// One null value to refer to.
inline const Json& null_json()
{
    static const Json null_value;
    return null_value;
}

// The member under the key; none when the value is no object or has no such member.
inline const Json* member(const Json& value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

inline bool has_member(const Json& value, std::string_view key) { return member(value, key) != nullptr; }

// The member when it is a text, an object, an array; none otherwise.
inline const std::string* text_member(const Json& value, std::string_view key)
{
    const Json* found = member(value, key);
    return found && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

inline const Json* object_member(const Json& value, std::string_view key)
{
    const Json* found = member(value, key);
    return found && found->is_object() ? found : nullptr;
}

inline const Json* array_member(const Json& value, std::string_view key)
{
    const Json* found = member(value, key);
    return found && found->is_array() ? found : nullptr;
}

// Appends a member whose key the object is known not to hold yet, without the
// linear search that insertion by key makes. The member list grows by moving its
// values: the list's own growth would copy each of them whole (its keys are const).
inline void append_new_member(Json& object, std::string key, Json value)
{
    if (!object.is_object())
        object = Json::object();
    auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    if (members.size() == members.capacity()) {
        Json::object_t::Container grown;
        grown.reserve(members.empty() ? 4 : members.size() * 2);
        for (auto& [old_key, old_value] : members)
            grown.emplace_back(old_key, std::move(old_value));
        members.swap(grown);
    }
    members.emplace_back(std::move(key), std::move(value));
}

// Sets the member: a present one is replaced in place, an absent one appended as
// `append_new_member` does (growth moves the other members, never copies them).
inline void set_member(Json& object, std::string key, Json value)
{
    if (object.is_object())
        if (auto found = object.find(key); found != object.end()) {
            *found = std::move(value);
            return;
        }
    append_new_member(object, std::move(key), std::move(value));
}

// The text with Unicode white space removed at both ends.
std::string trimmed(std::string_view text);

// Two spaces per level, members in their order; bytes that are not UTF-8 are replaced.
std::string pretty_json(const Json& value);

} // namespace lk::openapi
