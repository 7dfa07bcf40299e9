#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/startup_failure.h"

namespace lk::app {

// Shows a failure of the start in a native message box and waits until it is
// closed; GTK must be initialised. A user who started the program from the
// desktop sees no error output.
void show_startup_failure(const std::string& text);

enum class StartupChoice { Restore, ChooseFolder, Quit };

// The failure with its ways out as buttons; closing the box quits.
StartupChoice ask_startup_failure(const StartupFailure& failure);
// A backup archive picked in a file chooser opened on `folder`; none when cancelled.
std::optional<std::filesystem::path> choose_backup_archive(const std::filesystem::path& folder, Lang lang);
// A folder picked for the data, the chooser opened on `near`; none when cancelled.
std::optional<std::filesystem::path> choose_data_folder(const std::filesystem::path& near, Lang lang);

} // namespace lk::app
