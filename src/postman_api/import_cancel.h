#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace lk::postman_api {

// The cancel flags of the imports from the Postman API now running, one per
// run: a cancel stops the runs under way, and a run that starts later begins
// with a flag of its own, so it neither clears nor inherits an earlier cancel.
// Thread-safe; its lock is held for one list operation only.
class ImportCancel {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // The flag of a run starting now; cancelled with the others until `end_run`.
    Flag begin_run()
    {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(m_mutex);
        m_running.push_back(flag);
        return flag;
    }

    void end_run(const Flag& flag)
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_running, flag);
    }

    // Sets the flag of every run under way.
    void cancel_running()
    {
        std::lock_guard lock(m_mutex);
        for (const auto& flag : m_running)
            flag->store(true);
    }

private:
    std::mutex m_mutex;
    std::vector<Flag> m_running;
};

} // namespace lk::postman_api
