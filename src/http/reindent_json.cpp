/*
 * Lays out JSON text again without building a document tree: it copies strings and literals as
 * they are, drops the old blanks and adds its own around brackets, commas and colons. A stack of
 * expected closing brackets checks the nesting, and `depth` equals its size between tokens. This
 * is a light check and not a full JSON parser.
 */
#include "http/reindent_json.h"

#include <algorithm>
#include <vector>

namespace lk::http {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool ends_literal(char c)
{
    return is_blank(c) || c == '"' || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}';
}

// Checks characters, not grammar: enough for true, null or -1.5e+3, but the order of the
// characters is not examined.
bool literal_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
        c == '.';
}

void new_line(std::string& out, std::size_t depth)
{
    out += '\n';
    // The cap stops at 32 levels, or 64 spaces, so a line at depth 40 also gets 64.
    out.append(2 * std::min(depth, reindent_max_indent_levels), ' ');
}

} // namespace

std::string reindent_json(std::string_view input)
{
    std::string out;
    out.reserve(input.size() + input.size() / 4);
    std::vector<char> closers;
    std::size_t depth = 0;
    std::size_t i = 0;
    const std::size_t n = input.size();
    auto fail = [&] { return std::string(input); };
    while (i < n) {
        char b = input[i];
        if (is_blank(b)) {
            ++i;
            continue;
        }
        if (b == '"') {
            std::size_t j = i + 1;
            // A backslash skips the byte after it, so an escaped quote does not end the string. A
            // backslash as the last byte moves `j` past `n`, which counts as unterminated.
            while (j < n && input[j] != '"')
                j += input[j] == '\\' ? 2 : 1;
            if (j >= n)
                return fail();
            out.append(input.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        if (b == '{' || b == '[') {
            char closer = b == '{' ? '}' : ']';
            // Looks ahead past blanks so that an empty container stays on one line, as {} or [].
            std::size_t j = i + 1;
            while (j < n && is_blank(input[j]))
                ++j;
            if (j < n && input[j] == closer) {
                out += b;
                out += closer;
                i = j + 1;
                continue;
            }
            out += b;
            closers.push_back(closer);
            new_line(out, depth + 1);
            ++depth;
            ++i;
            continue;
        }
        if (b == '}' || b == ']') {
            if (closers.empty() || closers.back() != b)
                return fail();
            closers.pop_back();
            new_line(out, depth - 1);
            out += b;
            --depth;
            ++i;
            continue;
        }
        if (b == ',') {
            if (closers.empty())
                return fail();
            out += ',';
            new_line(out, depth);
            ++i;
            continue;
        }
        if (b == ':') {
            out += ": ";
            ++i;
            continue;
        }
        // `b` cannot end a literal here, so the loop below either fails or advances at least one
        // byte.
        std::size_t j = i;
        while (j < n && !ends_literal(input[j])) {
            if (!literal_byte(input[j]))
                return fail();
            ++j;
        }
        out.append(input.substr(i, j - i));
        i = j;
    }
    if (!closers.empty())
        return fail();
    return out;
}

} // namespace lk::http
