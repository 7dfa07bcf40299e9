/*
 * Describes the application menu as plain data in the chosen language and translates its shortcuts
 * into GTK's notation. menu_layout builds the submenus from three kinds of entry: items with an
 * id, separators and standard actions. The id of an item is what menu_action later sorts into
 * window actions and events for the page. gtk_accelerator_text splits a shortcut at its plus signs
 * and has modifier_text and key_text translate the parts.
 */
#include "app/base/menu.h"

#include <array>
#include <cctype>

#include "app/base/version.h"

namespace lk::app {

namespace {

// One clickable entry. The id is the same in every language and only the label is translated. The
// accelerator is written as parts joined by "+", the form gtk_accelerator_text reads.
struct ItemRow {
    const char* id;
    Message label;
    const char* accelerator; // nullptr: none
};

MenuEntry item(const ItemRow& row, Lang lang)
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Item;
    entry.id = row.id;
    entry.label = std::string(row.label.in(lang));
    // A null pointer must not be assigned to a string, so the entry's accelerator is left
    // untouched for items without one.
    if (row.accelerator)
        entry.accelerator = row.accelerator;
    return entry;
}

MenuEntry separator()
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Separator;
    return entry;
}

// Standard entries carry an action in place of an id, so they do not go through the ids that
// menu_action knows.
MenuEntry standard(StandardAction action, Message label, Lang lang)
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Standard;
    entry.action = action;
    entry.label = std::string(label.in(lang));
    return entry;
}

} // namespace

// Builds the whole menu anew for one language, so a change of language means calling it again and
// installing the result. Entries appear in the order they are added.
std::vector<Submenu> menu_layout(Lang lang)
{
    auto add = [lang](Submenu& menu, const ItemRow& row) { menu.entries.push_back(item(row, lang)); };

    Submenu file {std::string(Message {"File", "Файл"}.in(lang)), {}};
    add(file, {"new_request", {"New Request", "Новый запрос"}, "CmdOrCtrl+T"});
    add(file, {"new_collection", {"New Collection", "Новая коллекция"}, "CmdOrCtrl+Shift+N"});
    add(file, {"new_environment", {"New Environment", "Новое окружение"}, nullptr});
    file.entries.push_back(separator());
    add(file, {"import", {"Import…", "Импорт…"}, "CmdOrCtrl+O"});
    add(file, {"open_folder", {"Open Folder as Collection…", "Открыть папку как коллекцию…"}, nullptr});
    file.entries.push_back(separator());
    add(file, {"backup", {"Back Up All Data…", "Резервная копия всех данных…"}, nullptr});
    add(file, {"restore_backup", {"Restore from Backup…", "Восстановить из резервной копии…"}, nullptr});
    file.entries.push_back(separator());
    add(file, {"save", {"Save", "Сохранить"}, "CmdOrCtrl+S"});
    add(file, {"close_tab", {"Close Tab", "Закрыть вкладку"}, "CmdOrCtrl+W"});
    add(file, {"close_window", {"Close Window", "Закрыть окно"}, "CmdOrCtrl+Shift+W"});
    file.entries.push_back(separator());
    add(file, {"settings", {"Settings…", "Настройки…"}, "CmdOrCtrl+,"});
    file.entries.push_back(standard(StandardAction::Quit, {"Exit", "Выход"}, lang));

    Submenu edit {std::string(Message {"Edit", "Правка"}.in(lang)), {}};
    edit.entries.push_back(standard(StandardAction::Undo, {"Undo", "Отменить"}, lang));
    edit.entries.push_back(standard(StandardAction::Redo, {"Redo", "Повторить"}, lang));
    edit.entries.push_back(separator());
    edit.entries.push_back(standard(StandardAction::Cut, {"Cut", "Вырезать"}, lang));
    edit.entries.push_back(standard(StandardAction::Copy, {"Copy", "Скопировать"}, lang));
    edit.entries.push_back(standard(StandardAction::Paste, {"Paste", "Вставить"}, lang));
    edit.entries.push_back(standard(StandardAction::SelectAll, {"Select All", "Выбрать все"}, lang));
    edit.entries.push_back(separator());
    add(edit, {"replace", {"Find and Replace…", "Найти и заменить…"}, "CmdOrCtrl+Shift+F"});

    Submenu request {std::string(Message {"Request", "Запрос"}.in(lang)), {}};
    add(request, {"send", {"Send", "Отправить"}, "CmdOrCtrl+Enter"});
    add(request, {"send_and_save", {"Send and Save…", "Отправить и сохранить…"}, "CmdOrCtrl+Alt+Enter"});
    add(request, {"focus_url", {"Edit URL", "Изменить URL"}, "CmdOrCtrl+L"});
    add(request, {"copy_curl", {"Copy as cURL", "Скопировать как cURL"}, "CmdOrCtrl+Shift+C"});
    add(request, {"copy_code", {"Copy as Code…", "Скопировать как код…"}, nullptr});
    request.entries.push_back(separator());
    add(request, {"cookies", {"Cookies…", "Cookies…"}, nullptr});
    add(request, {"search", {"Search Requests…", "Найти запрос…"}, "CmdOrCtrl+K"});

    Submenu view {std::string(Message {"View", "Вид"}.in(lang)), {}};
    // Keys such as Backslash, Equal, Minus and Digit0 are spelled out; key_text turns them into
    // GTK's names, so this one becomes "<Control>backslash".
    add(view, {"toggle_sidebar", {"Toggle Sidebar", "Показать или скрыть боковую панель"}, "CmdOrCtrl+Backslash"});
    add(view, {"toggle_console", {"Toggle Console", "Показать или скрыть консоль"}, "CmdOrCtrl+Alt+C"});
    add(view, {"toggle_layout", {"Response Below / Beside", "Ответ снизу / справа"}, "CmdOrCtrl+Alt+L"});
    add(view, {"collapse_all", {"Collapse All Collections", "Свернуть все коллекции"}, nullptr});
    view.entries.push_back(separator());
    add(view, {"zoom_in", {"Zoom In", "Увеличить"}, "CmdOrCtrl+Equal"});
    add(view, {"zoom_out", {"Zoom Out", "Уменьшить"}, "CmdOrCtrl+Minus"});
    add(view, {"zoom_reset", {"Actual Size", "Фактический размер"}, "CmdOrCtrl+Digit0"});
    view.entries.push_back(separator());
    // A shortcut without modifiers: the only part is the key itself.
    add(view, {"toggle_fullscreen", {"Toggle Full Screen", "Полноэкранный режим"}, "F11"});

    Submenu window {std::string(Message {"Window", "Окно"}.in(lang)), {}};
    window.entries.push_back(standard(StandardAction::Minimize, {"Minimize", "Свернуть"}, lang));
    window.entries.push_back(standard(StandardAction::Maximize, {"Maximize", "Развернуть"}, lang));

    Submenu help {std::string(Message {"Help", "Справка"}.in(lang)), {}};
    add(help, {"check_updates", {"Check for Updates…", "Проверить обновления…"}, nullptr});
    add(help, {"whats_new", {"What’s New in Larkspire", "Что нового в Larkspire"}, nullptr});
    help.entries.push_back(separator());
    help.entries.push_back(standard(StandardAction::About, {"About Larkspire", "О программе Larkspire"}, lang));

    return {file, edit, request, view, window, help};
}

