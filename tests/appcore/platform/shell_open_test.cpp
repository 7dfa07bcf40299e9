/*
 * Runs shell_open and open_notification_settings against real handlers and reads back what reached
 * them. Handler programs write lines to the file named by OPENED_LOG, which opened() polls,
 * because a handler may still be starting when the call returns. FileManager instead answers
 * ShowItems on the session bus from a thread of its own and keeps the URIs in memory. Every test
 * uses the OpenTest fixture, which removes the shared log first, so tests that run at the same
 * time need separate logs. The aliases of OpenTest only give the tests separate suite names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include <gio/gio.h>

#include "platform/shell_open.h"
#include "testing/temp_dir.h"

namespace lk {
namespace {

using platform::OpenMode;
using platform::shell_open;

// OPENED_LOG must be set before the tests run, since a path cannot be built from the null pointer
// getenv returns otherwise.
std::filesystem::path opened_log() { return std::getenv("OPENED_LOG"); }

// The lines the recording handler wrote (GIO hands local files over as paths), once `count` have arrived (or after 10 s).
std::vector<std::string> opened(std::size_t count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) {
        // Each look reads the whole file again, so lines of the look before must go or they would
        // be counted twice.
        lines.clear();
        std::ifstream in(opened_log());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // With a count of 0 this holds at the first look: opened(0) returns what is there now,
        // without waiting.
        if (lines.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

// The URI form escapes what a path holds as it is: the space in "my folder" becomes %20. The text
// GIO returns belongs to the caller, so it is copied before g_free.
std::string uri_of(const std::filesystem::path& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    std::string out = uri;
    g_free(uri);
    g_object_unref(file);
    return out;
}

class OpenTest : public ::testing::Test {
protected:
    OpenTest()
    {
        std::filesystem::remove(opened_log());
        // The spaces in both names make a path that was split or left unescaped on its way show up
        // as a mismatch.
        std::filesystem::create_directories(m_dir / "my folder");
        std::ofstream(m_dir / "my folder" / "report one.txt") << "report";
    }
    testing::TempDir m_dir;
};

using ShellOpen = OpenTest;

TEST_F(ShellOpen, AddressesAndFoldersGoToTheirDefaultHandler)
{
    auto folder = m_dir / "my folder";
    ASSERT_TRUE(shell_open("lktest:first?x=1", OpenMode::Open).ok());
    ASSERT_TRUE(shell_open(folder.string(), OpenMode::Open).ok());
    // The two handlers run at the same time: their lines come in either order.
    auto lines = opened(2);
    // After sorting, the absolute folder path comes first, because '/' sorts before 'l'.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string> {folder.string(), "lktest:first?x=1"}));
}

TEST_F(ShellOpen, NothingToOpenItIsAFailure)
{
    struct Case {
        std::string target;
    };
    const Case cases[] = {{"nohandler:xyz"}, {""}};
    for (const auto& c : cases) {
        auto result = shell_open(c.target, OpenMode::Open);
        // This must stop the test, as the next lines read error(), which only a failed result has.
        ASSERT_TRUE(result.is_error()) << c.target;
        EXPECT_EQ(result.error().kind(), AppError::Kind::Io);
        EXPECT_FALSE(result.error().display().empty());
    }
    EXPECT_TRUE(opened(0).empty());
}

TEST_F(ShellOpen, NotificationSettingsProgramIsStarted)
{
    ASSERT_TRUE(platform::open_notification_settings().ok());
    EXPECT_EQ(opened(1), std::vector<std::string> {"notification-settings"});
}

// A file manager on the session bus that records what it was asked to show.
class FileManager {
public:
    FileManager() : m_context(g_main_context_new()), m_loop(g_main_loop_new(m_context, FALSE))
    {
        auto owned = m_owned.get_future();
        // The thread starts in the body, not in the initializer list, because serve() uses members
        // declared after m_thread, which are constructed by now.
        m_thread = std::thread([this] { serve(); });
        // Waits until serve() has asked for the name, so no test can call the file manager before
        // it is registered.
        m_ready = owned.get();
    }
    ~FileManager()
    {
        // Runs on the serving thread's context, so a quit asked before the loop runs is not lost.
        g_main_context_invoke(
            m_context,
            +[](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        // The serving thread uses the loop and the context until it ends, so both are released
        // only after the join.
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    bool ready() const { return m_ready; }
    std::vector<std::string> shown()
    {
        // Calls arrive on the serving thread while the test reads from its own, so the list is
        // copied under the lock.
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    static void show_items(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
        GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FileManager*>(data);
        g_autoptr(GVariantIter) uris = nullptr;
        const char* startup = nullptr;
        // The "&s" strings are borrowed from the parameters and end with them; push_back makes the
        // copies that stay.
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        const char* uri = nullptr;
        std::lock_guard lock(self->m_mutex);
        while (g_variant_iter_next(uris, "&s", &uri))
            self->m_shown.push_back(uri);
        // The reply goes out after the URIs are stored, so a caller that waits for it finds them
        // in shown(). The null value is an empty reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    // Owns the name on the bus; false when there is no bus or the name is not ours.
    bool own_name(GDBusConnection* bus, GDBusInterfaceInfo* interface)
    {
        static const GDBusInterfaceVTable vtable = {show_items, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so a call sent to the name finds
        // it in place.
        g_dbus_connection_register_object(
            bus, "/org/freedesktop/FileManager1", interface, &vtable, this, nullptr, nullptr);
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        return reply != nullptr;
    }

    void serve()
    {
        // GDBus delivers method calls on the context that is the thread's default at registration,
        // so this push has to come before own_name().
        g_main_context_push_thread_default(m_context);
        static const char* xml = "<node><interface name='org.freedesktop.FileManager1'>"
                                 "<method name='ShowItems'><arg type='as' direction='in'/>"
                                 "<arg type='s' direction='in'/></method></interface></node>";
        g_autoptr(GDBusNodeInfo) info = g_dbus_node_info_new_for_xml(xml, nullptr);
        g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // This releases the constructor, also when there is no bus: then the value is false and
        // own_name() is not called.
        m_owned.set_value(bus && own_name(bus, info->interfaces[0]));
        // The loop runs even when the name was not obtained, so the destructor can end the thread
        // in the same way.
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    }

    GMainContext* m_context;
    GMainLoop* m_loop;
    std::promise<bool> m_owned;
    bool m_ready = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_shown;
};

using WithFileManager = OpenTest;

TEST_F(WithFileManager, SelectingAsksTheFileManager)
{
    // The manager must be on the bus before shell_open looks for one, and it leaves the bus name's
    // service when the test ends.
    FileManager manager;
    ASSERT_TRUE(manager.ready());
    auto file = m_dir / "my folder" / "report one.txt";
    ASSERT_TRUE(shell_open(file.string(), OpenMode::Select).ok());
    EXPECT_EQ(manager.shown(), std::vector<std::string> {uri_of(file)});
    // Selecting through the file manager must not open the folder through its handler as well.
    EXPECT_TRUE(opened(0).empty());
}

using WithoutFileManager = OpenTest;

TEST_F(WithoutFileManager, SelectingOpensTheFolder)
{
    auto file = m_dir / "my folder" / "report one.txt";
    ASSERT_TRUE(shell_open(file.string(), OpenMode::Select).ok());
    // With no FileManager object here, the folder that holds the file is opened, not the file
    // itself.
    EXPECT_EQ(opened(1), std::vector<std::string> {(m_dir / "my folder").string()});
}

} // namespace
} // namespace lk
