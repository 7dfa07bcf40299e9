#pragma once

// A record field whose read failures name its key ("`thinkMs`: invalid type: ..."),
// so that a refusal deep inside a plan says where it was.

#include <algorithm>
#include <cstddef>
#include <string_view>

#include <fmt/format.h>

#include "support/json_record.h"

namespace lk::load {

template <std::size_t N>
struct KeyName {
    char text[N] {};
    constexpr KeyName(const char (&key)[N]) { std::copy_n(key, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

template <KeyName Key, auto... Path>
constexpr auto keyed_field(JsonPresence presence = JsonPresence::Optional)
{
    using Types = json_detail::MemberPath<Path...>;
    using Record = typename Types::Record;
    using Member = typename Types::Member;
    auto field = json_field<Path...>(Key.view(), presence);
    field.read = [](JsonSource& source, Record& record) -> Result<void, JsonError> {
        auto value = JsonCodec<Member>::read(source);
        if (value.is_error()) {
            JsonError error = value.release_error();
            error.message = fmt::format("`{}`: {}", Key.view(), error.message);
            return error;
        }
        json_detail::member_at<Path...>(record) = value.release_value();
        return {};
    };
    return field;
}

} // namespace lk::load
