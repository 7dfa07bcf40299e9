/*
 * Checks desktop notifications with a notification server running and without one. The WithServer
 * tests send through the Notifications object or the app's commands and then read back with
 * dunstctl what the server kept, while the WithoutServer tests expect refusals. The two groups
 * need opposite environments, so a single run cannot satisfy both; the tag test needs neither.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "notify/notification_tag.h"
#include "notify/notifications.h"
#include "testing/test_app.h"

extern char** environ;

namespace lk {
namespace {

using testing::TestApp;

// The program's standard output; empty when it cannot run.
std::string output_of(std::vector<std::string> argv)
{
    // posix_spawnp wants writable, null-terminated pointers. They point into argv, which is a copy
    // owned by this call and stays unchanged until the child has started.
    std::vector<char*> args;
    for (auto& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    // The result is an error number, so anything but zero means that no child was started.
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or the read loop would never see the
    // end of the output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (!failed && (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    // Waiting comes after the output is drained, because a child blocked on a full pipe would
    // never exit. The exit status is ignored.
    if (!failed)
        waitpid(pid, nullptr, 0);
    return text;
}

TEST(NotificationTag, KnownValueAndForm)
{
    // The fixed value catches a change in how tags are computed even when their form stays the
    // same.
    EXPECT_EQ(notify::notification_tag("abc"), "ef09e0f4895a251d");
    EXPECT_EQ(notify::notification_tag("abc"), notify::notification_tag("abc"));
    std::set<std::string> tags;
    // With evenly spread digits about 2000 / 16 = 125 tags begin with 0. Seeing one at full length
    // shows that leading zeros are kept.
    bool saw_leading_zero = false;
    for (int i = 0; i < 2000; ++i) {
        auto tag = notify::notification_tag("schedule-" + std::to_string(i));
        ASSERT_EQ(tag.size(), 16u);
        EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos);
        saw_leading_zero = saw_leading_zero || tag[0] == '0';
        tags.insert(tag);
    }
    EXPECT_TRUE(saw_leading_zero);
    EXPECT_EQ(tags.size(), 2000u);
    EXPECT_EQ(notify::notification_tag("").size(), 16u);
}

TEST(WithServer, PermissionIsAllowed)
{
    TestApp app;
    EXPECT_EQ(app.call("notify_permission").value, "allowed");
    EXPECT_EQ(app.call("notify_ask").value, "allowed");
}

TEST(WithServer, SameIdReplacesAndBodiesArePlainText)
{
    TestApp app;
    auto notifications = app.app().states().get<notify::Notifications>();
    auto first = notifications->show("run-1", "Run failed", "first");
    auto second = notifications->show("run-1", "Run failed", "<b>bold</b> & more");
    auto other = notifications->show("run-2", "Run passed", "other");
    ASSERT_TRUE(first.ok()) << first.error().message;
    ASSERT_TRUE(second.ok() && other.ok());
    EXPECT_EQ(first.value(), second.value());
    EXPECT_NE(first.value(), other.value());

    // This reuses the id of the third notification, so four sends still leave two entries.
    auto through_command = app.call("notify", Json {{"id", "run-2"}, {"title", "Run passed"}, {"body", "again"}});
    EXPECT_TRUE(through_command.ok) << through_command.failure_text();
    EXPECT_EQ(through_command.value, Json());

    // The server keeps two notifications; the replaced one shows the second text,
    // escaped so that the server's markup shows it as written.
    output_of({"dunstctl", "close-all"});
    std::string history;
    // Waits up to 50 × 100 ms, about five seconds, for the text sent last.
    for (int i = 0; i < 50 && history.find("again") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        history = output_of({"dunstctl", "history"});
    }
    auto parsed = parse_json(history);
    ASSERT_TRUE(parsed.ok()) << history;
    const auto& entries = parsed.value()["data"][0];
    ASSERT_EQ(entries.size(), 2u) << history;
    std::set<std::string> bodies;
    for (const auto& entry : entries) {
        bodies.insert(entry["body"]["data"].get<std::string>());
        EXPECT_EQ(entry["appname"]["data"], "Larkspire");
    }
    // A set makes the order of the history irrelevant.
    EXPECT_EQ(bodies, (std::set<std::string> {"&lt;b&gt;bold&lt;/b&gt; &amp; more", "again"}));
}

TEST(WithServer, ANulByteDoesNotCutTheTitleOrBodyShort)
{
    TestApp app;
    using namespace std::string_literals;
    // The s suffix keeps the full length, 10 characters for the title; a plain literal would end
    // at the zero byte.
    auto shown = app.call("notify", Json {{"id", "nul"}, {"title", "Run\0failed"s}, {"body", "first\0second"s}});
    ASSERT_TRUE(shown.ok) << shown.failure_text();
    std::string history;
    for (int i = 0; i < 50 && history.find("second") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Closing is repeated in each round, so a notification that appears late still moves into
        // the history.
        output_of({"dunstctl", "close-all"});
        history = output_of({"dunstctl", "history"});
    }
    auto parsed = parse_json(history);
    ASSERT_TRUE(parsed.ok()) << history;
    bool found = false;
    // The history may hold entries from other tests, so the entry is looked up by its title.
    for (const auto& entry : parsed.value()["data"][0]) {
        // The three bytes are U+FFFD in UTF-8, which replaces the zero byte. The literal is split
        // because the f of "failed" would otherwise be read as another hex digit of the escape.
        if (entry["summary"]["data"] ==
            "Run\xEF\xBF\xBD"
            "failed") {
            found = true;
            EXPECT_EQ(entry["body"]["data"], "first\xEF\xBF\xBDsecond");
        }
    }
    EXPECT_TRUE(found) << history;
}

TEST(WithoutServer, UnavailableWithoutAServer)
{
    TestApp app;
    EXPECT_EQ(app.call("notify_permission").value, "unavailable");
    EXPECT_EQ(app.call("notify_ask").value, "unavailable");
    // The permission commands return "unavailable" as a value, while sending fails with the same
    // word as its error.
    auto shown = app.call("notify", Json {{"id", "a"}, {"title", "t"}, {"body", "b"}});
    EXPECT_FALSE(shown.ok);
    EXPECT_EQ(shown.failure_text(), "unavailable");
}

TEST(WithoutServer, SettingsWithoutASettingsProgramFail)
{
    TestApp app;
    // The result depends on the machine having no settings program that the command can find.
    auto opened = app.call("notify_settings");
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.failure_text(), "No settings program for notifications is installed");
}

} // namespace
} // namespace lk
