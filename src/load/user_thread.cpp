/*
 * Runs one body on a POSIX thread and tells when it is over. The State is shared by the UserThread
 * and the thread itself, so it lasts until both are done with it, even after a detach. start hands
 * it over, entry runs the body and sets the flag that alive reads, and join or detach gives up the
 * thread once.
 */
#include "load/user_thread.h"

#include <cstring>

namespace lk::load {

namespace {

// The attributes of a user thread, released on every path.
class ThreadAttributes {
public:
    ThreadAttributes() { m_ok = pthread_attr_init(&m_attr) == 0; }
    ~ThreadAttributes()
    {
        if (m_ok)
            pthread_attr_destroy(&m_attr);
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
    bool ok() const { return m_ok; }
    pthread_attr_t* get() { return &m_attr; }

private:
    pthread_attr_t m_attr {};
    bool m_ok = false;
};

} // namespace

void* UserThread::entry(void* raw)
{
    auto* held = static_cast<std::shared_ptr<State>*>(raw);
    std::shared_ptr<State> state = std::move(*held);
    delete held;
    // Linux refuses names over 15 bytes, so a longer one is cut.
    pthread_setname_np(pthread_self(), state->name.substr(0, 15).c_str());
    state->body();
    // Frees what the body holds before ended is set, so once alive is false that is gone too.
    state->body = nullptr;
    state->ended.store(true, std::memory_order_release);
    return nullptr;
}

Result<std::unique_ptr<UserThread>, std::string> UserThread::start(std::string name, std::function<void()> body)
{
    auto state = std::make_shared<State>();
    state->name = std::move(name);
    state->body = std::move(body);
    ThreadAttributes attributes;
    int error = attributes.ok() ? pthread_attr_setstacksize(attributes.get(), stack_size) : EAGAIN;
    std::unique_ptr<UserThread> thread(new UserThread(state));
    if (error == 0) {
        // The new thread deletes this holder; it is deleted here only when pthread_create fails.
        auto* held = new std::shared_ptr<State>(state);
        error = pthread_create(&thread->m_thread, attributes.get(), &UserThread::entry, held);
        if (error != 0)
            delete held;
    }
    if (error != 0)
        return std::string(std::strerror(error));
    thread->m_joinable = true;
    return thread;
}

void UserThread::join()
{
    if (m_joinable) {
        pthread_join(m_thread, nullptr);
        m_joinable = false;
    }
}

void UserThread::detach()
{
    if (m_joinable) {
        pthread_detach(m_thread);
        m_joinable = false;
    }
}

UserThread::~UserThread() { join(); }

} // namespace lk::load