AboutInfo about_info(Lang lang)
{
    return {"Larkspire", app_version,
        std::string(Message {"A fast, fully local REST client", "Быстрый и полностью локальный REST-клиент"}.in(lang))};
}

// Picks out the two items the window handles itself; other ids, unknown ones included, go to the
// page. The ids must stay spelled as in menu_layout: if one of these two were renamed only there,
// it would be sent to the page instead.
MenuAction menu_action(std::string_view id)
{
    if (id == "toggle_fullscreen")
        return MenuAction::ToggleFullscreen;
    if (id == "close_window")
        return MenuAction::CloseWindow;
    return MenuAction::EmitToPage;
}

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because std::tolower is undefined for negative values, which a plain
        // char can hold for bytes outside ASCII.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Translates one modifier, in any letter case. The "command or control" spellings all mean Control
// here. An unknown name gives nullopt, which makes the whole accelerator invalid.
std::optional<std::string> modifier_text(std::string_view part)
{
    struct Row {
        const char* name;
        const char* gtk;
    };
    static constexpr std::array<Row, 10> rows {{
        {"CmdOrCtrl", "<Control>"},
        {"CommandOrControl", "<Control>"},
        {"CmdOrControl", "<Control>"},
        {"CommandOrCtrl", "<Control>"},
        {"Ctrl", "<Control>"},
        {"Control", "<Control>"},
        {"Shift", "<Shift>"},
        {"Alt", "<Alt>"},
        {"Option", "<Alt>"},
        {"Super", "<Super>"},
    }};
    for (const auto& row : rows) {
        if (equals_ignoring_case(part, row.name))
            return row.gtk;
    }
    return std::nullopt;
}

