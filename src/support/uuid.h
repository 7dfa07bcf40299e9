#pragma once

#include <string>

namespace lk {

// A random UUID v4 in the hyphenated form of 36 lower-case characters.
std::string new_uuid_v4();
// A random UUID v4 as 32 lower-case hexadecimal digits without hyphens.
std::string new_uuid_v4_simple();

} // namespace lk
