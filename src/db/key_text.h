#pragma once

#include <string>
#include <string_view>

#include "support/utf8.h"

namespace lk::db {

// The text rules of the keys by which requests are matched (duplicate keys,
// comparisons): shared by every feature that compares such keys, so that an
// import, a linked folder and the duplicate finder agree to the character.
//
// White space is Unicode's White_Space property; letter case is Unicode's
// simple per-character mapping, the same in every locale. Bytes that are not
// valid UTF-8 are kept as they are. White space is trimmed by
// `trim_unicode_space` (support/utf8.h).

// Every character in lower case.
std::string lower_case_text(std::string_view text);
// Unicode's full lower-case mapping, the same in every locale: the simple
// mapping, and also İ as i with a combining dot and a final capital sigma as ς.
// (GLib's g_utf8_strdown gives the full mapping too, but follows the locale.)
std::string full_lower_case_text(std::string_view text);
// Every character in upper case.
std::string upper_case_text(std::string_view text);

} // namespace lk::db
