#include "app/base/child_memory.h"

#include <csignal>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A child under its own name that holds `bytes` of touched memory until it is killed.
struct HoldingChild {
    pid_t pid = -1;

    HoldingChild(const char* name, std::size_t bytes)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_NAME, name);
            std::vector<char> held(bytes);
            std::memset(held.data(), 1, held.size());
            char byte = 1;
            (void)!write(ready[1], &byte, 1);
            for (;;)
                pause();
        }
        char byte = 0;
        close(ready[1]);
        (void)!read(ready[0], &byte, 1);
        close(ready[0]);
    }

    ~HoldingChild()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

TEST(ChildMemory, SumsTheResidentMemoryOfTheChildrenOfOneName)
{
    constexpr std::size_t held = 64 << 20;
    HoldingChild first("lk-mem-child", held);
    HoldingChild second("lk-mem-child", held);
    HoldingChild other("lk-a-long-child-name", held);
    ASSERT_GT(first.pid, 0);
    ASSERT_GT(second.pid, 0);
    auto bytes = lk::app::children_resident_bytes("lk-mem-child");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GE(*bytes, 2 * held);
    EXPECT_LT(*bytes, 3 * held);
    EXPECT_FALSE(lk::app::children_resident_bytes("lk-no-child").has_value());
    // A name longer than the kernel keeps matches by its first 15 characters.
    EXPECT_TRUE(lk::app::children_resident_bytes("lk-a-long-child-name").has_value());
}

// The window's web process is started by whichever thread the toolkit starts it on;
// that thread is still running when the memory is read.
TEST(ChildMemory, CountsAChildOfAnotherThread)
{
    constexpr std::size_t held = 32 << 20;
    std::promise<pid_t> started;
    std::promise<void> measured;
    std::thread starter([&] {
        HoldingChild child("lk-thread-child", held);
        started.set_value(child.pid);
        measured.get_future().wait();
    });
    ASSERT_GT(started.get_future().get(), 0);
    auto bytes = lk::app::children_resident_bytes("lk-thread-child");
    measured.set_value();
    starter.join();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GE(*bytes, held);
}

} // namespace
