#pragma once

// One JSON object of the load messages, written member by member into a string: the
// separating commas, unsigned integers and floats in the load number form, texts
// escaped, optional members left out when empty.

#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "load/load_numbers.h"
#include "support/json.h"

namespace lk::load {

class LoadJsonObject {
public:
    // Opens the object with '{'; close() ends it.
    explicit LoadJsonObject(std::string& out);

    // Writes the member's name; the caller appends its value to the string returned.
    std::string& key(const char* name);

    template <typename T>
    LoadJsonObject& field(const char* name, const T& value)
    {
        append_value(key(name), value);
        return *this;
    }

    template <typename T>
    LoadJsonObject& optional_field(const char* name, const std::optional<T>& value)
    {
        if (value)
            field(name, *value);
        return *this;
    }

    void close() { m_out += '}'; }

private:
    template <typename T>
    static void append_value(std::string& out, const T& value)
    {
        if constexpr (std::same_as<T, bool>)
            out += value ? "true" : "false";
        else if constexpr (std::unsigned_integral<T>)
            append_load_unsigned(out, value);
        else if constexpr (std::floating_point<T>)
            append_load_float(out, value);
        else
            append_json_string(out, std::string_view(value));
    }

    std::string& m_out;
    bool m_first = true;
};

// [a,b,…] in the load number form.
void append_load_floats(std::string& out, std::span<const double> values);
// ["first","second"]
void append_text_pair(std::string& out, const std::pair<std::string, std::string>& pair);

} // namespace lk::load
