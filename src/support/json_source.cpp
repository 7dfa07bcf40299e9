/*
 * Reads typed values through one set of calls, from JSON text or from a parsed tree. The text form
 * decides by the next character and consumes input as it goes, so calls must follow the order of
 * the document. The tree form keeps a pointer to the value at hand and a stack of frames, one for
 * each open container with its next child. In both, a take that meets another kind returns the
 * error from invalid_type, and a successful enter is paired with the leave of the same container.
 */
#include "support/json_source.h"

#include <fmt/format.h>

namespace lk {

namespace {

// A leading '+' or '.' does not count, so such text ends in "expected value".
bool starts_number(char c) { return c == '-' || (c >= '0' && c <= '9'); }

std::string invalid_type_message(const Json& found, std::string_view expected)
{
    return json_invalid_type(found, expected);
}

} // namespace

// ---- JSON text ----

Result<JsonKind, JsonError> JsonTextSource::peek_kind()
{
    auto next = m_reader.peek();
    if (!next)
        return m_reader.error_next("EOF while parsing a value");
    // The first character settles the kind and the rest is not checked: `nul` gives Null here and
    // fails only when it is taken.
    switch (*next) {
    case 'n': return JsonKind::Null;
    case 't':
    case 'f': return JsonKind::Boolean;
    case '"': return JsonKind::String;
    case '[': return JsonKind::Array;
    case '{': return JsonKind::Object;
    default:
        if (starts_number(*next))
            return JsonKind::Number;
        return m_reader.error_next("expected value");
    }
}

JsonError JsonTextSource::invalid_type(std::string_view expected)
{
    auto next = m_reader.peek();
    if (!next)
        return m_reader.error_next("EOF while parsing a value");
    // A scalar is read whole so that the message can describe it. If it is malformed, its own
    // syntax error is returned instead of the type mismatch.
    Json found;
    switch (*next) {
    case 'n': {
        m_reader.bump();
        auto ident = m_reader.read_ident_rest("ull");
        if (ident.is_error())
            return ident.release_error();
        break;
    }
    case 't':
    case 'f': {
        m_reader.bump();
        auto ident = m_reader.read_ident_rest(*next == 't' ? "rue" : "alse");
        if (ident.is_error())
            return ident.release_error();
        found = *next == 't';
        break;
    }
    case '"': {
        m_reader.bump();
        auto text = m_reader.read_string_body();
        if (text.is_error())
            return text.release_error();
        found = text.release_value();
        break;
    }
    // Containers are stood for by an empty one and their text is left unread, since the message is
    // built without their contents.
    case '[': found = Json::array(); break;
    case '{': found = Json::object(); break;
    default: {
        if (!starts_number(*next))
            return m_reader.error_next("expected value");
        auto number = m_reader.read_number();
        if (number.is_error())
            return number.release_error();
        found = number.value().to_json();
    }
    }
    return m_reader.error_taken(invalid_type_message(found, expected));
}

Result<void, JsonError> JsonTextSource::take_null(std::string_view expected)
{
    // End of input goes to invalid_type as well, which reports it as an EOF error.
    auto next = m_reader.peek();
    if (!next || *next != 'n')
        return invalid_type(expected);
    m_reader.bump();
    return m_reader.read_ident_rest("ull");
}

Result<bool, JsonError> JsonTextSource::take_bool(std::string_view expected)
{
    auto next = m_reader.peek();
    if (!next || (*next != 't' && *next != 'f'))
        return invalid_type(expected);
    // The first letter is taken here and selects the letters that must follow: "rue" after 't',
    // "alse" after 'f'.
    m_reader.bump();
    TRY(m_reader.read_ident_rest(*next == 't' ? "rue" : "alse"));
    return *next == 't';
}

Result<JsonNumber, JsonError> JsonTextSource::take_number(std::string_view expected)
{
    auto next = m_reader.peek();
    if (!next || !starts_number(*next))
        return invalid_type(expected);
    // Nothing is bumped first, unlike the quote of a string, because the first character is part
    // of the number.
    return m_reader.read_number();
}

Result<std::string, JsonError> JsonTextSource::take_string(std::string_view expected)
{
    auto next = m_reader.peek();
    if (!next || *next != '"')
        return invalid_type(expected);
    m_reader.bump();
    return m_reader.read_string_body();
}

Result<void, JsonError> JsonTextSource::enter_object()
{
    // The bracket is bumped without a look at it, so the caller must already know that an object
    // comes next. The level comes first: if it is refused, neither the input nor m_first has
    // changed.
    TRY(m_reader.enter_level());
    m_reader.bump();
    m_first.push_back(true);
    return {};
}

Result<bool, JsonError> JsonTextSource::before_member(char close, const char* end_of_input, const char* no_separator)
{
    auto next = m_reader.peek();
    if (!next)
        return m_reader.error_next(end_of_input);
    // The closing bracket stays unread for the leave call. In `[1,2]` the first call returns true
    // at 1, the second steps over the comma and returns true at 2, and the third sees `]` and
    // returns false.
    if (*next == close)
        return false;
    if (m_first.back()) {
        m_first.back() = false;
    } else if (*next == ',') {
        m_reader.bump();
        next = m_reader.peek();
    } else {
        return m_reader.error_next(no_separator);
    }
    if (!next)
        return m_reader.error_next("EOF while parsing a value");
    // Only reachable after a comma, as in `[1,]`, because a bracket without one has already
    // returned false above.
    if (*next == close)
        return m_reader.error_next("trailing comma");
    return true;
}

Result<bool, JsonError> JsonTextSource::next_key(std::string& key)
{
    if (!TRY(before_member('}', "EOF while parsing an object", "expected `,` or `}`")))
        return false;
    // A true result means a character is waiting, so peek needs no check here.
    if (*m_reader.peek() != '"')
        return m_reader.error_next("key must be a string");
    m_reader.bump();
    key = TRY(m_reader.read_string_body());
    auto colon = m_reader.peek();
    if (!colon)
        return m_reader.error_next("EOF while parsing an object");
    if (*colon != ':')
        return m_reader.error_next("expected `:`");
    // With the colon gone, the member's value is the next thing any take call sees.
    m_reader.bump();
    return true;
}

Result<void, JsonError> JsonTextSource::leave_object()
{
    // Unread members are not skipped: next_key must have returned false, or anything other than
    // `}` fails here.
    auto next = m_reader.peek();
    if (!next)
        return m_reader.error_next("EOF while parsing an object");
    if (*next == ',')
        return m_reader.error_next("trailing comma");
    if (*next != '}')
        return m_reader.error_next("trailing characters");
    m_reader.bump();
    // Undoes both steps of enter_object, so the enclosing container's flag is on top again.
    m_reader.leave_level();
    m_first.pop_back();
    return {};
}

Result<void, JsonError> JsonTextSource::enter_array()
{
    // As with enter_object, the caller must have seen the opening bracket.
    TRY(m_reader.enter_level());
    m_reader.bump();
    m_first.push_back(true);
    return {};
}

Result<bool, JsonError> JsonTextSource::next_element()
{
    return before_member(']', "EOF while parsing a list", "expected `,` or `]`");
}

Result<void, JsonError> JsonTextSource::leave_array()
{
    auto next = m_reader.peek();
    if (!next)
        return m_reader.error_next("EOF while parsing a list");
    // A reader may stop early, so the character after the comma picks the message: `[1,]` gives
    // "trailing comma", while `[1,2]` left after its first element gives "trailing characters".
    if (*next == ',') {
        m_reader.bump();
        auto following = m_reader.peek();
        if (following && *following == ']')
            return m_reader.error_next("trailing comma");
        return m_reader.error_next("trailing characters");
    }
    if (*next != ']')
        return m_reader.error_next("trailing characters");
    m_reader.bump();
    m_reader.leave_level();
    m_first.pop_back();
    return {};
}

Result<std::string, JsonError> JsonTextSource::take_variant_name()
{
    auto next = m_reader.peek();
    if (!next)
        return m_reader.error_next("EOF while parsing a value");
    if (*next == '"') {
        // The string form has nothing after the name, and this makes finish_variant return at
        // once.
        m_variant_in_map = false;
        m_reader.bump();
        return m_reader.read_string_body();
    }
    if (*next != '{')
        return m_reader.error_next("expected value");
    // The map form counts as a level but pushes no m_first flag, because its single member is read
    // directly without before_member.
    TRY(m_reader.enter_level());
    m_reader.bump();
    // One flag serves the whole source, so finish_variant must run before another variant name is
    // taken.
    m_variant_in_map = true;
    std::string name = TRY(take_string("variant identifier"));
    auto colon = m_reader.peek();
    if (!colon)
        return m_reader.error_next("EOF while parsing an object");
    if (*colon != ':')
        return m_reader.error_next("expected `:`");
    m_reader.bump();
    return name;
}

Result<void, JsonError> JsonTextSource::finish_variant()
{
    if (!m_variant_in_map)
        return {};
    TRY(take_null("unit variant"));
    auto next = m_reader.peek();
    if (!next)
        return m_reader.error_next("EOF while parsing an object");
    // A second member is refused here: `{"A":null,"B":null}` stops at the comma.
    if (*next != '}')
        return m_reader.error_taken("expected value");
    m_reader.bump();
    m_reader.leave_level();
    m_variant_in_map = false;
    return {};
}

// ---- parsed values ----

Result<JsonKind, JsonError> JsonValueSource::peek_kind()
{
    switch (m_current->type()) {
    case Json::value_t::null: return JsonKind::Null;
    case Json::value_t::boolean: return JsonKind::Boolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return JsonKind::Number;
    case Json::value_t::string: return JsonKind::String;
    case Json::value_t::array: return JsonKind::Array;
    case Json::value_t::object: return JsonKind::Object;
    default: return fail("expected value");
    }
}

JsonError JsonValueSource::invalid_type(std::string_view expected)
{
    return fail(invalid_type_message(*m_current, expected));
}

Result<void, JsonError> JsonValueSource::take_null(std::string_view expected)
{
    // Taking a value does not move m_current; only next_key, next_element and the leave calls do.
    if (!m_current->is_null())
        return invalid_type(expected);
    return {};
}

Result<bool, JsonError> JsonValueSource::take_bool(std::string_view expected)
{
    if (!m_current->is_boolean())
        return invalid_type(expected);
    return m_current->get<bool>();
}

Result<JsonNumber, JsonError> JsonValueSource::take_number(std::string_view expected)
{
    JsonNumber number;
    // Unsigned is tested first because is_number_integer is also true for unsigned values.
    if (m_current->is_number_unsigned()) {
        number.kind = JsonNumber::Kind::Unsigned;
        number.unsigned_value = m_current->get<std::uint64_t>();
    } else if (m_current->is_number_integer()) {
        auto value = m_current->get<std::int64_t>();
        // Non-negative values become Unsigned however they were stored, so a signed 5 and an
        // unsigned 5 read alike, while -5 stays Signed.
        if (value >= 0) {
            number.kind = JsonNumber::Kind::Unsigned;
            number.unsigned_value = static_cast<std::uint64_t>(value);
        } else {
            number.kind = JsonNumber::Kind::Signed;
            number.signed_value = value;
        }
    } else if (m_current->is_number_float()) {
        number.kind = JsonNumber::Kind::Float;
        number.float_value = m_current->get<double>();
    } else {
        return invalid_type(expected);
    }
    return number;
}

Result<std::string, JsonError> JsonValueSource::take_string(std::string_view expected)
{
    if (!m_current->is_string())
        return invalid_type(expected);
    return m_current->get<std::string>();
}

Result<void, JsonError> JsonValueSource::enter_object()
{
    // The frame points into the caller's tree, which must stay alive and unchanged while it is
    // read.
    m_frames.push_back({m_current, m_current->cbegin()});
    return {};
}

Result<bool, JsonError> JsonValueSource::next_key(std::string& key)
{
    Frame& frame = m_frames.back();
    if (frame.next == frame.container->cend())
        return false;
    key = frame.next.key();
    m_current = &frame.next.value();
    // The frame moves on before the value is read, so a value that is skipped or left half read
    // does not disturb the iteration.
    ++frame.next;
    return true;
}

Result<void, JsonError> JsonValueSource::leave_object()
{
    // Members not yet visited are dropped without an error, unlike in leave_array. The container
    // must be fetched before the pop destroys its frame.
    m_current = m_frames.back().container;
    m_frames.pop_back();
    return {};
}

Result<void, JsonError> JsonValueSource::enter_array()
{
    m_frames.push_back({m_current, m_current->cbegin()});
    return {};
}

Result<bool, JsonError> JsonValueSource::next_element()
{
    Frame& frame = m_frames.back();
    if (frame.next == frame.container->cend())
        return false;
    m_current = &*frame.next;
    ++frame.next;
    return true;
}

Result<void, JsonError> JsonValueSource::leave_array()
{
    Frame& frame = m_frames.back();
    // All elements must have been visited: an array of 3 left after two fails with "invalid length
    // 3", and its frame stays on the stack.
    if (frame.next != frame.container->cend())
        return fail(fmt::format("invalid length {}, expected fewer elements in array", frame.container->size()));
    m_current = frame.container;
    m_frames.pop_back();
    return {};
}

Result<std::string, JsonError> JsonValueSource::take_variant_name()
{
    // Clears what an earlier variant may have left, so that the string form reaches finish_variant
    // with no value to check.
    m_variant_value = nullptr;
    if (m_current->is_string())
        return m_current->get<std::string>();
    if (!m_current->is_object())
        return invalid_type("string or map");
    // An empty object is refused too, which guarantees that the first member below exists.
    if (m_current->size() != 1)
        return fail("invalid value: map, expected map with a single key");
    auto member = m_current->cbegin();
    m_variant_value = &member.value();
    return member.key();
}

Result<void, JsonError> JsonValueSource::finish_variant()
{
    // A null pointer means the name was a plain string. Otherwise the member's value must be JSON
    // null, so `{"A":1}` yields its name first and fails only here.
    if (m_variant_value && !m_variant_value->is_null())
        return fail(invalid_type_message(*m_variant_value, "unit variant"));
    m_variant_value = nullptr;
    return {};
}

} // namespace lk
