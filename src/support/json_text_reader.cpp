/*
 * Parses JSON strictly, either into a tree or token by token, over one text view and a byte index
 * that all methods share. read_value picks a branch from the byte that peek returns and recurses
 * through read_object and read_array, while skip_value walks the same grammar with its own list of
 * open containers and builds nothing. Reading and skipping share string_body and scan_number, so
 * both accept the same strings and numbers. Error positions come from the index, so whether a byte
 * has been taken decides which error helper fits. A caller that wants exactly one value calls
 * finish after it.
 */
#include "support/json_text_reader.h"
#include "support/json_plain_run.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "support/percent_encoding.h"

namespace lk {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Puts six payload bits in each continuation byte and the rest in the lead: U+20AC gives E2 82 AC.
// The code point is not checked here; scan_escape refuses a lone surrogate and joins a pair before
// it calls.
void append_utf8(std::string& out, std::uint32_t code_point)
{
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 (overlong forms,
// surrogates and code points above U+10FFFF are not well-formed).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = 0;
    // Only the second byte ever has a narrower range than 80 to BF. After E0 and F0 the raised
    // minimum rules out overlong forms, after ED the lowered maximum stops before the surrogates,
    // and after F4 it stops at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2. An ASCII byte also
    // ends in the 0 branch, which is why string_body handles bytes below 0x80 before calling.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its continuation bytes are read.
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

// read_number fills only the field that matches `kind`, so the choice here must agree with it;
// another field would give its default 0.
Json JsonNumber::to_json() const
{
    switch (kind) {
    case Kind::Unsigned: return Json(unsigned_value);
    case Kind::Signed: return Json(signed_value);
    case Kind::Float: break;
    }
    return Json(float_value);
}

// Moves the index past the whitespace for good. A second call returns the same byte, and
// error_next called afterwards points at that byte, not at the blanks before it.
std::optional<char> JsonTextReader::peek()
{
    // Indentation goes eight spaces at a time.
    constexpr std::uint64_t spaces = 0x2020202020202020ull;
    std::uint64_t word = 0;
    // The size check comes first so that the copy stays inside the text. memcpy works at any
    // alignment, and byte order does not matter because the eight bytes compared are all equal.
    // Shorter runs and other blanks are left to the next loop.
    while (m_index + 8 <= m_text.size() && (std::memcpy(&word, m_text.data() + m_index, 8), word == spaces))
        m_index += 8;
    while (m_index < m_text.size() && is_blank(m_text[m_index]))
        ++m_index;
    if (m_index == m_text.size())
        return std::nullopt;
    return m_text[m_index];
}

JsonError JsonTextReader::error_at(std::size_t offset, std::string message) const
{
    // Lines count from 1; the column is the count of bytes of the line up to `offset`.
    std::size_t line_start = 0;
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (m_text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return JsonError {std::move(message), line, offset - line_start};
}

JsonError JsonTextReader::error_taken(std::string message) const { return error_at(m_index, std::move(message)); }

JsonError JsonTextReader::error_next(std::string message) const
{
    // Adding 1 counts the byte that has not been taken yet. At the end of the text there is none,
    // so the offset stays at the size.
    return error_at(std::min(m_text.size(), m_index + 1), std::move(message));
}

// The counter starts one above the allowed depth and fails on reaching 0: from 128, 127 nested
// levels pass and the 128th is refused. The refused level is given back here because it was never
// entered and gets no leave_level.
Result<void, JsonError> JsonTextReader::enter_level()
{
    if (--m_remaining_depth == 0) {
        ++m_remaining_depth;
        return error_next("recursion limit exceeded");
    }
    return {};
}

Result<void, JsonError> JsonTextReader::read_ident_rest(std::string_view rest)
{
    for (char expected : rest) {
        if (m_index == m_text.size())
            return error_taken("EOF while parsing a value");
        // Taken before it is compared, so that error_taken points at the letter that differs:
        // `nulx` fails at column 4.
        char next = m_text[m_index++];
        if (next != expected)
            return error_taken("expected ident");
    }
    return {};
}

// Resolves one escape whose backslash is already taken and leaves the index after its last byte.
// With a null `out` the same checks run and nothing is stored.
Result<void, JsonError> JsonTextReader::scan_escape(std::string* out)
{
    auto read_hex = [&]() -> Result<std::uint32_t, JsonError> {
        // The index is at most the text's size here, so the subtraction cannot wrap. When fewer
        // than four bytes are left, the index moves to the end and the error is placed there.
        if (m_text.size() - m_index < 4) {
            m_index = m_text.size();
            return error_taken("EOF while parsing a string");
        }
        std::uint32_t value = 0;
        bool valid = true;
        for (int i = 0; i < 4; ++i) {
            int digit = hex_digit_value(m_text[m_index + i]);
            // A bad digit does not stop the loop, so the error is placed at the fourth digit
            // whichever one was bad. It counts as 0 in a sum that is then dropped.
            valid = valid && digit >= 0;
            value = value * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
        }
        m_index += 4;
        if (!valid)
            return error_taken("invalid escape");
        return value;
    };

    if (m_index == m_text.size())
        return error_taken("EOF while parsing a string");
    char escape = m_text[m_index++];
    char plain = 0;
    switch (escape) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': {
        std::uint32_t unit = TRY(read_hex());
        // A trailing surrogate that comes first has no partner; let through, it would make
        // append_utf8 write bytes that are not well-formed UTF-8.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return error_taken("lone leading surrogate in hex escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A leading surrogate must be followed by an escaped trailing one.
            if (m_index == m_text.size())
                return error_taken("EOF while parsing a string");
            if (m_text[m_index] != '\\') {
                ++m_index;
                return error_taken("unexpected end of hex escape");
            }
            ++m_index;
            if (m_index == m_text.size())
                return error_taken("EOF while parsing a string");
            if (m_text[m_index] != 'u') {
                ++m_index;
                return error_taken("unexpected end of hex escape");
            }
            ++m_index;
            std::uint32_t trailing = TRY(read_hex());
            if (trailing < 0xDC00 || trailing > 0xDFFF)
                return error_taken("lone leading surrogate in hex escape");
            // Each half carries ten bits of the distance above 0x10000: D83D followed by DE00
            // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is then written as one four-byte
            // sequence.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (trailing - 0xDC00);
        }
        if (out)
            append_utf8(*out, unit);
        return {};
    }
    default: return error_taken("invalid escape");
    }
    if (out)
        *out += plain;
    return {};
}

// Copies in runs, with `run_start` at the first byte not yet appended. For `ab\ncd"` it appends
// `ab`, lets scan_escape add the newline, restarts the run at `c` and appends `cd` at the quote.
// With a null `out` the loop checks everything and copies nothing.
Result<void, JsonError> JsonTextReader::string_body(std::string* out)
{
    std::size_t run_start = m_index;
    auto flush = [&] {
        if (out)
            out->append(m_text.substr(run_start, m_index - run_start));
    };
    while (true) {
        m_index = json_plain_run_end(m_text, m_index);
        if (m_index == m_text.size())
            return error_taken("EOF while parsing a string");
        auto byte = static_cast<unsigned char>(m_text[m_index]);
        if (byte == '"') {
            // Has to come before the index moves, or the quote would end up in the result. The
            // same order matters for the backslash below.
            flush();
            ++m_index;
            return {};
        }
        if (byte == '\\') {
            flush();
            ++m_index;
            TRY(scan_escape(out));
            run_start = m_index;
            continue;
        }
        if (byte < 0x20) {
            ++m_index;
            return error_taken("control character (\\u0000-\\u001F) found while parsing a string");
        }
        // An ASCII byte that needs no treatment stays in the current run; stepping over it keeps
        // the loop moving.
        if (byte < 0x80) {
            ++m_index;
            continue;
        }
        std::size_t length = utf8_sequence_length(m_text, m_index);
        if (length == 0) {
            ++m_index;
            return error_taken("invalid unicode code point");
        }
        // The checked sequence also stays in the run and is copied unchanged by the next flush.
        m_index += length;
    }
}

Result<std::string, JsonError> JsonTextReader::read_string_body()
{
    std::string out;
    TRY(string_body(&out));
    return out;
}

Result<void, JsonError> JsonTextReader::skip_string_body() { return string_body(nullptr); }

// Checks the grammar and moves past the number without computing it. The index must be at an
// existing byte, since the first access has no bounds check. What follows the number is left to
// the caller: in `1x` the scan succeeds after the 1.
Result<void, JsonError> JsonTextReader::scan_number(bool& is_integer)
{
    is_integer = true;
    if (m_text[m_index] == '-')
        ++m_index;
    if (m_index == m_text.size())
        return error_taken("EOF while parsing a value");
    char first = m_text[m_index++];
    if (first == '0') {
        // Only one leading zero.
        if (m_index < m_text.size() && is_digit(m_text[m_index]))
            return error_next("invalid number");
    } else if (is_digit(first)) {
        while (m_index < m_text.size() && is_digit(m_text[m_index]))
            ++m_index;
    } else {
        return error_taken("invalid number");
    }
    if (m_index < m_text.size() && m_text[m_index] == '.') {
        is_integer = false;
        ++m_index;
        if (m_index == m_text.size())
            return error_taken("EOF while parsing a value");
        if (!is_digit(m_text[m_index]))
            return error_next("invalid number");
        while (m_index < m_text.size() && is_digit(m_text[m_index]))
            ++m_index;
    }
    if (m_index < m_text.size() && (m_text[m_index] == 'e' || m_text[m_index] == 'E')) {
        is_integer = false;
        ++m_index;
        if (m_index < m_text.size() && (m_text[m_index] == '+' || m_text[m_index] == '-'))
            ++m_index;
        if (m_index == m_text.size())
            return error_taken("EOF while parsing a value");
        // The bad byte is taken here, so error_taken fits; the fraction above leaves it untaken
        // and uses error_next. Both name the column of the offending byte.
        if (!is_digit(m_text[m_index++]))
            return error_taken("invalid number");
        while (m_index < m_text.size() && is_digit(m_text[m_index]))
            ++m_index;
    }
    return {};
}

// Tries 64-bit integers first and falls back to double: 18446744073709551615 stays exact, while
// 18446744073709551616 becomes a float.
Result<JsonNumber, JsonError> JsonTextReader::read_number()
{
    std::size_t start = m_index;
    bool is_integer = true;
    TRY(scan_number(is_integer));
    std::string_view lexeme = m_text.substr(start, m_index - start);
    bool negative = lexeme.front() == '-';
    JsonNumber number;

    if (is_integer) {
        std::string_view digits = negative ? lexeme.substr(1) : lexeme;
        std::uint64_t magnitude = 0;
        auto [end, errc] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        if (errc == std::errc() && end == digits.data() + digits.size()) {
            if (!negative) {
                number.kind = JsonNumber::Kind::Unsigned;
                number.unsigned_value = magnitude;
                return number;
            }
            // -0 and negatives beyond 64 bits become floats.
            constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
            // The negative range reaches one further than the positive. For -9223372036854775808
            // the magnitude equals `limit`, which does not fit std::int64_t, so the minimum is
            // given directly instead of by negation. Zero is left out because an integer cannot
            // keep the sign of -0.
            if (magnitude != 0 && magnitude <= limit) {
                number.kind = JsonNumber::Kind::Signed;
                number.signed_value = magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                                         : -static_cast<std::int64_t>(magnitude);
                return number;
            }
        }
    }

    number.kind = JsonNumber::Kind::Float;
    double value = 0;
    // Parses the whole lexeme, sign included, so that -0 comes out as -0.0.
    auto [end, errc] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
    // from_chars gives this one error for overflow and underflow alike and leaves `value`
    // unchanged. The decimal power of the first nonzero digit tells the two apart.
    if (errc == std::errc::result_out_of_range) {
        // Tiny values become zero; huge ones are refused.
        std::size_t exponent_at = lexeme.find_first_of("eE");
        std::string_view mantissa = lexeme.substr(0, exponent_at);
        long long exponent = 0;
        if (exponent_at != std::string_view::npos) {
            std::string_view text = lexeme.substr(exponent_at + 1);
            // from_chars accepts a leading minus but no plus.
            if (!text.empty() && text.front() == '+')
                text.remove_prefix(1);
            auto [e_end, e_errc] = std::from_chars(text.data(), text.data() + text.size(), exponent);
            // An exponent too large for long long is pinned at half the range, which leaves room
            // to add the digit's position below without overflow.
            if (e_errc == std::errc::result_out_of_range)
                exponent = text.front() == '-' ? std::numeric_limits<long long>::min() / 2
                                               : std::numeric_limits<long long>::max() / 2;
            (void)e_end;
        }
        std::size_t first_significant = mantissa.find_first_of("123456789");
        std::size_t point = mantissa.find('.');
        if (point == std::string_view::npos)
            point = mantissa.size();
        // `0.001e400` has its 1 at index 4 and the point at index 1, so the power is 400 + (1 - 4)
        // = 397 and the number is refused. `1e-400` gives -400 + (1 - 0 - 1) = -400 and becomes
        // zero. A mantissa of zeros is zero whatever its exponent, so it is pinned low.
        long long magnitude = first_significant == std::string_view::npos ? std::numeric_limits<long long>::min() / 2
                                                                          : exponent +
                (static_cast<long long>(point) - static_cast<long long>(first_significant) -
                    (first_significant > point ? 0 : 1));
        if (magnitude > 0)
            return error_taken("number out of range");
        // The sign outlives the underflow: `-1e-400` becomes -0.0.
        value = negative ? -0.0 : 0.0;
    } else if (errc != std::errc() || !std::isfinite(value)) {
        return error_taken("number out of range");
    }
    number.float_value = value;
    return number;
}

// Whether the member just pushed at the top of the stack repeats a key of the
// members from `first` on: small objects compare in place, large ones keep a set.
bool JsonTextReader::repeats_key(std::size_t first, MemberIndex& index)
{
    const std::size_t last = m_members.size() - 1;
    const std::string& key = m_members[last].first;
    // The first 16 members are compared one by one. The 17th finds the set empty and enters the 16
    // before it; after that each call adds just its own member.
    if (last - first < 16) {
        for (std::size_t i = first; i < last; ++i)
            if (m_members[i].first == key)
                return true;
        return false;
    }
    if (index.empty())
        for (std::size_t i = first; i < last; ++i)
            index.insert(i);
    // The set holds positions and hashes the keys found there, so it stays valid when `m_members`
    // grows and moves its elements. A failed insert means that an equal key is already present.
    return !index.insert(last).second;
}

// The members from `first` on move into one object, sized once.
Json JsonTextReader::take_members(std::size_t first)
{
    Json object = Json::object();
    // Appends straight to the underlying container; repeats_key has already refused duplicates, so
    // no key needs looking up.
    auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    members.reserve(m_members.size() - first);
    for (std::size_t i = first; i < m_members.size(); ++i)
        members.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
    // Only this object's slots go. Members of enclosing objects lie below `first`, and the one
    // whose value was just read is on top again.
    m_members.resize(first);
    return object;
}

Result<Json, JsonError> JsonTextReader::read_object()
{
    // Comes before the brace is taken, so that a depth error points at the brace.
    TRY(enter_level());
    bump();
    // Members wait on the reader's stack until the object closes: the object's own
    // list is then filled once, never grown (growing it would copy every member).
    const std::size_t first_member = m_members.size();
    auto hash = [this](std::size_t i) { return std::hash<std::string>()(m_members[i].first); };
    auto equal = [this](std::size_t a, std::size_t b) { return m_members[a].first == m_members[b].first; };
    MemberIndex index(0, hash, equal);
    bool first = true;
    // The stack is shared with the enclosing objects, so each failure below goes through here to
    // remove what this object pushed.
    auto fail = [&](JsonError error) -> Result<Json, JsonError> {
        m_members.resize(first_member);
        return error;
    };
    while (true) {
        auto next = peek();
        if (!next)
            return fail(error_next("EOF while parsing an object"));
        if (*next == '}') {
            if (!first)
                return fail(error_next("trailing comma"));
            break;
        }
        if (!first) {
            if (*next != ',')
                return fail(error_next("expected `,` or `}`"));
            bump();
            next = peek();
            if (!next)
                return fail(error_next("EOF while parsing a value"));
            if (*next == '}')
                return fail(error_next("trailing comma"));
        }
        first = false;
        if (*next != '"')
            return fail(error_next("key must be a string"));
        bump();
        auto key = read_string_body();
        if (key.is_error())
            return fail(key.release_error());
        // The key is pushed with a null value before the value is read: repeats_key looks at the
        // top of the stack, and objects nested in the value push above this slot and remove their
        // members again. That is why back() is this member once read_value returns.
        m_members.emplace_back(key.release_value(), Json());
        if (repeats_key(first_member, index))
            return fail(error_taken(fmt::format("duplicate key `{}`", m_members.back().first)));
        auto colon = peek();
        if (!colon)
            return fail(error_next("EOF while parsing an object"));
        if (*colon != ':')
            return fail(error_next("expected `:`"));
        bump();
        auto value = read_value();
        if (value.is_error())
            return fail(value.release_error());
        m_members.back().second = value.release_value();
        // The loop's next turn wants "," or "}".
        auto after = peek();
        if (!after)
            return fail(error_next("EOF while parsing an object"));
        if (*after == '}')
            break;
        // The comma is only looked at here; the next turn takes it and checks that no `}` follows.
        if (*after != ',')
            return fail(error_next("expected `,` or `}`"));
    }
    bump();
    leave_level();
    return take_members(first_member);
}

// Follows the same steps as read_object, but the array itself tells whether a comma is due: it is
// once an element is in. Elements go directly into the array, so a failure has nothing of its own
// to remove from `m_members`.
Result<Json, JsonError> JsonTextReader::read_array()
{
    TRY(enter_level());
    bump();
    Json array = Json::array();
    while (true) {
        auto next = peek();
        if (!next)
            return error_next("EOF while parsing a list");
        if (*next == ']') {
            if (!array.empty())
                return error_next("trailing comma");
            break;
        }
        if (!array.empty()) {
            if (*next != ',')
                return error_next("expected `,` or `]`");
            bump();
            next = peek();
            if (!next)
                return error_next("EOF while parsing a value");
            if (*next == ']')
                return error_next("trailing comma");
        }
        array.push_back(TRY(read_value()));
        auto after = peek();
        if (!after)
            return error_next("EOF while parsing a list");
        if (*after == ']')
            break;
        if (*after != ',')
            return error_next("expected `,` or `]`");
    }
    bump();
    leave_level();
    return array;
}

// The first byte alone decides. Literals and strings have it taken here, but arrays, objects and
// numbers need it untaken: enter_level reports errors at it and scan_number reads it. enter_level
// also bounds the recursion.
Result<Json, JsonError> JsonTextReader::read_value()
{
    auto next = peek();
    if (!next)
        return error_next("EOF while parsing a value");
    switch (*next) {
    case 'n':
        bump();
        TRY(read_ident_rest("ull"));
        return Json(nullptr);
    case 't':
        bump();
        TRY(read_ident_rest("rue"));
        return Json(true);
    case 'f':
        bump();
        TRY(read_ident_rest("alse"));
        return Json(false);
    case '"': bump(); return Json(TRY(read_string_body()));
    case '[': return read_array();
    case '{': return read_object();
    default:
        if (*next == '-' || is_digit(*next))
            return TRY(read_number()).to_json();
        return error_next("expected value");
    }
}

// Uses the `open` list instead of recursion, so depth costs one char per level and does not touch
// `m_remaining_depth`. Keys are checked as strings but not for repeats. In `[1,{}]`, `[` is
// pushed, 1 scanned, the comma taken and `{` pushed; then the inner loop closes both containers
// and returns once the list is empty.
Result<void, JsonError> JsonTextReader::skip_value()
{
    // Containers open around the value being skipped: '[' or '{'.
    std::vector<char> open;
    while (true) {
        // One value.
        auto next = peek();
        if (!next)
            return error_next("EOF while parsing a value");
        bool opened = false;
        switch (*next) {
        case 'n':
            bump();
            TRY(read_ident_rest("ull"));
            break;
        case 't':
            bump();
            TRY(read_ident_rest("rue"));
            break;
        case 'f':
            bump();
            TRY(read_ident_rest("alse"));
            break;
        case '"':
            bump();
            TRY(skip_string_body());
            break;
        case '[':
        case '{':
            bump();
            open.push_back(*next);
            opened = true;
            break;
        default: {
            if (*next != '-' && !is_digit(*next))
                return error_next("expected value");
            bool is_integer = true;
            TRY(scan_number(is_integer));
        }
        }

        // What follows: a container's end, a separator, or the first member.
        bool accept_separator = !opened;
        // Turns again after each closed container, because that container is itself a finished
        // value in the one around it. Right after an opening bracket no separator is accepted, so
        // the comma in `[,` reaches the switch above and fails as "expected value".
        while (true) {
            if (open.empty())
                return {};
            char container = open.back();
            char closer = container == '[' ? ']' : '}';
            auto after = peek();
            if (!after)
                return error_next(container == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
            if (*after == closer) {
                bump();
                open.pop_back();
                accept_separator = true;
                continue;
            }
            if (accept_separator) {
                if (*after != ',')
                    return error_next(container == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
                bump();
                auto following = peek();
                // If the text ends after the comma, the peek for the next key or value reports it.
                if (following && *following == closer)
                    return error_next("trailing comma");
            }
            break;
        }
        // The key and colon are consumed here, so the outer loop starts each turn at a value.
        if (open.back() == '{') {
            auto key = peek();
            if (!key)
                return error_next("EOF while parsing an object");
            if (*key != '"')
                return error_next("key must be a string");
            bump();
            TRY(skip_string_body());
            auto colon = peek();
            if (!colon)
                return error_next("EOF while parsing an object");
            if (*colon != ':')
                return error_next("expected `:`");
            bump();
        }
    }
}

// Belongs after a whole value, since read_value and skip_value stop right behind it: `1 2` reads
// as 1 and fails only here.
Result<void, JsonError> JsonTextReader::finish()
{
    if (peek())
        return error_next("trailing characters");
    return {};
}

} // namespace lk
