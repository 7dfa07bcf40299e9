#pragma once

#include <string>
#include <string_view>

namespace lk {

// The value of a hexadecimal digit of either case; -1 for any other byte.
int hex_digit_value(char c);

// "%XX" for the byte, in upper-case hexadecimal.
void append_percent_escape(std::string& out, unsigned char byte);

// Every byte `keep` does not accept written as "%XX".
template <typename Keep>
std::string percent_encode(std::string_view text, Keep keep)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (keep(static_cast<unsigned char>(c)))
            out += c;
        else
            append_percent_escape(out, static_cast<unsigned char>(c));
    }
    return out;
}

// ALPHA, DIGIT, '-', '.', '_' and '~': the bytes a URL never needs to escape.
bool is_url_unreserved(unsigned char c);

// Percent escapes decoded; an escape that is not two hexadecimal digits stays as
// written. With `plus_as_space`, as in form bodies, '+' is a space. Invalid UTF-8
// is replaced.
std::string percent_decode(std::string_view text, bool plus_as_space = false);

} // namespace lk
