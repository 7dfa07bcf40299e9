#pragma once

#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace lk::commands {

// Replaces the file's whole content with the bytes: they go to a new temporary
// file in the same folder, which is synced and renamed over the path, so a
// failed write leaves the previous file as it was. An existing file keeps its
// permission bits; a new one gets 0666 less the umask. A path that is a link
// writes its target. Missing folders are not created; failures are I/O errors
// with the system's text.
VoidResult replace_file(const std::filesystem::path& path, std::string_view bytes);

} // namespace lk::commands
