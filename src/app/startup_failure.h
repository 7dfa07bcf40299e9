#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/message.h"
#include "support/result.h"

namespace lk::app {

// What the start-up failure dialog says: where the trouble is, what it is in
// plain words, and the ways out it offers.
struct StartupFailure {
    std::string title;
    std::string summary; // names the folder or file and what is wrong with it
    std::string advice; // the ways out, in the order of the buttons
    std::string detail; // the error as the program got it
    std::string restore_label;
    std::string choose_label;
    std::string quit_label;
};

// The language of a start that could not read its settings: Russian when the
// first language the locale variables name is Russian.
Lang locale_language(std::optional<std::string_view> language, std::optional<std::string_view> lc_all,
    std::optional<std::string_view> lc_messages, std::optional<std::string_view> lang);
Lang locale_language_from_environment();

// The failure of the start over the data folder (empty when none was found).
StartupFailure describe_startup_failure(const AppError& error, const std::filesystem::path& data_folder, Lang lang);

} // namespace lk::app
