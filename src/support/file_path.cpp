/*
 * Refuses text with an embedded NUL before it is used as a path, with one shared message for both
 * entry points.
 */
#include "support/file_path.h"

namespace lk {

static constexpr const char* nul_in_path = "The path contains a NUL character";

Result<std::filesystem::path> file_path_from_text(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return AppError::msg(nul_in_path);
    return std::filesystem::path(text);
}

Result<std::optional<std::string>> folder_text_without_nul(std::optional<std::string> text)
{
    // None passes through unchanged, as does an empty text.
    if (text && text->find('\0') != std::string::npos)
        return AppError::msg(nul_in_path);
    return text;
}

} // namespace lk
