#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lk {

// The length of the valid UTF-8 sequence at `i` (its code point in `code`), or 0.
std::size_t utf8_sequence(std::string_view text, std::size_t i, char32_t* code = nullptr);
bool is_valid_utf8(std::string_view bytes);
// Where the sequence at `i` is not valid: how many bytes one U+FFFD stands for, as a
// WHATWG decoder reads them (the lead byte and the continuation bytes it still accepted).
std::size_t utf8_invalid_length(std::string_view text, std::size_t i);
// Unicode's White_Space property.
bool is_unicode_white_space(char32_t code);
// The text without white space at either end, or at its end only; bytes that are
// not valid UTF-8 are kept and end the trim.
std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_end(std::string_view text);
// The bytes as UTF-8, every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// A path as text, in the same way.
std::string path_text(const std::filesystem::path& path);

} // namespace lk
