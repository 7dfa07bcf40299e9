/*
 * Checks which commands a window may send to the shell, how such commands are told apart from the
 * program's own, and the script that gives the page its token. The permission check is asked with
 * a window label and a full command name, and what is not explicitly permitted is expected to be
 * refused. The token is made first and then passed to the script builder, which embeds it.
 */
#include <gtest/gtest.h>

#include "shell/gtk/page_bridge_script.h"
#include "shell/gtk/shell_permissions.h"

namespace lk::shell::gtk {
namespace {

TEST(ShellPermissionsTest, allows_only_what_the_page_uses_and_only_in_the_main_window)
{
    struct Case {
        std::string_view window;
        std::string_view command;
        bool allowed;
    };
    // Both the window label and the whole command name have to match. A different case, a trailing
    // space or a missing `plugin:` prefix is refused, as are another window and an empty label.
    // The part after the bar does not decide alone: `plugin:window|close` is allowed but
    // `plugin:resources|close` is not, and `open` is allowed for `dialog` but not for `shell`.
    // When the page starts using a new command, its row here has to change together with the
    // permission.
    const Case cases[] = {
        {"main", "plugin:webview|set_zoom", true},
        {"main", "plugin:window|set_theme", true},
        {"main", "plugin:window|start_dragging", true},
        {"main", "plugin:window|close", true},
        {"main", "plugin:window|toggle_maximize", false},
        {"main", "plugin:dialog|message", false},
        {"main", "plugin:dialog|open", true},
        {"main", "plugin:dialog|save", true},
        {"other", "plugin:webview|set_zoom", false},
        {"", "plugin:dialog|open", false},
        {"main", "plugin:clipboard-manager|write_text", false},
        {"main", "plugin:clipboard-manager|read_text", false},
        {"main", "plugin:updater|check", false},
        {"main", "plugin:updater|download_and_install", false},
        {"main", "plugin:window|set_size", false},
        {"main", "plugin:window|set_position", false},
        {"main", "plugin:window|set_decorations", false},
        {"main", "plugin:window|set_focus", false},
        {"main", "plugin:webview|create_webview_window", false},
        {"main", "plugin:webview|set_webview_size", false},
        {"main", "plugin:webview|SET_ZOOM", false},
        {"main", "plugin:webview|set_zoom ", false},
        {"main", "set_zoom", false},
        // The rest of the shell's default sets: the page does not use them.
        {"main", "plugin:app|version", false},
        {"main", "plugin:event|listen", false},
        {"main", "plugin:event|emit", false},
        {"main", "plugin:image|from_path", false},
        {"main", "plugin:menu|new", false},
        {"main", "plugin:path|resolve_directory", false},
        {"main", "plugin:resources|close", false},
        {"main", "plugin:tray|new", false},
        {"main", "plugin:webview|internal_toggle_devtools", false},
        {"main", "plugin:window|minimize", false},
        {"main", "plugin:window|set_title", false},
        {"main", "plugin:window|create", false},
        {"main", "plugin:window-state|save_window_state", false},
        {"main", "plugin:dialog|ask", false},
        {"main", "plugin:fs|read_file", false},
        {"main", "plugin:shell|open", false},
    };
    // The failure text names both window and command, since the table holds the same command for
    // different windows.
    for (const auto& test : cases)
        EXPECT_EQ(shell_command_allowed(test.window, test.command), test.allowed) << test.window << " " << test.command;
}

TEST(ShellPermissionsTest, only_plugin_names_go_to_the_shell)
{
    // The word `plugin` by itself is not enough, so a program command that merely has that name
    // would not be sent to the shell.
    EXPECT_TRUE(is_shell_command("plugin:window|close"));
    EXPECT_FALSE(is_shell_command("app_info"));
    EXPECT_FALSE(is_shell_command("plugin"));
}

TEST(PageBridgeScriptTest, each_launch_has_its_own_token_and_the_script_carries_it)
{
    auto first = new_bridge_token();
    auto second = new_bridge_token();
    // 64 lowercase hex digits stand for 32 bytes. The alphabet check matters for the script too:
    // such a token contains no quote or backslash that could end or alter the string literal it is
    // placed in.
    EXPECT_EQ(first.size(), 64u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    auto script = page_bridge_script(first, false);
    // The search includes the quotes, so the token must appear as a complete string literal and
    // not as part of a longer one.
    EXPECT_NE(script.find("\"" + first + "\""), std::string::npos);
    EXPECT_NE(script.find("automation: false"), std::string::npos);
    // The flag is checked in both states, so a script with a fixed value would fail one of them.
    EXPECT_NE(page_bridge_script(first, true).find("automation: true"), std::string::npos);
}

} // namespace
} // namespace lk::shell::gtk
