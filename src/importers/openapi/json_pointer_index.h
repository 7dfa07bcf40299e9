#pragma once

#include <string_view>
#include <unordered_map>

#include "support/json.h"

namespace lk::openapi {

// JSON pointer look-ups (RFC 6901) into one document that stays unchanged. Objects
// of many members get a hash index of their keys the first time a pointer passes
// through them, so a look-up costs its pointer's length, not the objects' sizes.
class JsonPointerIndex {
public:
    explicit JsonPointerIndex(const Json& root) : m_root(&root) { }

    // None when the pointer points at nothing; "" is the whole document.
    const Json* find(std::string_view pointer);

private:
    using MemberIndex = std::unordered_map<std::string_view, const Json*>;

    const Json* child(const Json& parent, std::string_view token);
    const Json* object_member(const Json& object, std::string_view key);

    const Json* m_root;
    std::unordered_map<const Json*, MemberIndex> m_members;
};

} // namespace lk::openapi
