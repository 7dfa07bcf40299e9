/*
 * Serializes a Json tree to compact text by appending to one output string. write_json starts with
 * an empty string, and append_json recurses through arrays and objects, handing strings and keys
 * to append_json_string and floats to format_json_double. Floats keep a point or an exponent, so
 * they stay distinct from integers when read back, except that non-finite ones become null.
 */
#include "support/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "support/json_plain_run.h"
#include "support/utf8.h"

namespace lk {

void append_json_string(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t run_start = 0;
    // Bytes from `run_start` up to `i` are pending and get copied in one piece when something has
    // to be replaced. The loop step resumes at i + 1, so each branch must leave `i` on the last
    // byte it has dealt with.
    for (std::size_t i = json_plain_run_end(text, 0); i < text.size(); i = json_plain_run_end(text, i + 1)) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            if (std::size_t length = utf8_sequence(text, i)) {
                // A valid sequence stays in the pending run and is copied unchanged.
                i += length - 1;
                continue;
            }
            // Never invalid UTF-8 out: the bytes become U+FFFD as the page would decode them.
            out.append(text, run_start, i - run_start);
            out += "\xEF\xBF\xBD";
            // Skips the whole invalid stretch, so that one replacement character stands for it.
            i += utf8_invalid_length(text, i) - 1;
            run_start = i + 1;
            continue;
        }
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(text, run_start, i - run_start);
        run_start = i + 1;
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    // Copies what is left after the last replacement, or the whole text if there was none.
    out.append(text, run_start, text.size() - run_start);
    out += '"';
}

// JSON has no notation for infinities or NaN, hence null. Zero is handled apart so that its sign
// is kept.
std::string format_json_double(double value)
{
    if (!std::isfinite(value))
        return "null";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits and the power of ten of the first one.
    char buffer[64];
    // The shortest scientific form of a double takes at most 24 characters, so the buffer
    // suffices. For 123.45 it is `1.2345e+02`, giving digits `12345`, exponent 2 and point 3.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::string out;
    if (scientific.front() == '-') {
        out += '-';
        scientific.remove_prefix(1);
    }
    std::size_t e_at = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e_at))
        if (c != '.')
            digits += c;
    // atoi copes with the plus sign and leading zeros, as in `+02`.
    int exponent = std::atoi(std::string(scientific.substr(e_at + 1)).c_str());

    // The point stands after `point` digits (JavaScript's n).
    int count = static_cast<int>(digits.size());
    int point = exponent + 1;
    // Very large and very small values keep an exponent: 1e21 has point 22 and gives `1e+21`, 1e-7
    // has point -6 and gives `1e-7`.
    if (point > 21 || point <= -6) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        out += std::to_string(std::abs(exponent));
    } else if (point >= count) {
        // All digits stand before the point, so zeros fill the gap: 1500 has digits `15` and point
        // 4, giving `1500.0`.
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else if (point > 0) {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    } else {
        // A point of 0 or less means zeros before the first digit: 0.001 has point -2 and gets
        // two, giving `0.001`.
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    }
    return out;
}

// Appends to `out` without clearing it, which lets the recursive calls write nested values in
// place. Each nesting level uses one call.
void append_json(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: out += "null"; return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: out += format_json_double(value.get<double>()); return;
    case Json::value_t::string: append_json_string(out, value.get_ref<const std::string&>()); return;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            append_json(out, element);
        }
        out += ']';
        return;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& member : value.items()) {
            if (!first)
                out += ',';
            first = false;
            append_json_string(out, member.key());
            out += ':';
            append_json(out, member.value());
        }
        out += '}';
        return;
    }
    case Json::value_t::binary: {
        // Not made by the reader; written as the array of its bytes.
        out += '[';
        bool first = true;
        for (auto byte : value.get_binary()) {
            if (!first)
                out += ',';
            first = false;
            out += std::to_string(byte);
        }
        out += ']';
        return;
    }
    }
}

std::string write_json(const Json& value)
{
    std::string out;
    append_json(out, value);
    return out;
}

} // namespace lk
