#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace lk {

enum class Lang : std::uint8_t { En = 0, Ru = 1 };

// One user-facing text in both languages; each area keeps its own table of these.
struct Message {
    std::string_view en;
    std::string_view ru;

    std::string_view in(Lang lang) const { return lang == Lang::Ru ? ru : en; }
};

// Replaces each "{name}" with its value; unknown placeholders stay as they are.
std::string fill_placeholders(
    std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values);

} // namespace lk
