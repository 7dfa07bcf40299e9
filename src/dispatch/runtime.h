#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace lk::dispatch {

// The asynchronous runtime: a pool of workers for command tasks, timers and
// sockets, and a separate pool for blocking database and file work. Transfers
// run on the transfer engine and hold no thread of either pool.
class Runtime {
public:
    Runtime(std::size_t workers, std::size_t blocking_threads);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Starts the task on a worker; it is not awaited.
    void spawn(std::function<void()> task);

    // Runs the work on the blocking pool and waits for its result. Work that is
    // already on the pool runs in place: nothing on the pool waits for another
    // job of the pool, so the pool cannot fill with waiters.
    template <typename F>
    auto run_blocking(F&& work) -> std::invoke_result_t<F>
    {
        if (on_blocking_thread())
            return std::forward<F>(work)();
        using R = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
        auto future = task->get_future();
        boost::asio::post(m_blocking, [task] {
            BlockingScope scope;
            (*task)();
        });
        return future.get();
    }

    // Starts the work on the blocking pool; it is not awaited.
    void post_blocking(std::function<void()> work)
    {
        boost::asio::post(m_blocking, [work = std::move(work)] {
            BlockingScope scope;
            work();
        });
    }

    boost::asio::io_context& io() { return m_io; }

    // Waits until every spawned task and blocking job has ended (tests, shutdown).
    void join();

private:
    // Marks the current thread as one of the blocking pool while a job runs.
    struct BlockingScope {
        BlockingScope();
        ~BlockingScope();
    };
    static bool on_blocking_thread();

    boost::asio::io_context m_io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    boost::asio::thread_pool m_workers;
    boost::asio::thread_pool m_blocking;
    std::size_t m_io_threads;
};

} // namespace lk::dispatch
