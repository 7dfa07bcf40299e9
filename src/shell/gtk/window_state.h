#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace lk::shell::gtk {

inline constexpr const char* window_state_file_name = ".window-state.json";

// The six kept properties of one window. Size is the last size while the window
// was neither maximized nor full screen.
struct WindowState {
    int width = 0;
    int height = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;

    bool operator==(const WindowState&) const = default;
};

// Window label -> state.
using WindowStates = std::map<std::string, WindowState, std::less<>>;

// The file's text read back; members that are missing or of the wrong type keep
// their defaults and a text that is not a JSON object gives no states.
WindowStates parse_window_states(std::string_view text);
std::string write_window_states(const WindowStates& states);

// The file in the folder; a missing or unreadable file gives no states.
WindowStates load_window_states(const std::filesystem::path& folder);
// Written to a temporary file first and then renamed over the old one.
VoidResult save_window_states(const std::filesystem::path& folder, const WindowStates& states);

} // namespace lk::shell::gtk
