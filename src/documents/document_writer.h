/*
 * Appends JSON objects and lists straight to a caller's string, without building a value first.
 * The writer holds a reference to that string, which must outlive it, and the closing brace comes
 * from its destructor.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"

namespace lk::documents {

// Writes one compact JSON object member by member: "," between members, ":" after keys.
class ObjectWriter {
public:
    explicit ObjectWriter(std::string& out) : m_out(out) { m_out += '{'; }
    // The object is complete only once the writer is gone, so a nested writer must end before the
    // outer one starts its next member.
    ~ObjectWriter() { m_out += '}'; }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    // Starts a member; its value is appended to `out` next.
    std::string& key(std::string_view key)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        append_json_string(m_out, key);
        m_out += ':';
        return m_out;
    }

    void text(std::string_view key, std::string_view value) { append_json_string(this->key(key), value); }
    void boolean(std::string_view key, bool value) { this->key(key) += value ? "true" : "false"; }
    void optional_boolean(std::string_view key, std::optional<bool> value)
    {
        // Three outcomes: none gives null, and a held false gives false.
        this->key(key) += value ? (*value ? "true" : "false") : "null";
    }
    void optional_text(std::string_view key, const std::optional<std::string>& value)
    {
        // An empty text is still a value and is written as "", not null.
        if (value)
            text(key, *value);
        else
            this->key(key) += "null";
    }

private:
    std::string& m_out;
    bool m_first = true;
};

// Appends "[" elements "]" written by `write(element, out)`.
template <typename List, typename Write>
void append_list(std::string& out, const List& list, Write write)
{
    out += '[';
    // The comma goes before each element but the first: two elements 1 and 2 give [1,2], and an
    // empty list gives [].
    bool first = true;
    for (const auto& element : list) {
        if (!first)
            out += ',';
        first = false;
        write(element, out);
    }
    out += ']';
}

} // namespace lk::documents
