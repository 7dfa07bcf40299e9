#pragma once

// The one codec of records and their parts: a type's JSON form is described once and
// both its reader and its writer come from that description.
//
// A type has a form when `JsonCodec<T>` has
//     static Result<T, JsonError> read(JsonSource&);
//     static void write(JsonSink&, const T&);
// Texts, booleans, integers, floats, free values, optionals (null = none), pairs,
// lists and maps keyed by text come with it; a record lists its fields once:
//
//     static constexpr std::array point_fields {
//         json_field<&Point::x>("x", JsonPresence::Required),
//         json_field<&Point::label>("label", JsonOmit::WhenEmpty),
//     };
//     template <> struct JsonCodec<Point> {
//         static Result<Point, JsonError> read(JsonSource& s) { return read_json_record(s, "struct Point", point_fields); }
//         static void write(JsonSink& s, const Point& p) { write_json_record(s, p, point_fields); }
//     };
//
// Reading: from JSON text in one pass (failures carry the position) or from an already
// parsed value (no position), written once for both sources. A record is an object
// whose keys are compared exactly; an unknown key's value is skipped (checked, no
// depth limit); a known key met twice fails with "duplicate field `k`"; a missing key
// keeps the record's default, a missing required one fails with "missing field `k`"
// (the first in declaration order); a field marked `JsonNull::IsAbsent` reads null as
// if its key were not there. An array of the fields in declaration order is
// accepted too: from text always, from a parsed value only where the record says so
// (`JsonPositional::Always`); missing trailing elements keep their defaults and an
// element beyond the last field fails.
//
// Writing: the fields in declaration order, each always or, with `JsonOmit::WhenEmpty`,
// only when it holds something (not none, not "", not [], not the type's default);
// to compact text (`write_json_text`) or to a value (`write_json_value`).

#include <array>
#include <bitset>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/json.h"
#include "support/json_sink.h"
#include "support/json_source.h"
#include "support/result.h"

