/*
 * Writes JSON through one set of calls, either as compact text or as a tree in memory. The text
 * form keeps one flag per open container to decide on commas; the tree form keeps a stack of
 * pointers to the containers being filled. In both, opening a container first places it as a value
 * in its parent and then pushes its own level.
 */
#include "support/json_sink.h"

namespace lk {

// ---- text ----

namespace json_sink_detail {

void append_scalar(std::string& out, std::nullptr_t) { out += "null"; }
void append_scalar(std::string& out, bool value) { out += value ? "true" : "false"; }
void append_scalar(std::string& out, std::int64_t value) { out += std::to_string(value); }
void append_scalar(std::string& out, std::uint64_t value) { out += std::to_string(value); }
void append_scalar(std::string& out, double value) { out += format_json_double(value); }
void append_scalar(std::string& out, std::string_view text) { append_json_string(out, text); }
void append_scalar(std::string& out, const Json& value) { append_json(out, value); }

} // namespace json_sink_detail

void JsonTextOutput::before_value()
{
    // The key already wrote any comma, so its value only clears the flag.
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    if (m_first.empty())
        return;
    if (!m_first.back())
        m_out += ',';
    m_first.back() = false;
}

void JsonTextOutput::open(JsonContainer container)
{
    before_value();
    m_out += container == JsonContainer::Object ? '{' : '[';
    m_first.push_back(true);
}

void JsonTextOutput::key(std::string_view key)
{
    if (!m_first.back())
        m_out += ',';
    m_first.back() = false;
    append_json_string(m_out, key);
    m_out += ':';
    m_after_key = true;
}

void JsonTextOutput::close(JsonContainer container)
{
    m_first.pop_back();
    m_out += container == JsonContainer::Object ? '}' : ']';
}

// ---- values ----

Json& JsonValueOutput::place(Json value)
{
    if (m_open.empty()) {
        m_root = std::move(value);
        return m_root;
    }
    Json& container = *m_open.back();
    if (container.is_array()) {
        container.push_back(std::move(value));
        return container.back();
    }
    // A repeated key finds the same slot, so the last value wins.
    Json& slot = container[m_key];
    slot = std::move(value);
    return slot;
}

void JsonValueOutput::open(JsonContainer container)
{
    // The pointer stays valid because the parent gets no new value until this container is closed.
    m_open.push_back(&place(container == JsonContainer::Object ? Json::object() : Json::array()));
}

} // namespace lk
