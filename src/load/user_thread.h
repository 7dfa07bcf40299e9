#pragma once

// A named thread with a small stack for one virtual user, joined when released.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <pthread.h>

#include "support/result.h"

namespace lk::load {

class UserThread {
public:
    static constexpr std::size_t stack_size = 524'288;

    // Starts `body` on a thread named `name` (at most 15 bytes); the system's text on failure.
    static Result<std::unique_ptr<UserThread>, std::string> start(std::string name, std::function<void()> body);
    ~UserThread();
    UserThread(const UserThread&) = delete;
    UserThread& operator=(const UserThread&) = delete;

    bool alive() const { return !m_state->ended.load(std::memory_order_acquire); }
    void join();
    // Lets the thread run on unjoined (it holds what it uses).
    void detach();

private:
    struct State {
        std::string name;
        std::function<void()> body;
        std::atomic<bool> ended {false};
    };

    explicit UserThread(std::shared_ptr<State> state) : m_state(std::move(state)) { }
    static void* entry(void* state);

    std::shared_ptr<State> m_state;
    pthread_t m_thread {};
    bool m_joinable = false;
};

} // namespace lk::load
