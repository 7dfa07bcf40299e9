#pragma once

#include <string_view>

#include "support/app_error.h"
#include "support/message.h"

namespace lk::backup {

// The texts a backup read back can fail with, in the user's language.
AppError not_a_backup_error(Lang lang);
AppError newer_schema_error(Lang lang, std::string_view version);
AppError wrong_password_error(Lang lang);
AppError damaged_backup_error(Lang lang);
// A full disk in plain words: the temporary folder of the copy, or the backup's own folder.
AppError temp_folder_full_error(Lang lang, std::string_view folder);
AppError target_folder_full_error(Lang lang, std::string_view folder);

} // namespace lk::backup