// The GTK key name of the accelerator's key part.
std::optional<std::string> key_text(std::string_view part)
{
    // Single characters are settled here and never reach the name table below. Letters become
    // lower case, since Shift is written as a modifier of its own: "T" gives "t".
    if (part.size() == 1) {
        auto c = static_cast<unsigned char>(part[0]);
        if (std::isalnum(c))
            return std::string(1, static_cast<char>(std::tolower(c)));
        struct Row {
            char c;
            const char* gtk;
        };
        // GTK knows punctuation keys by name, not by the character. The plus sign matters most, as
        // it is also the separator in the text being read.
        static constexpr std::array<Row, 14> punctuation {{
            {',', "comma"},
            {'.', "period"},
            {'/', "slash"},
            {'\\', "backslash"},
            {';', "semicolon"},
            {'\'', "apostrophe"},
            {'[', "bracketleft"},
            {']', "bracketright"},
            {'`', "grave"},
            {'-', "minus"},
            {'=', "equal"},
            {'+', "plus"},
            {' ', "space"},
            {'*', "asterisk"},
        }};
        for (const auto& row : punctuation) {
            if (row.c == static_cast<char>(c))
                return row.gtk;
        }
        return std::nullopt;
    }
    // Also accepts key names in the style of browser key codes: "KeyT" gives "t", and "Digit0"
    // below gives "0". The exact length keeps longer words that begin the same way from matching.
    if (part.size() == 4 && equals_ignoring_case(part.substr(0, 3), "Key") &&
        std::isalpha(static_cast<unsigned char>(part[3])))
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(part[3]))));
    if (part.size() == 6 && equals_ignoring_case(part.substr(0, 5), "Digit") &&
        std::isdigit(static_cast<unsigned char>(part[5])))
        return std::string(1, part[5]);
    // Function keys F1 to F24. For "F11" the digits build up as 1, then 1 * 10 + 1 = 11. "F0",
    // "F25" and "Fn" give nullopt at once, which is fine because no name in the table below is two
    // or three characters long and starts with F.
    if (part.size() >= 2 && part.size() <= 3 && (part[0] == 'F' || part[0] == 'f')) {
        int number = 0;
        for (char c : part.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 24)
            return "F" + std::to_string(number);
        return std::nullopt;
    }
    struct Row {
        const char* name;
        const char* gtk;
    };
    // Names are compared without regard to case, but the GTK side must be spelled exactly as here.
    // Several spellings may lead to one key, as Enter and Return do.
    static constexpr std::array<Row, 30> named {{
        {"Enter", "Return"},
        {"Return", "Return"},
        {"Tab", "Tab"},
        {"Space", "space"},
        {"Backspace", "BackSpace"},
        {"Delete", "Delete"},
        {"Escape", "Escape"},
        {"Esc", "Escape"},
        {"Insert", "Insert"},
        {"Home", "Home"},
        {"End", "End"},
        {"PageUp", "Page_Up"},
        {"PageDown", "Page_Down"},
        {"Up", "Up"},
        {"Down", "Down"},
        {"Left", "Left"},
        {"Right", "Right"},
        {"Backslash", "backslash"},
        {"Equal", "equal"},
        {"Minus", "minus"},
        {"Plus", "plus"},
        {"Comma", "comma"},
        {"Period", "period"},
        {"Slash", "slash"},
        {"Semicolon", "semicolon"},
        {"Quote", "apostrophe"},
        {"BracketLeft", "bracketleft"},
        {"BracketRight", "bracketright"},
        {"Backquote", "grave"},
        {"ArrowUp", "Up"},
    }};
    for (const auto& row : named) {
        if (equals_ignoring_case(part, row.name))
            return row.gtk;
    }
    return std::nullopt;
}

} // namespace

// Turns "CmdOrCtrl+Shift+N" into "<Control><Shift>n": the last part is the key and those before it
// are modifiers. One part that cannot be translated gives nullopt for the whole text, so a
// shortcut is never shortened to something else.
std::optional<std::string> gtk_accelerator_text(std::string_view accelerator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= accelerator.size()) {
        // A "+" right after a separator is the key itself ("Ctrl++").
        auto plus = accelerator.find('+', start == accelerator.size() ? start : start + 1);
        if (plus == std::string_view::npos)
            plus = accelerator.size();
        parts.push_back(accelerator.substr(start, plus - start));
        // After the last part `start` is one past the size, which ends the loop. Text ending in a
        // single separator, such as "Ctrl+", gets one more, empty part, and key_text rejects it;
        // so it does for an empty accelerator.
        start = plus + 1;
    }
    if (parts.empty())
        return std::nullopt;
    std::string text;
    // Stops before the last part, so a key in the middle, as in "Ctrl+T+N", is looked up as a
    // modifier and fails. The modifiers keep the order in which they were written.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto modifier = modifier_text(parts[i]);
        if (!modifier)
            return std::nullopt;
        text += *modifier;
    }
    auto key = key_text(parts.back());
    if (!key)
        return std::nullopt;
    return text + *key;
}

} // namespace lk::app
