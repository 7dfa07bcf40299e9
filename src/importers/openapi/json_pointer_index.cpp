/*
 * Follows a pointer from the document's root one token at a time, until the tokens run out or a
 * step finds nothing. Objects are searched by name, arrays by position, and other values have no
 * children. The index holds addresses and key views into the document, so the document must
 * neither change nor go away during its use.
 */
#include "importers/openapi/json_pointer_index.h"

#include <charconv>
#include <string>

namespace lk::openapi {

namespace {

// Objects this small are searched directly: building an index costs more.
constexpr std::size_t indexed_from_size = 16;

// One pass from left to right, so a decoded character is not read again: "~01" gives "~1", not
// "/".
std::string unescape_token(std::string_view token)
{
    std::string out;
    out.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
            out += token[i + 1] == '0' ? '~' : '/';
            ++i;
        } else {
            out += token[i];
        }
    }
    return out;
}

} // namespace

const Json* JsonPointerIndex::find(std::string_view pointer)
{
    const Json* current = m_root;
    if (pointer.empty())
        return current;
    if (pointer.front() != '/')
        return nullptr;
    std::size_t start = 1;
    while (current) {
        std::size_t end = pointer.find('/', start);
        std::string_view raw = pointer.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The unescaped text is a temporary that lives until child returns; that is enough, as
        // child keeps no view of the token.
        current = child(
            *current, raw.find('~') == std::string_view::npos ? raw : std::string_view(unescape_token(raw)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return current;
}

const Json* JsonPointerIndex::child(const Json& parent, std::string_view token)
{
    if (parent.is_object())
        return object_member(parent, token);
    if (!parent.is_array())
        return nullptr;
    // "0" is a position, "01" is not. Below, "3x" and "-" fail as well, as the number must use up
    // the whole token.
    if (token.empty() || (token.size() > 1 && token.front() == '0'))
        return nullptr;
    std::size_t index = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), index);
    if (error != std::errc() || end != token.data() + token.size() || index >= parent.size())
        return nullptr;
    return &parent[index];
}

const Json* JsonPointerIndex::object_member(const Json& object, std::string_view key)
{
    const auto& members = object.get_ref<const Json::object_t&>();
    if (members.size() < indexed_from_size) {
        for (const auto& [name, value] : members)
            if (name == key)
                return &value;
        return nullptr;
    }
    auto [slot, inserted] = m_members.try_emplace(&object);
    if (inserted) {
        slot->second.reserve(members.size());
        // With equal names emplace keeps the first, the one the direct search would return.
        for (const auto& [name, value] : members)
            slot->second.emplace(name, &value);
    }
    auto found = slot->second.find(key);
    return found == slot->second.end() ? nullptr : found->second;
}

} // namespace lk::openapi
