/*
 * Checks how window positions and sizes are kept between runs: as JSON text, and as a file in a
 * given folder. Reading is lenient, so a missing or damaged file gives fewer or default values
 * rather than an error, while saving reports its failures. The file tests also look for the
 * temporary file beside the real one, which must be gone whether the save worked or not.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "shell/gtk/window_state.h"
#include "testing/small_disk.h"
#include "testing/temp_dir.h"

namespace lk::shell::gtk {
namespace {

TEST(WindowStateTest, reads_what_it_writes)
{
    WindowStates states;
    // The members are given distinct sizes, a negative position and mixed flags, so swapped or
    // dropped members show up in the comparison. The second window sets only its size and must
    // come back with defaults elsewhere.
    states["main"] = {.width = 1100,
        .height = 700,
        .x = -20,
        .y = 40,
        .maximized = true,
        .visible = true,
        .decorated = false,
        .fullscreen = false};
    states["other"] = {.width = 10, .height = 20};
    EXPECT_EQ(parse_window_states(write_window_states(states)), states);
}

TEST(WindowStateTest, reads_damaged_files_without_failing)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        WindowStates expected;
    };
    // Damage is contained at the smallest level. Unreadable text loses all windows, a window that
    // is not an object loses only its entry, and a wrong member loses only itself: 99999999999
    // does not fit in 32 bits and is dropped, yet `x` keeps its 12. Values are not converted, so
    // 1.5 is not rounded.
    const Case cases[] = {
        {"empty", "", {}},
        {"not json", "{\"main\": ", {}},
        {"not an object", "[1,2]", {}},
        {"a window that is not an object", R"({"main": 5})", {}},
        {"missing members keep defaults", R"({"main": {"width": 900}})", {{"main", {.width = 900}}}},
        {"wrong types keep defaults",
            R"({"main": {"width": "wide", "height": 1.5, "x": true, "maximized": "yes", "visible": 0}})",
            {{"main", {}}}},
        {"absurd numbers are dropped", R"({"main": {"width": 99999999999, "x": 12}})", {{"main", {.x = 12}}}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(parse_window_states(test.text), test.expected) << test.name;
}

TEST(WindowStateTest, keeps_the_file_in_the_folder_and_replaces_it_whole)
{
    lk::testing::TempDir dir;
    // No file has been saved yet, which reads as no windows.
    EXPECT_TRUE(load_window_states(dir.path()).empty());
    WindowStates first {{"main", {.width = 1360, .height = 860, .x = 0, .y = 0}}};
    ASSERT_TRUE(save_window_states(dir.path(), first).ok());
    WindowStates second {{"main", {.width = 1000, .height = 650}}};
    ASSERT_TRUE(save_window_states(dir.path(), second).ok());
    EXPECT_EQ(load_window_states(dir.path()), second);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".window-state.json.tmp"));
    // The comparison is exact: the owner may read and write, and no other permission bit is set.
    EXPECT_EQ(std::filesystem::status(dir.path() / ".window-state.json").permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Saving does not create the folder; a missing one is a failure.
    EXPECT_FALSE(save_window_states(dir.path() / "missing", second).ok());
}

TEST(WindowStateTest, a_full_disk_fails_the_save_and_leaves_no_empty_file)
{
    lk::testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The disk is filled before the first save, so there is no older state file that could explain
    // a file found afterwards.
    disk.fill();
    WindowStates states {{"main", {.width = 1360, .height = 860, .x = 0, .y = 0}}};
    EXPECT_FALSE(save_window_states(disk.path(), states).ok());
    EXPECT_FALSE(std::filesystem::exists(disk.path() / ".window-state.json.tmp"));
    EXPECT_FALSE(std::filesystem::exists(disk.path() / ".window-state.json"));
}

} // namespace
} // namespace lk::shell::gtk
