/*
 * Turns window states into JSON text and back, and keeps that text in one file in a given folder.
 * Loading reads the whole file and passes it to the parser, which falls back member by member
 * instead of failing. Saving replaces the whole file, so a caller that changes one window must
 * pass the other windows' states along or they are lost.
 */
#include "shell/gtk/window_state.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "support/json.h"

namespace lk::shell::gtk {

// Gives nothing for a missing member, a fraction such as 800.5, or a number outside one million
// either way, so the caller picks the fallback.
static std::optional<int> int_member(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    // Read as 64 bits so that the range is tested before the value is narrowed to int.
    auto value = it->get<std::int64_t>();
    if (value < -1'000'000 || value > 1'000'000)
        return std::nullopt;
    return static_cast<int>(value);
}

static bool bool_member(const Json& object, const char* key, bool fallback)
{
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

WindowStates parse_window_states(std::string_view text)
{
    WindowStates states;
    auto parsed = parse_json(text);
    if (parsed.is_error() || !parsed.value().is_object())
        return states;
    for (const auto& [label, value] : parsed.value().items()) {
        // One broken entry is skipped alone; the other windows keep their states.
        if (!value.is_object())
            continue;
        WindowState state;
        state.width = int_member(value, "width").value_or(0);
        state.height = int_member(value, "height").value_or(0);
        // A position stays absent rather than becoming 0, because 0 is a real coordinate; a
        // missing size does become 0.
        state.x = int_member(value, "x");
        state.y = int_member(value, "y");
        state.maximized = bool_member(value, "maximized", false);
        state.visible = bool_member(value, "visible", true);
        state.decorated = bool_member(value, "decorated", true);
        state.fullscreen = bool_member(value, "fullscreen", false);
        states.emplace(label, state);
    }
    return states;
}

std::string write_window_states(const WindowStates& states)
{
    Json root = Json::object();
    for (const auto& [label, state] : states) {
        Json entry = Json::object();
        entry["width"] = state.width;
        entry["height"] = state.height;
        // Left out when absent, so that reading the text back gives an absent value again.
        if (state.x)
            entry["x"] = *state.x;
        if (state.y)
            entry["y"] = *state.y;
        entry["maximized"] = state.maximized;
        entry["visible"] = state.visible;
        entry["decorated"] = state.decorated;
        entry["fullscreen"] = state.fullscreen;
        root[label] = std::move(entry);
    }
    return write_json(root);
}

WindowStates load_window_states(const std::filesystem::path& folder)
{
    std::ifstream in(folder / window_state_file_name, std::ios::binary);
    if (!in)
        return {};
    std::string text {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parse_window_states(text);
}

VoidResult save_window_states(const std::filesystem::path& folder, const WindowStates& states)
{
    auto target = folder / window_state_file_name;
    auto temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << write_window_states(states);
        // Closing flushes the buffer, so a write that fails only at that point still shows in the
        // test below.
        out.close();
        if (!out) {
            // A full disk leaves no empty file behind.
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return AppError::io("Cannot write " + temporary.string());
        }
    }
    std::error_code error;
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, error);
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // replaces the old file in one step: a reader finds the old text or the new one, not a
    // half-written mix.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return AppError::io(error.message());
    }
    return {};
}

} // namespace lk::shell::gtk