namespace lk {

template <typename T>
struct JsonCodec;

// Declares, within namespace lk, the codec of a type whose two functions its .cpp
// defines from the type's field table.
#define LK_JSON_CODEC(Type)                                      \
    template <>                                                  \
    struct JsonCodec<Type> {                                     \
        static Result<Type, JsonError> read(JsonSource& source); \
        static void write(JsonSink& sink, const Type& value);    \
    }

// Defines, within namespace lk, the codec declared with LK_JSON_CODEC of a record read
// and written by its field table; `expected` names it in failures ("struct Body").
#define LK_JSON_RECORD_CODEC(Type, expected, fields)                  \
    Result<Type, JsonError> JsonCodec<Type>::read(JsonSource& source) \
    {                                                                 \
        return read_json_record(source, expected, fields);            \
    }                                                                 \
    void JsonCodec<Type>::write(JsonSink& sink, const Type& value) { write_json_record(sink, value, fields); }

enum class JsonPresence { Optional, Required };

// Whether a null is read as the field's value, or as if the field's key were not there.
enum class JsonNull { IsValue, IsAbsent };

// Whether a field is left out of the written record when it holds nothing.
enum class JsonOmit { Never, WhenEmpty };

// Where a record may come as an array of its fields: wherever the source accepts it
// (JSON text), or from every source (parsed values too).
enum class JsonPositional { SourceDefault, Always };

template <typename Record>
struct JsonField {
    std::string_view key;
    Result<void, JsonError> (*read)(JsonSource&, Record&);
    void (*write)(JsonSink&, const Record&);
    JsonPresence presence = JsonPresence::Optional;
    // True when the field is left out; none: always written.
    bool (*omitted)(const Record&) = nullptr;
    JsonNull null = JsonNull::IsValue;
};

namespace json_detail {

template <typename>
struct MemberPointer;

template <typename Class, typename Member>
struct MemberPointer<Member Class::*> {
    using ClassType = Class;
    using MemberType = Member;
};

// The member reached through a path of member pointers (a member of a member...).
template <auto First, auto... Rest, typename Object>
constexpr auto& member_at(Object& object)
{
    if constexpr (sizeof...(Rest) == 0)
        return object.*First;
    else
        return member_at<Rest...>(object.*First);
}

template <auto First, auto... Rest>
struct MemberPath {
    using Record = typename MemberPointer<decltype(First)>::ClassType;
    using Member = std::remove_cvref_t<decltype(member_at<First, Rest...>(std::declval<Record&>()))>;
};

// clang-format off
template <typename T>
concept HasEmpty = requires(const T& value) {
    { value.empty() } -> std::convertible_to<bool>;
};
// clang-format on

template <typename T>
bool is_empty(const T& value)
{
    if constexpr (requires { value.has_value(); })
        return !value.has_value();
    else if constexpr (HasEmpty<T>)
        return value.empty();
    else if constexpr (std::equality_comparable<T>)
        return value == T {};
    else
        return false; // a record that cannot be compared is never empty
}

} // namespace json_detail

// A field of the member at `Path` (usually one member pointer), read and written
// with the codec of the member's type.
template <auto... Path>
constexpr auto json_field(
    std::string_view key, JsonPresence presence = JsonPresence::Optional, JsonOmit omit = JsonOmit::Never)
{
    using Types = json_detail::MemberPath<Path...>;
    using Record = typename Types::Record;
    using Member = typename Types::Member;
    bool (*omitted)(const Record&) = nullptr;
    if (omit == JsonOmit::WhenEmpty)
        omitted = [](const Record& record) { return json_detail::is_empty(json_detail::member_at<Path...>(record)); };
    return JsonField<Record> {
        key,
        [](JsonSource& source, Record& record) -> Result<void, JsonError> {
            json_detail::member_at<Path...>(record) = TRY(JsonCodec<Member>::read(source));
            return {};
        },
        [](JsonSink& sink, const Record& record) {
            JsonCodec<Member>::write(sink, json_detail::member_at<Path...>(record));
        },
        presence,
        omitted,
    };
}

template <auto... Path>
constexpr auto json_field(std::string_view key, JsonOmit omit)
{
    return json_field<Path...>(key, JsonPresence::Optional, omit);
}

template <auto... Path>
constexpr auto json_field(std::string_view key, JsonPresence presence, JsonNull null)
{
    auto field = json_field<Path...>(key, presence);
    field.null = null;
    return field;
}

// A field read and written by functions of its own (a value checked as it is read...).
template <typename Record>
constexpr JsonField<Record> json_field_with(std::string_view key, Result<void, JsonError> (*read)(JsonSource&, Record&),
    void (*write)(JsonSink&, const Record&), JsonPresence presence = JsonPresence::Optional)
{
    return JsonField<Record> {key, read, write, presence};
}

namespace json_detail {

// Reads one field's value into the record; false when a null stood for an absent field.
template <typename Record>
Result<bool, JsonError> read_field(JsonSource& source, const JsonField<Record>& field, Record& record)
{
    if (field.null == JsonNull::IsAbsent && TRY(source.peek_kind()) == JsonKind::Null) {
        TRY(source.take_null("option"));
        return false;
    }
    TRY(field.read(source, record));
    return true;
}

} // namespace json_detail

// Reads one record; `record` holds the defaults. `expected` names it in failures
// ("struct RequestData").
template <typename Record, std::size_t N>
Result<Record, JsonError> read_json_record(JsonSource& source, std::string_view expected,
    const std::array<JsonField<Record>, N>& fields, JsonPositional positional = JsonPositional::SourceDefault,
    Record record = Record {})
{
    JsonKind kind = TRY(source.peek_kind());
    if (kind == JsonKind::Object) {
        TRY(source.enter_object());
        std::bitset<N> met; // keys met
        std::bitset<N> seen; // fields read (not a null standing for an absent one)
        std::string key;
        while (TRY(source.next_key(key))) {
            std::size_t index = 0;
            while (index < N && fields[index].key != key)
                ++index;
            if (index == N) {
                TRY(source.skip_value());
                continue;
            }
            if (met[index])
                return source.fail(json_duplicate_field(key));
            met.set(index);
            if (TRY(json_detail::read_field(source, fields[index], record)))
                seen.set(index);
        }
        TRY(source.leave_object());
        for (std::size_t index = 0; index < N; ++index)
            if (fields[index].presence == JsonPresence::Required && !seen[index])
                return source.fail(json_missing_field(fields[index].key));
        return record;
    }
    if (kind == JsonKind::Array && (positional == JsonPositional::Always || source.accepts_positional_records())) {
        TRY(source.enter_array());
        std::size_t count = 0;
        while (count < N && TRY(source.next_element())) {
            if (!TRY(json_detail::read_field(source, fields[count], record)) &&
                fields[count].presence == JsonPresence::Required)
                return source.fail(json_missing_field(fields[count].key));
            ++count;
        }
        for (std::size_t index = count; index < N; ++index)
            if (fields[index].presence == JsonPresence::Required)
                return source.fail(fmt::format("invalid length {}, expected {} with {} elements", count, expected, N));
        TRY(source.leave_array());
        return record;
    }
    return source.invalid_type(expected);
}

// Writes the record's members (without the braces: a tagged union adds its tag).
template <typename Record, std::size_t N>
void write_json_members(JsonSink& sink, const Record& record, const std::array<JsonField<Record>, N>& fields)
{
    for (const auto& field : fields) {
        if (field.omitted && field.omitted(record))
            continue;
        sink.key(field.key);
        field.write(sink, record);
    }
}

// Writes one record as an object of its fields in declaration order.
template <typename Record, std::size_t N>
void write_json_record(JsonSink& sink, const Record& record, const std::array<JsonField<Record>, N>& fields)
{
    sink.begin_object();
    write_json_members(sink, record, fields);
    sink.end_object();
}

// "unknown variant `x`, expected `a` or `b`" (one: "expected `a`"; more: "expected one of `a`, `b`, `c`").
std::string json_unknown_variant(std::string_view found, std::span<const std::string_view> names);

// The names of a variant table, in order.
template <typename Enum, std::size_t N>
std::array<std::string_view, N> json_variant_names(const std::array<std::pair<std::string_view, Enum>, N>& variants)
{
    std::array<std::string_view, N> names;
    for (std::size_t i = 0; i < N; ++i)
        names[i] = variants[i].first;
    return names;
}

// Reads a unit variant by its name.
template <typename Enum, std::size_t N>
Result<Enum, JsonError> read_json_variant(
    JsonSource& source, const std::array<std::pair<std::string_view, Enum>, N>& variants)
{
    std::string name = TRY(source.take_variant_name());
    for (const auto& [variant_name, value] : variants) {
        if (variant_name == name) {
            TRY(source.finish_variant());
            return value;
        }
    }
    return source.fail(json_unknown_variant(name, json_variant_names(variants)));
}

// The variant's name; a value missing from the table writes the first name.
template <typename Enum, std::size_t N>
std::string_view json_variant_name(Enum value, const std::array<std::pair<std::string_view, Enum>, N>& variants)
{
    for (const auto& [name, variant] : variants)
        if (variant == value)
            return name;
    return variants[0].first;
}

// Writes a unit variant as its name.
template <typename Enum, std::size_t N>
void write_json_variant(JsonSink& sink, Enum value, const std::array<std::pair<std::string_view, Enum>, N>& variants)
{
    sink.string(json_variant_name(value, variants));
}

// Reads a record whose `tag` member names its variant, wherever the tag stands: the
// object is taken whole (text is parsed; a parsed value is read where it is), then
// `read_variant(members, variant)` reads the variant's own members from it.
template <typename Record, typename Enum, std::size_t N, typename ReadVariant>
Result<Record, JsonError> read_json_tagged(JsonSource& source, std::string_view expected, std::string_view tag,
    const std::array<std::pair<std::string_view, Enum>, N>& variants, ReadVariant read_variant)
{
    if (TRY(source.peek_kind()) != JsonKind::Object)
        return source.invalid_type(expected);
    Json taken;
    const Json* object = source.parsed_next();
    if (object) {
        TRY(source.skip_value());
    } else {
        taken = TRY(source.take_value());
        object = &taken;
    }
    auto found = object->find(std::string(tag));
    if (found == object->end())
        return source.fail(json_missing_field(tag));
    JsonValueSource tag_source(*found);
    auto name = tag_source.take_string("a string");
    if (name.is_error())
        return source.fail(name.release_error().message);
    for (const auto& [variant_name, variant] : variants) {
        if (variant_name != name.value())
            continue;
        JsonValueSource members(*object);
        Result<Record, JsonError> record = read_variant(members, variant);
        if (record.is_error())
            return source.fail(record.release_error().message);
        return record.release_value();
    }
    return source.fail(json_unknown_variant(name.value(), json_variant_names(variants)));
}

// Writes a tagged record: the `tag` member naming its variant first, then the members
// `write_members(sink)` writes.
template <typename Enum, std::size_t N, typename WriteMembers>
void write_json_tagged(JsonSink& sink, std::string_view tag, Enum variant,
    const std::array<std::pair<std::string_view, Enum>, N>& variants, WriteMembers write_members)
{
    sink.begin_object();
    sink.key(tag);
    write_json_variant(sink, variant, variants);
    write_members(sink);
    sink.end_object();
}

// Whole JSON text: the value, then only whitespace ("trailing characters" otherwise).
template <typename T>
Result<T, JsonError> read_json_text(std::string_view text)
{
    JsonTextSource source(text);
    T value = TRY(JsonCodec<T>::read(source));
    TRY(source.finish());
    return value;
}

// An already parsed value; failures carry the message only.
template <typename T>
Result<T, ValueError> read_json_value(const Json& value)
{
    JsonValueSource source(value);
    auto read = JsonCodec<T>::read(source);
    if (read.is_error())
        return ValueError {std::move(read.error().message)};
    return read.release_value();
}

// The compact text of a value, appended to `out`.
template <typename T>
void append_json_text(std::string& out, const T& value)
{
    JsonTextSink sink(out);
    JsonCodec<T>::write(sink, value);
}

// The compact text of a value: the same value always gives the same text.
template <typename T>
std::string write_json_text(const T& value)
{
    std::string out;
    append_json_text(out, value);
    return out;
}

// The value as a `Json` value (for answers built around it).
template <typename T>
Json write_json_value(const T& value)
{
    JsonValueSink sink;
    JsonCodec<T>::write(sink, value);
    return sink.take();
}

// ---- the built-in kinds ----

template <>
struct JsonCodec<std::string> {
    static Result<std::string, JsonError> read(JsonSource& source) { return source.take_string("a string"); }
    static void write(JsonSink& sink, const std::string& value) { sink.string(value); }
};

template <>
struct JsonCodec<bool> {
    static Result<bool, JsonError> read(JsonSource& source) { return source.take_bool("a boolean"); }
    static void write(JsonSink& sink, bool value) { sink.boolean(value); }
};

// Integers, named as the failures name them: "u32", "i64"...
// clang-format off
template <typename I>
    requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
struct JsonCodec<I> {
    // clang-format on
    static constexpr std::string_view name()
    {
        constexpr bool is_signed = std::is_signed_v<I>;
        switch (sizeof(I)) {
        case 1: return is_signed ? "i8" : "u8";
        case 2: return is_signed ? "i16" : "u16";
        case 4: return is_signed ? "i32" : "u32";
        default: return is_signed ? "i64" : "u64";
        }
    }

