/*
 * Checks the commands that touch the desktop and the file system: which addresses may be opened,
 * how files are saved, which paths are refused and what the handlers receive. The saving tests
 * look at the content of the target and at the number of entries in its folder, so a temporary
 * file left behind is noticed. The last test lets real handlers run in processes of their own and
 * reads what they wrote to a log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "commands/file_commands.h"
#include "testing/temp_dir.h"
#include "testing/test_app.h"

namespace lk {
namespace {

// A file that does not exist reads as an empty text. The waiting loop in the last test relies on
// this while the log has not been created.
std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_text(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Hidden files count as well, so a temporary file with a leading dot cannot be missed.
std::size_t entries_in(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(WebAddress, OnlyHttpHttpsAndMailtoWithoutBlanks)
{
    struct Case {
        std::string address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.test/a?b=c", true},
        {"HTTPS://Example.test/", true},
        {"http://", true},
        {"http:/", false},
        {"mailto:someone@example.test", true},
        {"ftp://example.test/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://exa mple.test/", false},
        {"https://example.test/\t", false},
        {"https://example.test/\nx", false},
        {"https://example.test/\xc2\xa0", false}, // U+00A0
        {"https://example.test/\xe2\x80\xa8", false}, // U+2028
        {"https://example.test/\xc2\x85", false}, // U+0085
        {"https://example.test/\x7f", false},
        {"https://example.test/caf\xc3\xa9", true},
        {std::string("https://a\0b", 11), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commands::is_web_address(c.address), c.allowed) << c.address;
}

class FileCommands : public ::testing::Test {
protected:
    testing::TestApp app;
    testing::TempDir dir;

    std::string fails(const std::string& name, Json args)
    {
        auto outcome = app.call(name, std::move(args));
        EXPECT_FALSE(outcome.ok) << name << " answered " << outcome.value.dump();
        return outcome.failure_text();
    }
};

TEST_F(FileCommands, OpenUrlRefusesWhatIsNotAWebAddress)
{
    for (const char* url : {"http:/", "file:///etc/passwd", "javascript:alert(1)", "https://a b"})
        EXPECT_EQ(fails("open_url", {{"url", url}}), std::string("Not a web address: ") + url);
}

TEST_F(FileCommands, SavingReplacesTheWholeFileAndKeepsItsMode)
{
    // The old text is longer than the new one, so writing over it without cutting the file would
    // leave a tail of "o".
    auto target = dir / "report.txt";
    write_text(target, std::string(5000, 'o'));
    ::chmod(target.c_str(), 0640);
    // Both commands must keep the line ending and the non-ASCII text as they are, and the mode
    // 0640 must survive the replacement.
    for (const char* command : {"save_text_file", "save_load_report"}) {
        auto outcome = app.call(command, {{"path", target.string()}, {"text", "line one\r\nзаписано"}});
        ASSERT_TRUE(outcome.ok) << outcome.failure_text();
        EXPECT_TRUE(outcome.value.is_null());
        EXPECT_EQ(read_text(target), "line one\r\nзаписано") << command;
        struct stat info { };
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u) << command;
    }
    ASSERT_TRUE(app.call("save_load_report", {{"path", target.string()}, {"text", ""}}).ok);
    EXPECT_EQ(read_text(target), "");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST_F(FileCommands, AFailedWriteLeavesThePreviousFile)
{
    auto target = dir / "report.txt";
    write_text(target, "the previous report");
    // A file size limit makes the write fail half way, as a full disk would.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit {};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // Only the soft limit is lowered, because an ordinary process may raise it again up to the
    // hard limit. 4096 bytes are far below the 100000 of the text, so the write starts and then
    // fails.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later: the limit holds for the whole process and is lifted
    // before anything else is written.
    auto text = fails("save_text_file", {{"path", target.string()}, {"text", std::string(100000, 'n')}});
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(text, "File too large (os error 27)");
    EXPECT_EQ(read_text(target), "the previous report");
    EXPECT_EQ(entries_in(dir.path()), 1u);

    // A missing parent folder is an error and is not created.
    EXPECT_EQ(fails("save_text_file", {{"path", (dir / "missing" / "r.txt").string()}, {"text", "x"}}),
        "No such file or directory (os error 2)");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST_F(FileCommands, PathsWithANulAreRefused)
{
    auto cut = (dir / "cut.txt").string();
    // The length 4 keeps the NUL at the front of the suffix. A C function given this path would
    // stop there and use "cut.txt", a different file from the one named.
    std::string with_nul = cut + std::string("\0.sh", 4);
    EXPECT_EQ(fails("save_text_file", {{"path", with_nul}, {"text", "x"}}), "The path contains a NUL character");
    EXPECT_EQ(fails("save_load_report", {{"path", with_nul}, {"text", "x"}}), "The path contains a NUL character");
    EXPECT_EQ(fails("reveal_file", {{"path", with_nul}}), "The path contains a NUL character");
    EXPECT_EQ(fails("save_response_body", {{"execId", "e"}, {"historyId", nullptr}, {"path", with_nul}}),
        "The path contains a NUL character");
    // One bad path refuses the whole list, even though it comes second.
    EXPECT_EQ(fails("import_paths", {{"paths", {cut, with_nul}}}), "The path contains a NUL character");
    EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST_F(FileCommands, CopyPutsTheReportOnTheClipboard)
{
    auto outcome = app.call("copy_load_report", {{"text", "p95 12 ms"}});
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    // The shell of the test app records copied texts, so no real clipboard is needed.
    EXPECT_EQ(app.shell().copied_texts(), std::vector<std::string> {"p95 12 ms"});
}

// The desktop's handlers, set up in a private XDG folder: one program records
// what it was given. Without a file manager on the bus, revealing opens the
// folder, never the file.
TEST_F(FileCommands, HandlersGetTheAddressAsGivenAndTheFolderOfARevealedFile)
{
    auto log = dir / "handled.log";
    auto data = dir / "data";
    std::filesystem::create_directories(data / "applications");
    std::filesystem::create_directories(dir / "config");
    auto script = dir / "record.sh";
    // Adds its first argument to the log as one line, so each call of the handler can be seen
    // there.
    write_text(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
    ::chmod(script.c_str(), 0755);
    // %u hands the program a single address. The folder type is registered here too, so a revealed
    // folder reaches the same script.
    write_text(data / "applications" / "recorder.desktop",
        "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
            " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;inode/directory;\n");
    write_text(dir / "config" / "mimeapps.list",
        "[Default Applications]\nx-scheme-handler/https=recorder.desktop\nx-scheme-handler/http=recorder.desktop\n"
        "x-scheme-handler/mailto=recorder.desktop\ninode/directory=recorder.desktop\n");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir / "config").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    ::unsetenv("DISPLAY");

    // The file is executable and would create "was-run" if it were started instead of shown. The
    // space in its name tests the quoting as well.
    auto shown = dir / "run me.sh";
    write_text(shown, "#!/bin/sh\ntouch '" + (dir / "was-run").string() + "'\n");
    ::chmod(shown.c_str(), 0755);
    ASSERT_TRUE(app.call("open_url", {{"url", "HTTPS://Example.test/Path"}}).ok);
    auto revealed = app.call("reveal_file", {{"path", shown.string()}});
    ASSERT_TRUE(revealed.ok) << revealed.failure_text();
    ASSERT_TRUE(app.call("open_url", {{"url", "mailto:someone@example.test"}}).ok);

    // Starting with a line break lets the first line of the log be searched for with a break in
    // front, like the others. With three handled lines the text then holds four breaks.
    std::string handled = "\n";
    // Waits at most 200 times 25 ms, or 5 seconds, as the commands return before their handlers
    // have written.
    for (int i = 0; i < 200 && std::count(handled.begin(), handled.end(), '\n') < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        handled = "\n" + read_text(log);
    }
    // Each handler runs on its own, so the order of the lines may differ.
    EXPECT_NE(handled.find("HTTPS://Example.test/Path\n"), std::string::npos) << handled;
    EXPECT_NE(handled.find("mailto:someone@example.test\n"), std::string::npos) << handled;
    // GIO hands a local folder over as its path.
    EXPECT_NE(handled.find("\n" + dir.path().string() + "\n"), std::string::npos) << handled;
    // The name of the file must not appear at all; only its folder was handed over.
    EXPECT_EQ(handled.find("run me"), std::string::npos) << handled;
    EXPECT_FALSE(std::filesystem::exists(dir / "was-run"));
}

} // namespace
} // namespace lk
