/*
 * Runs the io_context on the worker pool and marks threads that are busy with a blocking job, so
 * that nested blocking work can run in place.
 */
#include "dispatch/runtime.h"

namespace lk::dispatch {

namespace {
thread_local bool running_blocking_job = false;
}

Runtime::BlockingScope::BlockingScope() { running_blocking_job = true; }
Runtime::BlockingScope::~BlockingScope() { running_blocking_job = false; }
bool Runtime::on_blocking_thread() { return running_blocking_job; }

// The work guard keeps run() from returning while the queue is empty.
Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : m_work(std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
          m_io.get_executor())),
      m_workers(workers), m_blocking(blocking_threads), m_io_threads(workers)
{
    // The io_context serves timers and sockets on the worker threads.
    for (std::size_t i = 0; i < m_io_threads; ++i)
        boost::asio::post(m_workers, [this] { m_io.run(); });
}

Runtime::~Runtime() { join(); }

void Runtime::spawn(std::function<void()> task) { boost::asio::post(m_io, std::move(task)); }

void Runtime::join()
{
    // A null guard means join has already run, so the destructor may follow an explicit join.
    if (m_work) {
        m_work.reset();
        m_workers.join();
        m_blocking.join();
    }
}

} // namespace lk::dispatch
