#include "support/json_sink.h"

#include <cmath>

namespace lk {

// ---- text ----

void JsonTextSink::before_value()
{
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

void JsonTextSink::begin_object()
{
    before_value();
    m_out += '{';
    m_first.push_back(true);
}

void JsonTextSink::key(std::string_view key)
{
    if (!m_first.back())
        m_out += ',';
    m_first.back() = false;
    append_json_string(m_out, key);
    m_out += ':';
    m_after_key = true;
}

void JsonTextSink::end_object()
{
    m_first.pop_back();
    m_out += '}';
}

void JsonTextSink::begin_array()
{
    before_value();
    m_out += '[';
    m_first.push_back(true);
}

void JsonTextSink::end_array()
{
    m_first.pop_back();
    m_out += ']';
}

void JsonTextSink::null()
{
    before_value();
    m_out += "null";
}

void JsonTextSink::boolean(bool value)
{
    before_value();
    m_out += value ? "true" : "false";
}

void JsonTextSink::integer(std::int64_t value)
{
    before_value();
    m_out += std::to_string(value);
}

void JsonTextSink::unsigned_integer(std::uint64_t value)
{
    before_value();
    m_out += std::to_string(value);
}

void JsonTextSink::floating(double value)
{
    before_value();
    m_out += format_json_double(value);
}

void JsonTextSink::string(std::string_view text)
{
    before_value();
    append_json_string(m_out, text);
}

void JsonTextSink::value(const Json& value)
{
    before_value();
    append_json(m_out, value);
}

// ---- values ----

Json& JsonValueSink::place(Json value)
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
    Json& slot = container[m_key];
    slot = std::move(value);
    return slot;
}

void JsonValueSink::begin_object() { m_open.push_back(&place(Json::object())); }
void JsonValueSink::key(std::string_view key) { m_key.assign(key); }
void JsonValueSink::end_object() { m_open.pop_back(); }
void JsonValueSink::begin_array() { m_open.push_back(&place(Json::array())); }
void JsonValueSink::end_array() { m_open.pop_back(); }
void JsonValueSink::null() { place(Json()); }
void JsonValueSink::boolean(bool value) { place(Json(value)); }
void JsonValueSink::integer(std::int64_t value) { place(Json(value)); }
void JsonValueSink::unsigned_integer(std::uint64_t value) { place(Json(value)); }
void JsonValueSink::floating(double value) { place(std::isfinite(value) ? Json(value) : Json()); }
void JsonValueSink::string(std::string_view text) { place(Json(std::string(text))); }
void JsonValueSink::value(const Json& value) { place(value); }

} // namespace lk