    static Result<I, JsonError> read(JsonSource& source)
    {
        JsonNumber number = TRY(source.take_number(name()));
        switch (number.kind) {
        case JsonNumber::Kind::Unsigned:
            if (number.unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                return source.fail(
                    fmt::format("invalid value: integer `{}`, expected {}", number.unsigned_value, name()));
            return static_cast<I>(number.unsigned_value);
        case JsonNumber::Kind::Signed:
            if (!std::is_signed_v<I> || number.signed_value < static_cast<std::int64_t>(std::numeric_limits<I>::min()))
                return source.fail(
                    fmt::format("invalid value: integer `{}`, expected {}", number.signed_value, name()));
            return static_cast<I>(number.signed_value);
        case JsonNumber::Kind::Float: break;
        }
        return source.fail(json_invalid_type(Json(number.float_value), name()));
    }

    static void write(JsonSink& sink, I value)
    {
        if constexpr (std::is_signed_v<I>)
            sink.integer(value);
        else
            sink.unsigned_integer(value);
    }
};

template <>
struct JsonCodec<double> {
    static Result<double, JsonError> read(JsonSource& source)
    {
        JsonNumber number = TRY(source.take_number("f64"));
        switch (number.kind) {
        case JsonNumber::Kind::Unsigned: return static_cast<double>(number.unsigned_value);
        case JsonNumber::Kind::Signed: return static_cast<double>(number.signed_value);
        case JsonNumber::Kind::Float: break;
        }
        return number.float_value;
    }
    static void write(JsonSink& sink, double value) { sink.floating(value); }
};

// Any JSON value, kept as it is.
template <>
struct JsonCodec<Json> {
    static Result<Json, JsonError> read(JsonSource& source) { return source.take_value(); }
    static void write(JsonSink& sink, const Json& value) { sink.value(value); }
};

// Null is none; anything else is read as T.
template <typename T>
struct JsonCodec<std::optional<T>> {
    static Result<std::optional<T>, JsonError> read(JsonSource& source)
    {
        JsonKind kind = TRY(source.peek_kind());
        if (kind == JsonKind::Null) {
            TRY(source.take_null("option"));
            return std::optional<T> {};
        }
        return std::optional<T>(TRY(JsonCodec<T>::read(source)));
    }
    static void write(JsonSink& sink, const std::optional<T>& value)
    {
        if (value)
            JsonCodec<T>::write(sink, *value);
        else
            sink.null();
    }
};

// A JSON array, each element read as T; anything else fails expecting "a sequence".
template <typename T>
struct JsonCodec<std::vector<T>> {
    static Result<std::vector<T>, JsonError> read(JsonSource& source)
    {
        JsonKind kind = TRY(source.peek_kind());
        if (kind != JsonKind::Array)
            return source.invalid_type("a sequence");
        TRY(source.enter_array());
        std::vector<T> out;
        while (TRY(source.next_element()))
            out.push_back(TRY(JsonCodec<T>::read(source)));
        TRY(source.leave_array());
        return out;
    }
    static void write(JsonSink& sink, const std::vector<T>& list)
    {
        sink.begin_array();
        for (const auto& element : list)
            JsonCodec<T>::write(sink, element);
        sink.end_array();
    }
};

// A JSON object, each member's value read as T; anything else fails expecting "a map".
// Written in the map's key order.
template <typename T>
struct JsonCodec<std::map<std::string, T>> {
    static Result<std::map<std::string, T>, JsonError> read(JsonSource& source)
    {
        if (TRY(source.peek_kind()) != JsonKind::Object)
            return source.invalid_type("a map");
        TRY(source.enter_object());
        std::map<std::string, T> out;
        std::string key;
        while (TRY(source.next_key(key))) {
            // As the strict reader: a text's repeated key is refused, not overwritten.
            if (out.contains(key))
                return source.fail(fmt::format("duplicate key `{}`", key));
            T value = TRY(JsonCodec<T>::read(source));
            out.emplace(key, std::move(value));
        }
        TRY(source.leave_object());
        return out;
    }
    static void write(JsonSink& sink, const std::map<std::string, T>& map)
    {
        sink.begin_object();
        for (const auto& [key, value] : map) {
            sink.key(key);
            JsonCodec<T>::write(sink, value);
        }
        sink.end_object();
    }
};

// An array of exactly two elements.
template <typename A, typename B>
struct JsonCodec<std::pair<A, B>> {
    static Result<std::pair<A, B>, JsonError> read(JsonSource& source)
    {
        if (TRY(source.peek_kind()) != JsonKind::Array)
            return source.invalid_type("a tuple of size 2");
        TRY(source.enter_array());
        if (!TRY(source.next_element()))
            return source.fail("invalid length 0, expected a tuple of size 2");
        A first = TRY(JsonCodec<A>::read(source));
        if (!TRY(source.next_element()))
            return source.fail("invalid length 1, expected a tuple of size 2");
        B second = TRY(JsonCodec<B>::read(source));
        TRY(source.leave_array());
        return std::pair<A, B>(std::move(first), std::move(second));
    }
    static void write(JsonSink& sink, const std::pair<A, B>& pair)
    {
        sink.begin_array();
        JsonCodec<A>::write(sink, pair.first);
        JsonCodec<B>::write(sink, pair.second);
        sink.end_array();
    }
};

} // namespace lk
