#pragma once

// Typed reading of records from JSON text (one pass, positions in the failures) or
// from an already parsed value (no positions), written once for both sources.
//
// A type T is readable when `JsonRead<T>` has `static Result<T, JsonError> read(JsonSource&)`.
// Texts, booleans, integers, floats, free values, optionals (null = none) and lists
// come with it; a record describes its fields once:
//
//     static constexpr std::array fields {
//         json_field<&Point::x>("x", JsonPresence::Required),
//         json_field<&Point::label>("label"),
//     };
//     template <> struct JsonRead<Point> {
//         static Result<Point, JsonError> read(JsonSource& s) { return read_json_record(s, "struct Point", fields); }
//     };
//
// Record rules: an object whose keys are compared exactly; an unknown key's value is
// skipped (checked, no depth limit); a known key met twice fails with "duplicate field
// `k`"; a missing key keeps the record's default, a missing required one fails with
// "missing field `k`" (the first in declaration order). An array of the fields in
// declaration order is accepted too: from text always, from a parsed value only where
// the record says so (`JsonPositional::Always`); missing trailing elements keep their
// defaults and an element beyond the last field fails.

#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/json.h"
#include "support/json_source.h"
#include "support/result.h"

namespace lk {

template <typename T>
struct JsonRead;

enum class JsonPresence { Optional, Required };

// Where a record may come as an array of its fields: wherever the source accepts it
// (JSON text), or from every source (parsed values too).
enum class JsonPositional { SourceDefault, Always };

template <typename Record>
struct JsonField {
    std::string_view key;
    Result<void, JsonError> (*read)(JsonSource&, Record&);
    JsonPresence presence = JsonPresence::Optional;
};

namespace json_detail {

template <typename>
struct MemberPointer;

template <typename Class, typename Member>
struct MemberPointer<Member Class::*> {
    using ClassType = Class;
    using MemberType = Member;
};

} // namespace json_detail

// A field read with `JsonRead` of the member's type.
template <auto Member>
constexpr auto json_field(std::string_view key, JsonPresence presence = JsonPresence::Optional)
{
    using Traits = json_detail::MemberPointer<decltype(Member)>;
    using Record = typename Traits::ClassType;
    return JsonField<Record> {
        key,
        [](JsonSource& source, Record& record) -> Result<void, JsonError> {
            record.*Member = TRY(JsonRead<typename Traits::MemberType>::read(source));
            return {};
        },
        presence,
    };
}

// A field read by a reader of its own (a named integer type, a checked value...).
template <typename Record>
constexpr JsonField<Record> json_field_with(std::string_view key, Result<void, JsonError> (*read)(JsonSource&, Record&),
                                            JsonPresence presence = JsonPresence::Optional)
{
    return JsonField<Record> {key, read, presence};
}

// Reads one record; `record` holds the defaults. `expected` names it in failures
// ("struct RequestData").
template <typename Record, std::size_t N>
Result<Record, JsonError> read_json_record(JsonSource& source, std::string_view expected,
                                           const std::array<JsonField<Record>, N>& fields,
                                           JsonPositional positional = JsonPositional::SourceDefault,
                                           Record record = Record {})
{
    JsonKind kind = TRY(source.peek_kind());
    std::bitset<N> seen;
    if (kind == JsonKind::Object) {
        TRY(source.enter_object());
        std::string key;
        while (TRY(source.next_key(key))) {
            std::size_t index = 0;
            while (index < N && fields[index].key != key)
                ++index;
            if (index == N) {
                TRY(source.skip_value());
                continue;
            }
            if (seen[index])
                return source.fail(fmt::format("duplicate field `{}`", key));
            seen.set(index);
            TRY(fields[index].read(source, record));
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
            TRY(fields[count].read(source, record));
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

// "unknown variant `x`, expected `a` or `b`" (one: "expected `a`"; more: "expected one of `a`, `b`, `c`").
std::string json_unknown_variant(std::string_view found, std::span<const std::string_view> names);

// Reads a unit variant by its name.
template <typename Enum, std::size_t N>
Result<Enum, JsonError> read_json_variant(JsonSource& source, const std::array<std::pair<std::string_view, Enum>, N>& variants)
{
    std::string name = TRY(source.take_variant_name());
    for (const auto& [variant_name, value] : variants) {
        if (variant_name == name) {
            TRY(source.finish_variant());
            return value;
        }
    }
    std::array<std::string_view, N> names;
    for (std::size_t i = 0; i < N; ++i)
        names[i] = variants[i].first;
    return source.fail(json_unknown_variant(name, names));
}

// Whole JSON text: the value, then only whitespace ("trailing characters" otherwise).
template <typename T>
Result<T, JsonError> read_json_text(std::string_view text)
{
    JsonTextSource source(text);
    T value = TRY(JsonRead<T>::read(source));
    TRY(source.finish());
    return value;
}

// An already parsed value; failures carry the message only.
template <typename T>
Result<T, ValueError> read_json_value(const Json& value)
{
    JsonValueSource source(value);
    auto read = JsonRead<T>::read(source);
    if (read.is_error())
        return ValueError {std::move(read.error().message)};
    return read.release_value();
}

// ---- the built-in kinds ----

template <>
struct JsonRead<std::string> {
    static Result<std::string, JsonError> read(JsonSource& source) { return source.take_string("a string"); }
};

template <>
struct JsonRead<bool> {
    static Result<bool, JsonError> read(JsonSource& source) { return source.take_bool("a boolean"); }
};

// Integers, named as the failures name them: "u32", "i64"...
template <typename I>
    requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
struct JsonRead<I> {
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
                return source.fail(fmt::format("invalid value: integer `{}`, expected {}", number.unsigned_value, name()));
            return static_cast<I>(number.unsigned_value);
        case JsonNumber::Kind::Signed:
            if (!std::is_signed_v<I> || number.signed_value < static_cast<std::int64_t>(std::numeric_limits<I>::min()))
                return source.fail(fmt::format("invalid value: integer `{}`, expected {}", number.signed_value, name()));
            return static_cast<I>(number.signed_value);
        case JsonNumber::Kind::Float:
            break;
        }
        return source.fail(json_invalid_type(Json(number.float_value), name()));
    }
};

template <>
struct JsonRead<double> {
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
};

// Any JSON value, kept as it is.
template <>
struct JsonRead<Json> {
    static Result<Json, JsonError> read(JsonSource& source) { return source.take_value(); }
};

// Null is none; anything else is read as T.
template <typename T>
struct JsonRead<std::optional<T>> {
    static Result<std::optional<T>, JsonError> read(JsonSource& source)
    {
        JsonKind kind = TRY(source.peek_kind());
        if (kind == JsonKind::Null) {
            TRY(source.take_null("option"));
            return std::optional<T> {};
        }
        return std::optional<T>(TRY(JsonRead<T>::read(source)));
    }
};

// A JSON array, each element read as T; anything else fails expecting "a sequence".
template <typename T>
struct JsonRead<std::vector<T>> {
    static Result<std::vector<T>, JsonError> read(JsonSource& source)
    {
        JsonKind kind = TRY(source.peek_kind());
        if (kind != JsonKind::Array)
            return source.invalid_type("a sequence");
        TRY(source.enter_array());
        std::vector<T> out;
        while (TRY(source.next_element()))
            out.push_back(TRY(JsonRead<T>::read(source)));
        TRY(source.leave_array());
        return out;
    }
};

} // namespace lk
