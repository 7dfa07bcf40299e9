#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/json.h"
#include "support/result.h"

namespace lk::dispatch {

// How a command argument of type T is read from its JSON value; failures are
// the value reader's messages. Record types add their own specialisations.
template <typename T>
struct JsonArg;

template <>
struct JsonArg<Json> {
    static Result<Json, ValueError> read(const Json& value) { return value; }
};

template <>
struct JsonArg<std::string> {
    static Result<std::string, ValueError> read(const Json& value)
    {
        if (!value.is_string())
            return ValueError {json_invalid_type(value, "a string")};
        return value.get<std::string>();
    }
};

template <>
struct JsonArg<bool> {
    static Result<bool, ValueError> read(const Json& value)
    {
        if (!value.is_boolean())
            return ValueError {json_invalid_type(value, "a boolean")};
        return value.get<bool>();
    }
};

template <>
struct JsonArg<double> {
    static Result<double, ValueError> read(const Json& value)
    {
        if (!value.is_number())
            return ValueError {json_invalid_type(value, "f64")};
        return value.get<double>();
    }
};

// Integers: the type's name as the reader names it ("u32", "i64"...).
template <typename I>
    requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
struct JsonArg<I> {
    static constexpr const char* name()
    {
        constexpr bool is_signed = std::is_signed_v<I>;
        switch (sizeof(I)) {
        case 1: return is_signed ? "i8" : "u8";
        case 2: return is_signed ? "i16" : "u16";
        case 4: return is_signed ? "i32" : "u32";
        default: return is_signed ? "i64" : "u64";
        }
    }

    static Result<I, ValueError> read(const Json& value)
    {
        if (value.is_number_unsigned()) {
            auto n = value.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                return ValueError {fmt::format("invalid value: integer `{}`, expected {}", n, name())};
            return static_cast<I>(n);
        }
        if (value.is_number_integer()) {
            auto n = value.get<std::int64_t>();
            if (n < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
                (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
                return ValueError {fmt::format("invalid value: integer `{}`, expected {}", n, name())};
            return static_cast<I>(n);
        }
        return ValueError {json_invalid_type(value, name())};
    }
};

template <typename T>
struct JsonArg<std::vector<T>> {
    static Result<std::vector<T>, ValueError> read(const Json& value)
    {
        if (!value.is_array())
            return ValueError {json_invalid_type(value, "a sequence")};
        std::vector<T> out;
        out.reserve(value.size());
        for (const auto& element : value)
            out.push_back(TRY(JsonArg<T>::read(element)));
        return out;
    }
};

} // namespace lk::dispatch
