/*
 * Writes JSON members and small arrays by appending straight to the caller's string, which must
 * outlive the object.
 */
#include "load/load_json_object.h"

namespace lk::load {

LoadJsonObject::LoadJsonObject(std::string& out) : m_out(out) { m_out += '{'; }

// The name goes out unescaped, so it must need no escaping.
std::string& LoadJsonObject::key(const char* name)
{
    // The comma goes before each member but the first, so none is left trailing.
    if (!m_first)
        m_out += ',';
    m_first = false;
    m_out += '"';
    m_out += name;
    m_out += "\":";
    return m_out;
}

void append_load_floats(std::string& out, std::span<const double> values)
{
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        append_load_float(out, values[i]);
    }
    out += ']';
}

void append_text_pair(std::string& out, const std::pair<std::string, std::string>& pair)
{
    out += '[';
    append_json_string(out, pair.first);
    out += ',';
    append_json_string(out, pair.second);
    out += ']';
}

} // namespace lk::load
