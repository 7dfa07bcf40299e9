/*
 * Holds the menu table, the accelerator translation and the routing of items to hand-written
 * expectations, without creating any widget. The expected rows are the entries flattened in screen
 * order with both languages side by side, and the first test flattens menu_layout the same way and
 * compares by index, so order counts as much as content. The same rows then supply the
 * accelerators that must translate and the ids that must be routed. A new, moved or renamed entry
 * therefore has to be changed in the rows as well.
 */
#include <gtest/gtest.h>

#include "app/base/menu.h"

namespace lk {
namespace {

using app::MenuEntry;
using app::StandardAction;

// One expected entry with the title of its submenu. The kind decides which fields count: id and
// accelerator are compared for items only, action for standard entries only, and title, kind and
// label for every row, a separator having an empty label.
struct Row {
    const char* submenu_en;
    const char* submenu_ru;
    MenuEntry::Kind kind;
    const char* id;
    const char* en;
    const char* ru;
    const char* accelerator; // custom items; nullptr: none
    // The default lets item and separator rows leave the action out. It is not compared for them,
    // so Quit means nothing there.
    StandardAction action = StandardAction::Quit;
};

constexpr auto Item = MenuEntry::Kind::Item;
constexpr auto Sep = MenuEntry::Kind::Separator;
constexpr auto Std = MenuEntry::Kind::Standard;

// The menu as it appears on screen, in both languages.
const Row expected_rows[] = {
    {"File", "Файл", Item, "new_request", "New Request", "Новый запрос", "CmdOrCtrl+T"},
    {"File", "Файл", Item, "new_collection", "New Collection", "Новая коллекция", "CmdOrCtrl+Shift+N"},
    {"File", "Файл", Item, "new_environment", "New Environment", "Новое окружение", nullptr},
    {"File", "Файл", Sep, "", "", "", nullptr},
    {"File", "Файл", Item, "import", "Import…", "Импорт…", "CmdOrCtrl+O"},
    {"File", "Файл", Item, "open_folder", "Open Folder as Collection…", "Открыть папку как коллекцию…", nullptr},
    {"File", "Файл", Sep, "", "", "", nullptr},
    {"File", "Файл", Item, "backup", "Back Up All Data…", "Резервная копия всех данных…", nullptr},
    {"File", "Файл", Item, "restore_backup", "Restore from Backup…", "Восстановить из резервной копии…", nullptr},
    {"File", "Файл", Sep, "", "", "", nullptr},
    {"File", "Файл", Item, "save", "Save", "Сохранить", "CmdOrCtrl+S"},
    {"File", "Файл", Item, "close_tab", "Close Tab", "Закрыть вкладку", "CmdOrCtrl+W"},
    {"File", "Файл", Item, "close_window", "Close Window", "Закрыть окно", "CmdOrCtrl+Shift+W"},
    {"File", "Файл", Sep, "", "", "", nullptr},
    {"File", "Файл", Item, "settings", "Settings…", "Настройки…", "CmdOrCtrl+,"},
    {"File", "Файл", Std, "", "Exit", "Выход", nullptr, StandardAction::Quit},
    {"Edit", "Правка", Std, "", "Undo", "Отменить", nullptr, StandardAction::Undo},
    {"Edit", "Правка", Std, "", "Redo", "Повторить", nullptr, StandardAction::Redo},
    {"Edit", "Правка", Sep, "", "", "", nullptr},
    {"Edit", "Правка", Std, "", "Cut", "Вырезать", nullptr, StandardAction::Cut},
    {"Edit", "Правка", Std, "", "Copy", "Скопировать", nullptr, StandardAction::Copy},
    {"Edit", "Правка", Std, "", "Paste", "Вставить", nullptr, StandardAction::Paste},
    {"Edit", "Правка", Std, "", "Select All", "Выбрать все", nullptr, StandardAction::SelectAll},
    {"Edit", "Правка", Sep, "", "", "", nullptr},
    {"Edit", "Правка", Item, "replace", "Find and Replace…", "Найти и заменить…", "CmdOrCtrl+Shift+F"},
    {"Request", "Запрос", Item, "send", "Send", "Отправить", "CmdOrCtrl+Enter"},
    {"Request", "Запрос", Item, "send_and_save", "Send and Save…", "Отправить и сохранить…", "CmdOrCtrl+Alt+Enter"},
    {"Request", "Запрос", Item, "focus_url", "Edit URL", "Изменить URL", "CmdOrCtrl+L"},
    {"Request", "Запрос", Item, "copy_curl", "Copy as cURL", "Скопировать как cURL", "CmdOrCtrl+Shift+C"},
    {"Request", "Запрос", Item, "copy_code", "Copy as Code…", "Скопировать как код…", nullptr},
    {"Request", "Запрос", Sep, "", "", "", nullptr},
    {"Request", "Запрос", Item, "cookies", "Cookies…", "Cookies…", nullptr},
    {"Request", "Запрос", Item, "search", "Search Requests…", "Найти запрос…", "CmdOrCtrl+K"},
    {"View", "Вид", Item, "toggle_sidebar", "Toggle Sidebar", "Показать или скрыть боковую панель",
        "CmdOrCtrl+Backslash"},
    {"View", "Вид", Item, "toggle_console", "Toggle Console", "Показать или скрыть консоль", "CmdOrCtrl+Alt+C"},
    {"View", "Вид", Item, "toggle_layout", "Response Below / Beside", "Ответ снизу / справа", "CmdOrCtrl+Alt+L"},
    {"View", "Вид", Item, "collapse_all", "Collapse All Collections", "Свернуть все коллекции", nullptr},
    {"View", "Вид", Sep, "", "", "", nullptr},
    {"View", "Вид", Item, "zoom_in", "Zoom In", "Увеличить", "CmdOrCtrl+Equal"},
    {"View", "Вид", Item, "zoom_out", "Zoom Out", "Уменьшить", "CmdOrCtrl+Minus"},
    {"View", "Вид", Item, "zoom_reset", "Actual Size", "Фактический размер", "CmdOrCtrl+Digit0"},
    {"View", "Вид", Sep, "", "", "", nullptr},
    {"View", "Вид", Item, "toggle_fullscreen", "Toggle Full Screen", "Полноэкранный режим", "F11"},
    {"Window", "Окно", Std, "", "Minimize", "Свернуть", nullptr, StandardAction::Minimize},
    {"Window", "Окно", Std, "", "Maximize", "Развернуть", nullptr, StandardAction::Maximize},
    {"Help", "Справка", Item, "check_updates", "Check for Updates…", "Проверить обновления…", nullptr},
    {"Help", "Справка", Item, "whats_new", "What\u2019s New in Larkspire", "Что нового в Larkspire", nullptr},
    {"Help", "Справка", Sep, "", "", "", nullptr},
    {"Help", "Справка", Std, "", "About Larkspire", "О программе Larkspire", nullptr, StandardAction::About},
};

TEST(Menu, EntriesLabelsAndAcceleratorsInBothLanguages)
{
    for (Lang lang : {Lang::En, Lang::Ru}) {
        auto layout = app::menu_layout(lang);
        // Each entry is paired with its submenu title because the expected rows repeat the title
        // on every line. This also catches an entry that sits in the wrong submenu while the
        // overall order is unchanged.
        std::vector<std::pair<std::string, MenuEntry>> flat;
        for (const auto& submenu : layout) {
            for (const auto& entry : submenu.entries)
                flat.emplace_back(submenu.title, entry);
        }
        // This has to stop the test, since the loop below uses one index for both lists and would
        // run past the shorter one. The table has 49 rows: 16, 9, 8, 10, 2 and 4 for the six
        // submenus.
        ASSERT_EQ(flat.size(), std::size(expected_rows));
        for (std::size_t i = 0; i < flat.size(); ++i) {
            const Row& row = expected_rows[i];
            const auto& [title, entry] = flat[i];
            // Adds the position and English label to any failure in this round, such as "entry 0
            // (New Request)". Without it a mismatch would not say which row it belongs to.
            SCOPED_TRACE(testing::Message() << "entry " << i << " (" << row.en << ")");
            EXPECT_EQ(title, lang == Lang::En ? row.submenu_en : row.submenu_ru);
            EXPECT_EQ(entry.kind, row.kind);
            EXPECT_EQ(entry.label, lang == Lang::En ? row.en : row.ru);
            if (row.kind == Item) {
                EXPECT_EQ(entry.id, row.id);
                // A null pointer in the row stands for an entry without an accelerator, so
                // presence is compared first and the text only when both sides have one.
                EXPECT_EQ(entry.accelerator.has_value(), row.accelerator != nullptr);
                // The expectation above reports a mismatch but does not stop the test, so both
                // sides are tested again before the optional is dereferenced.
                if (row.accelerator && entry.accelerator) {
                    EXPECT_EQ(*entry.accelerator, row.accelerator);
                }
            }
            if (row.kind == Std) {
                EXPECT_EQ(entry.action, row.action);
            }
        }
    }
}

TEST(Menu, EveryAcceleratorIsReadable)
{
    for (const auto& row : expected_rows) {
        if (row.accelerator) {
            // This asks only that some translation exists for every accelerator in the menu. The
            // exact texts are compared in the next test.
            EXPECT_TRUE(app::gtk_accelerator_text(row.accelerator).has_value()) << row.accelerator;
        }
    }
}

TEST(Menu, AcceleratorTexts)
{
    struct Case {
        const char* accelerator;
        // No value means that the accelerator is refused.
        std::optional<std::string> gtk;
    };
    // Modifiers turn into bracketed GTK names and the last part into a GDK key name, so
    // CmdOrCtrl+Alt+Enter becomes <Control><Alt>Return. Letters come out in lower case, Digit0 and
    // KeyA lose their prefix, and a comma is spelled out. In "Ctrl++" the first plus separates and
    // the second is the key itself. The row with "shift" shows that a modifier may be written in
    // lower case.
    const Case cases[] = {
        {"CmdOrCtrl+T", "<Control>t"},
        {"CmdOrCtrl+Shift+N", "<Control><Shift>n"},
        {"CmdOrCtrl+,", "<Control>comma"},
        {"CmdOrCtrl+Enter", "<Control>Return"},
        {"CmdOrCtrl+Alt+Enter", "<Control><Alt>Return"},
        {"CmdOrCtrl+Backslash", "<Control>backslash"},
        {"CmdOrCtrl+Equal", "<Control>equal"},
        {"CmdOrCtrl+Minus", "<Control>minus"},
        {"CmdOrCtrl+Digit0", "<Control>0"},
        {"F11", "F11"},
        {"Ctrl++", "<Control>plus"},
        {"shift+KeyA", "<Shift>a"},
        {"", std::nullopt},
        {"CmdOrCtrl+", std::nullopt},
        {"Hyper+T", std::nullopt},
        {"CmdOrCtrl+NoSuchKey", std::nullopt},
        {"F25", std::nullopt},
    };
    // Comparing optionals checks both outcomes in one line. The refused cases are an empty text, a
    // modifier with no key after it, an unknown modifier, an unknown key, and F25, although F11 is
    // accepted.
    for (const auto& c : cases)
        EXPECT_EQ(app::gtk_accelerator_text(c.accelerator), c.gtk) << c.accelerator;
}

TEST(Menu, OnlyFullScreenAndCloseWindowStayNative)
{
    std::vector<std::string> to_page;
    for (const auto& row : expected_rows) {
        // Separators and standard entries have an empty id in the rows, so there is nothing to
        // route.
        if (row.kind != Item)
            continue;
        auto action = app::menu_action(row.id);
        // The id is a C string, and the view makes this compare characters instead of addresses.
        if (std::string_view(row.id) == "toggle_fullscreen")
            EXPECT_EQ(action, app::MenuAction::ToggleFullscreen);
        else if (std::string_view(row.id) == "close_window")
            EXPECT_EQ(action, app::MenuAction::CloseWindow);
        else if (action == app::MenuAction::EmitToPage)
            to_page.push_back(row.id);
    }
    // The rows hold 29 items, and taking away the two native ones leaves 27. An item routed
    // anywhere else is not collected, so it shows up here as a lower count.
    EXPECT_EQ(to_page.size(), 27u);
}

TEST(Menu, AboutInformation)
{
    auto en = app::about_info(Lang::En);
    EXPECT_EQ(en.name, "Larkspire");
    // This literal has to be updated whenever about_info reports a new version.
    EXPECT_EQ(en.version, "0.8.1");
    EXPECT_EQ(en.description, "A fast, fully local REST client");
    // Only the description is compared for Russian; name and version are checked through the
    // English result alone.
    EXPECT_EQ(app::about_info(Lang::Ru).description, "Быстрый и полностью локальный REST-клиент");
}

} // namespace
} // namespace lk
