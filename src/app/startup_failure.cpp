/*
 * Turns a start-up AppError into the texts of the failure dialog without reading the stored
 * settings, since the database may be what failed. The language comes from the locale variables,
 * the cause from a substring search through a table of known errors, and the place to name from a
 * look at the folder on disk. Place and cause are joined into one sentence, so the words in the
 * table must read as its ending.
 */
#include "app/startup_failure.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace lk::app {

namespace {

// The needle is matched case-sensitively against AppError::display(), so rewording an error raised
// elsewhere, such as the one in InstanceLock::acquire, means changing its needle too.
struct Problem {
    std::string_view needle; // a piece of the error's text
    Message words;
};

// The first problem whose piece the error's text holds; the order matters.
constexpr std::array problems {
    Problem {"in use by another Larkspire window",
        {"is in use by another Larkspire window.", "данные уже открыты в другом окне Larkspire."}},
    Problem {"newer version of Larkspire",
        {"was written by a newer version of Larkspire, which this version cannot read.",
            "данные записаны более новой версией Larkspire, и эта версия не может их прочитать."}},
    Problem {"malformed", {"is damaged.", "данные повреждены."}},
    Problem {
        "file is not a database", {"is damaged or is not a database.", "данные повреждены, или это не база данных."}},
    Problem {"not a Larkspire database",
        {"belongs to another program, not to Larkspire.", "это файл другой программы, а не Larkspire."}},
    Problem {"Permission denied",
        {"cannot be opened: you have no permission to read or write it.", "нет прав на чтение или запись."}},
    Problem {"Read-only file system", {"lies on a disk that can only be read.", "диск доступен только для чтения."}},
    Problem {"readonly", {"can only be read, not written.", "запись запрещена, доступно только чтение."}},
    Problem {"disk is full", {"cannot be written: the disk is full.", "диск заполнен, записать данные нельзя."}},
    Problem {"No space left", {"cannot be written: the disk is full.", "диск заполнен, записать данные нельзя."}},
    Problem {"Not a directory",
        {"cannot be made: part of its path is a file, not a folder.", "часть пути — файл, а не папка."}},
    Problem {"File exists", {"cannot be made: a file of that name is in the way.", "мешает файл с тем же именем."}},
    Problem {"cannot be determined",
        {"cannot be found: neither LARKSPIRE_DATA_DIR nor HOME is set.", "не задана ни LARKSPIRE_DATA_DIR, ни HOME."}},
};

// Used when no needle matches; the dialog still carries the raw error in its detail field.
constexpr Message unknown_problem {"cannot be opened.", "открыть не удаётся."};
constexpr Message title {"Larkspire cannot start", "Larkspire не может запуститься"};
// Both prefixes end in a space because the problem's words are appended directly.
constexpr Message folder_words {"The data folder {path} ", "Папка данных {path}: "};
constexpr Message file_words {"The database file {path} ", "Файл базы данных {path}: "};
constexpr Message advice {
    "You can restore a backup into the data folder (the damaged file is kept beside it), choose another data "
    "folder, or quit.",
    "Можно восстановить резервную копию в папку данных (повреждённый файл останется рядом), выбрать другую папку "
    "данных или выйти."};
// The underscore marks the letter that follows as the button's keyboard mnemonic, in GTK's
// notation.
constexpr Message restore_label {"_Restore a backup…", "_Восстановить из копии…"};
constexpr Message choose_label {"_Choose another data folder…", "_Выбрать другую папку данных…"};
constexpr Message quit_label {"_Quit", "В_ыйти"};

// Returns a reference into constants with static lifetime, so it stays valid after the searched
// text is gone.
const Message& problem_of(std::string_view text)
{
    for (const auto& problem : problems) {
        if (text.find(problem.needle) != std::string_view::npos)
            return problem.words;
    }
    return unknown_problem;
}

// The file is at fault when its folder is there to be written; else the folder.
bool file_at_fault(const std::filesystem::path& folder)
{
    std::error_code error;
    // Creating or replacing a file needs both write and search permission on its directory, hence
    // W_OK with X_OK. The error_code overload makes an unreadable path count as false instead of
    // throwing.
    return !folder.empty() && std::filesystem::is_directory(folder, error) &&
        ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// A prefix test, so "ru", "ru_RU.UTF-8" and the list "ru:en" match, while "en:ru" does not.
bool is_russian(std::optional<std::string_view> value) { return value && value->starts_with("ru"); }

} // namespace

Lang locale_language(std::optional<std::string_view> language, std::optional<std::string_view> lc_all,
    std::optional<std::string_view> lc_messages, std::optional<std::string_view> lang)
{
    // The first one set and not empty decides, as gettext takes them.
    for (auto value : {language, lc_all, lc_messages, lang}) {
        // An empty variable is passed over, but a set one ends the search whatever it names:
        // LANGUAGE="" with LC_ALL="ru_RU.UTF-8" gives Russian, while LC_ALL="C" gives English even
        // if LANG is Russian.
        if (value && !value->empty())
            return is_russian(value) ? Lang::Ru : Lang::En;
    }
    return Lang::En;
}

Lang locale_language_from_environment()
{
    // An unset variable must become nullopt here, because building a string_view from a null
    // pointer is undefined.
    auto read = [](const char* name) -> std::optional<std::string_view> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string_view>(value) : std::nullopt;
    };
    return locale_language(read("LANGUAGE"), read("LC_ALL"), read("LC_MESSAGES"), read("LANG"));
}

StartupFailure describe_startup_failure(const AppError& error, const std::filesystem::path& data_folder, Lang lang)
{
    auto text = error.display();
    // Relies on the "in use" entry staying first in problems. That failure concerns the whole
    // directory, and since the folder is normally writable, file_at_fault alone would put the
    // blame on the database file.
    bool in_use = text.find(problems[0].needle) != std::string::npos;
    bool file = !in_use && file_at_fault(data_folder);
    auto place = file ? data_folder / "larkspire.db" : data_folder;
    // For a writable folder /data and "Permission denied", the English summary becomes "The
    // database file /data/larkspire.db cannot be opened: you have no permission to read or write
    // it." An empty folder is shown as "?".
    std::string where = fill_placeholders(
        (file ? file_words : folder_words).in(lang), {{"path", place.empty() ? "?" : place.string()}});
    return StartupFailure {
        .title = std::string(title.in(lang)),
        .summary = where + std::string(problem_of(text).in(lang)),
        .advice = std::string(advice.in(lang)),
        .detail = text,
        .restore_label = std::string(restore_label.in(lang)),
        .choose_label = std::string(choose_label.in(lang)),
        .quit_label = std::string(quit_label.in(lang)),
    };
}

} // namespace lk::app
