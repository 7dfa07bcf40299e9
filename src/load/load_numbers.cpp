/*
 * Turns numbers into the text of the load messages. append_load_float handles the sign, zero and
 * non-finite values itself, splits the rest into digits and an exponent, and picks plain or
 * scientific form by the exponent alone.
 */
#include "load/load_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace lk::load {

namespace {

constexpr int lowest_plain_exponent = -5;
constexpr int highest_plain_exponent = 15;

// The digits of a positive value and the power of ten of its first digit.
struct Digits {
    std::string digits;
    int exponent = 0;
};

// 1234.5 prints as 1.2345e+03, giving digits 12345 and exponent 3; atoi copes with the plus sign
// and the leading zero.
Digits shortest_digits(double value)
{
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    auto e = text.find('e');
    Digits out;
    for (char c : text.substr(0, e))
        if (c != '.')
            out.digits += c;
    out.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return out;
}

// Digits 25 with exponent -3 give 0.0025; digits 12 with exponent 3 are padded to 1200.0; digits
// 12345 with exponent 3 split into 1234.5.
void append_plain(std::string& out, const Digits& d)
{
    if (d.exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
        return;
    }
    auto whole = static_cast<std::size_t>(d.exponent) + 1;
    if (d.digits.size() <= whole) {
        out += d.digits;
        out.append(whole - d.digits.size(), '0');
        out += ".0";
        return;
    }
    out.append(d.digits, 0, whole);
    out += '.';
    out.append(d.digits, whole);
}

// A single digit gets no point: 1e+16, not 1.0e+16.
void append_scientific(std::string& out, const Digits& d)
{
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += d.exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(d.exponent));
}

} // namespace

void append_load_float(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Tests the sign bit rather than comparing with zero, so that negative zero comes out as -0.0.
    if (std::signbit(value))
        out += '-';
    value = std::fabs(value);
    if (value == 0) {
        out += "0.0";
        return;
    }
    Digits digits = shortest_digits(value);
    if (digits.exponent >= lowest_plain_exponent && digits.exponent <= highest_plain_exponent)
        append_plain(out, digits);
    else
        append_scientific(out, digits);
}

void append_load_unsigned(std::string& out, std::uint64_t value) { out += std::to_string(value); }

std::string load_float_text(double value)
{
    std::string out;
    append_load_float(out, value);
    return out;
}

} // namespace lk::load
