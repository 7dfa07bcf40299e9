#pragma once

#include <filesystem>

#include "support/message.h"
#include "support/result.h"

namespace lk::app {

// Puts the backup archive's database in place of the data folder's
// "larkspire.db", for a start that cannot open it. The archive and its copy are
// checked first; the file in the way is kept beside it as
// "larkspire.db.damaged-<time>" with its companion files. The vault's secrets
// stay sealed in the archive: they need its password, which the app asks for.
VoidResult restore_at_start(const std::filesystem::path& data_folder, const std::filesystem::path& archive, Lang lang);

} // namespace lk::app
