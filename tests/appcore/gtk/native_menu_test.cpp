/*
 * Builds the GTK menu bar in a real window and compares its labels, accelerators and activation
 * with the shared menu table. install() builds the bar for one language, puts it in the box and
 * connects its callback to a recording shell, so a chosen item appears as a menu event that
 * carries its id. Closing the window stays inside GTK and is seen through delete-event, which the
 * fixture counts and stops. Effects can arrive through the event loop, hence the drain() calls
 * before counts and events are read.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "app/base/menu.h"
#include "shell/gtk/native_menu.h"
#include "shell/recording_shell.h"

namespace lk {
namespace {

using shell::gtk::NativeMenu;

// A real window with a box, as the shell lays it out, and the menu in it.
class NativeMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

    NativeMenuTest()
    {
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        m_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_container_add(GTK_CONTAINER(m_window), m_box);
        // The label is packed before any menu exists, so a bar that was merely appended would end
        // up below it. The label test checks that the bar is the first child.
        gtk_box_pack_start(GTK_BOX(m_box), gtk_label_new("page"), TRUE, TRUE, 0);
        g_signal_connect(m_window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return TRUE; // keep the window for the next checks
        }),
            &m_close_requests);
    }

    ~NativeMenuTest() override
    {
        // The menu goes first, while the window and box it was given still exist. Left to member
        // destruction, it would go after the window.
        m_menu.reset();
        gtk_widget_destroy(m_window);
        drain();
    }

    void install(Lang lang)
    {
        auto built = NativeMenu::build(lang, GTK_WINDOW(m_window),
            [this](const std::string& id) { m_shell.emit(app::menu_event_name, Json(id)); });
        ASSERT_TRUE(built.ok());
        // The old menu is released only once the new one has been built, and before that one is
        // attached. A failed build therefore leaves the previous menu in place, and a good one
        // never shares the box with it.
        m_menu.reset();
        m_menu = built.release_value();
        m_menu->attach(GTK_BOX(m_box));
        gtk_widget_show_all(m_window);
        drain();
    }

    static void drain()
    {
        // FALSE keeps an iteration from blocking, so the loop ends as soon as nothing is pending.
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
    }

    // Returns the ids in the order they were emitted. install() does not reset the shell, so
    // events from several installs in one test add up.
    std::vector<std::string> menu_events() const
    {
        std::vector<std::string> ids;
        for (const auto& event : m_shell.events()) {
            EXPECT_EQ(event.name, "menu");
            ids.push_back(event.payload.get<std::string>());
        }
        return ids;
    }

    // The submenu titles and entry labels as the widgets show them ("-" for separators).
    std::vector<std::vector<std::string>> shown_labels() const
    {
        std::vector<std::vector<std::string>> out;
        // The returned list belongs to the caller but the widgets in it do not, so only the list
        // cells are freed, here and for the entries.
        GList* titles = gtk_container_get_children(GTK_CONTAINER(m_menu->menu_bar()));
        for (GList* t = titles; t; t = t->next) {
            GtkMenuItem* title = GTK_MENU_ITEM(t->data);
            std::vector<std::string> column {gtk_menu_item_get_label(title)};
            GList* entries = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(title)));
            for (GList* e = entries; e; e = e->next) {
                // A separator is a GtkMenuItem too, so its type has to be tested before a label is
                // read.
                if (GTK_IS_SEPARATOR_MENU_ITEM(e->data))
                    column.push_back("-");
                else
                    column.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(e->data)));
            }
            g_list_free(entries);
            out.push_back(column);
        }
        g_list_free(titles);
        return out;
    }

    GtkWidget* m_window = nullptr;
    GtkWidget* m_box = nullptr;
    int m_close_requests = 0;
    shell::RecordingShell m_shell;
    std::unique_ptr<NativeMenu> m_menu;
};

TEST_F(NativeMenuTest, WidgetsShowTheTableInBothLanguages)
{
    for (Lang lang : {Lang::En, Lang::Ru}) {
        install(lang);
        std::vector<std::vector<std::string>> expected;
        for (const auto& submenu : app::menu_layout(lang)) {
            // Each column starts with the submenu title, the same shape that shown_labels()
            // returns, so the two can be compared whole.
            std::vector<std::string> column {submenu.title};
            for (const auto& entry : submenu.entries)
                column.push_back(entry.kind == app::MenuEntry::Kind::Separator ? "-" : entry.label);
            expected.push_back(column);
        }
        EXPECT_EQ(shown_labels(), expected);
        // The expected labels above come from the table itself, so one fixed text per language
        // checks that the table really switches. Index 0 of a column is the title, which makes
        // [0][1] the first entry of the first submenu.
        EXPECT_EQ(shown_labels()[0][1], lang == Lang::En ? "New Request" : "Новый запрос");
        // The bar replaced the previous one: one bar in the box.
        GList* children = gtk_container_get_children(GTK_CONTAINER(m_box));
        // The two children are the bar and the page label. On the second pass a leftover bar would
        // make it three.
        EXPECT_EQ(g_list_length(children), 2u);
        EXPECT_EQ(children->data, m_menu->menu_bar());
        g_list_free(children);
    }
}

TEST_F(NativeMenuTest, ChoosingAnItemEmitsItsId)
{
    for (Lang lang : {Lang::En, Lang::Ru}) {
        install(lang);
        for (const char* id : {"new_request", "cookies", "check_updates", "zoom_reset"}) {
            GtkWidget* item = m_menu->find_item(id);
            ASSERT_NE(item, nullptr) << id;
            gtk_menu_item_activate(GTK_MENU_ITEM(item));
        }
    }
    drain();
    // Four ids in two languages give eight events, and the ids do not change with the language.
    std::vector<std::string> expected {"new_request", "cookies", "check_updates", "zoom_reset", "new_request",
        "cookies", "check_updates", "zoom_reset"};
    EXPECT_EQ(menu_events(), expected);
}

TEST_F(NativeMenuTest, AcceleratorsChooseTheirItems)
{
    install(Lang::En);
    int pressed = 0;
    std::vector<std::string> expected;
    for (const auto& submenu : app::menu_layout(Lang::En)) {
        for (const auto& entry : submenu.entries) {
            // Items handled natively emit nothing, so they are left out here and have their own
            // test.
            if (!entry.accelerator || app::menu_action(entry.id) != app::MenuAction::EmitToPage)
                continue;
            guint key = 0;
            GdkModifierType modifiers {};
            // The table's form is translated first, for example CmdOrCtrl+T to <Control>t. GTK
            // sets the key to 0 when it cannot parse the text.
            gtk_accelerator_parse(app::gtk_accelerator_text(*entry.accelerator)->c_str(), &key, &modifiers);
            ASSERT_NE(key, 0u) << entry.id;
            EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(m_window), key, modifiers)) << entry.id;
            expected.push_back(entry.id);
            ++pressed;
        }
    }
    drain();
    // Twenty entries have an accelerator; without close_window and toggle_fullscreen 18 remain.
    // The fixed count keeps the test from passing on an empty loop.
    EXPECT_EQ(pressed, 18);
    EXPECT_EQ(menu_events(), expected);
}

TEST_F(NativeMenuTest, CloseWindowAndFullScreenStayNative)
{
    install(Lang::En);
    gtk_menu_item_activate(GTK_MENU_ITEM(m_menu->find_item("close_window")));
    guint key = 0;
    GdkModifierType modifiers {};
    gtk_accelerator_parse("<Control><Shift>w", &key, &modifiers);
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(m_window), key, modifiers));
    gtk_menu_item_activate(GTK_MENU_ITEM(m_menu->find_item("toggle_fullscreen")));
    drain();
    // One request comes from the menu item and one from the shortcut. The second is possible
    // because the delete-event handler kept the window alive after the first.
    EXPECT_EQ(m_close_requests, 2);
    EXPECT_TRUE(menu_events().empty());
}

TEST_F(NativeMenuTest, WithoutAWindowNativeItemsDoNothing)
{
    auto built = NativeMenu::build(
        Lang::En, nullptr, [this](const std::string& id) { m_shell.emit(app::menu_event_name, Json(id)); });
    ASSERT_TRUE(built.ok());
    auto menu = built.release_value();
    gtk_menu_item_activate(GTK_MENU_ITEM(menu->find_item("close_window")));
    gtk_menu_item_activate(GTK_MENU_ITEM(menu->find_item("toggle_fullscreen")));
    gtk_menu_item_activate(GTK_MENU_ITEM(menu->find_item("save")));
    // The save event proves that the callback is connected, so the silence of the other two items
    // comes from the absent window.
    EXPECT_EQ(menu_events(), std::vector<std::string> {"save"});
}

} // namespace
} // namespace lk
