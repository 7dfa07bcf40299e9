#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/message.h"

namespace lk::app {

// The native menu as plain data; the GTK layer (shell/gtk/native_menu.h) builds
// widgets from it.

// Items whose action belongs to the desktop shell, not to the page.
enum class StandardAction { Quit, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Maximize, About };

struct MenuEntry {
    enum class Kind { Item, Separator, Standard };

    Kind kind = Kind::Item;
    std::string id; // custom items only
    std::string label; // empty for separators
    std::optional<std::string> accelerator; // custom items only, in "CmdOrCtrl+Shift+N" form
    StandardAction action = StandardAction::Quit; // standard items only
};

struct Submenu {
    std::string title;
    std::vector<MenuEntry> entries;
};

// What the about box shows.
struct AboutInfo {
    std::string name;
    std::string version;
    std::string description;
};

// The six submenus in their order on screen, labelled in the language.
std::vector<Submenu> menu_layout(Lang lang);
AboutInfo about_info(Lang lang);

// What choosing a custom item does: two items act on the main window, every
// other one is handed to the page as the event "menu" with the item's id.
enum class MenuAction { ToggleFullscreen, CloseWindow, EmitToPage };
MenuAction menu_action(std::string_view id);

// The event that carries a chosen item's id to the page.
inline constexpr const char* menu_event_name = "menu";

// An accelerator in "CmdOrCtrl+Shift+N" form as GTK accelerator text
// ("<Control><Shift>n"); none when a part is not understood.
std::optional<std::string> gtk_accelerator_text(std::string_view accelerator);

} // namespace lk::app
