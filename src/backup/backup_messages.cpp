/*
 * Holds the user-facing texts of backup failures as pairs, English first and Russian second, and
 * wraps the chosen one in an AppError. Callers pass the language with each call, so nothing is
 * remembered between calls. Fixed texts are used as they are, while those with a name in braces go
 * through fill_placeholders first.
 */
#include "backup/backup_messages.h"

#include <string>

namespace lk::backup {

static constexpr Message not_a_backup {
    "This file is not a Larkspire backup.",
    "Этот файл не является резервной копией Larkspire.",
};

// The name in braces must be spelled the same in both languages and in the key that
// newer_schema_error fills.
static constexpr Message newer_schema {
    "This backup was made by Larkspire {version}, which keeps data in a newer way. Update Larkspire to restore it.",
    "Эта резервная копия создана Larkspire {version}, который хранит данные по-новому. Обновите Larkspire, "
    "чтобы восстановить её.",
};

static constexpr Message wrong_password {
    "The password does not open the vault\u2019s secrets.",
    "Пароль не открывает секреты хранилища.",
};

static constexpr Message damaged {
    "The backup is damaged and cannot be restored.",
    "Резервная копия повреждена, её нельзя восстановить.",
};

static constexpr Message temp_full {
    "The temporary folder {folder} is full: there is no room for the copy of the data a backup is made from. Free "
    "some space there and try again.",
    "Временная папка {folder} заполнена: в ней нет места для копии данных, из которой делается резервная копия. "
    "Освободите в ней место и повторите.",
};

static constexpr Message target_full {
    "The disk of {folder} is full: there is no room for the backup. Free some space or choose another folder.",
    "Диск папки {folder} заполнен: для резервной копии нет места. Освободите место или выберите другую папку.",
};

// make_backup passes the system's temporary folder here, not the private folder made inside it.
AppError temp_folder_full_error(Lang lang, std::string_view folder)
{
    return AppError::msg(fill_placeholders(temp_full.in(lang), {{"folder", folder}}));
}

AppError target_folder_full_error(Lang lang, std::string_view folder)
{
    return AppError::msg(fill_placeholders(target_full.in(lang), {{"folder", folder}}));
}

AppError not_a_backup_error(Lang lang) { return AppError::msg(std::string(not_a_backup.in(lang))); }

// The version is the one the archive's manifest names, not that of the running program.
AppError newer_schema_error(Lang lang, std::string_view version)
{
    return AppError::msg(fill_placeholders(newer_schema.in(lang), {{"version", version}}));
}

// A restore gives this text whenever open_sealed_vault returns nothing, so altered data or an
// unknown cipher name reads like a wrong password.
AppError wrong_password_error(Lang lang) { return AppError::msg(std::string(wrong_password.in(lang))); }

AppError damaged_backup_error(Lang lang) { return AppError::msg(std::string(damaged.in(lang))); }

} // namespace lk::backup
