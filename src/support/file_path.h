#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace lk {

// A path given as text. A NUL byte would cut the path the system sees, so a
// text that holds one is refused: "The path contains a NUL character".
Result<std::filesystem::path> file_path_from_text(std::string_view text);
Result<std::optional<std::string>> folder_text_without_nul(std::optional<std::string> text);

} // namespace lk
