/*
 * Collects tasks from other threads under a mutex and runs them in batches from a GLib idle source
 * on the default main context.
 */
#include "shell/gtk/main_queue.h"

#include <glib.h>

namespace lk::shell::gtk {

void MainQueue::post(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    if (m_scheduled)
        return;
    m_scheduled = true;
    // The idle source keeps the queue alive until it has run.
    auto* keep = new std::shared_ptr<MainQueue>(shared_from_this());
    g_idle_add_full(G_PRIORITY_DEFAULT, reinterpret_cast<GSourceFunc>(&MainQueue::run_pending), keep,
        [](gpointer data) { delete static_cast<std::shared_ptr<MainQueue>*>(data); });
}

int MainQueue::run_pending(void* data)
{
    auto& self = **static_cast<std::shared_ptr<MainQueue>*>(data);
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(self.m_mutex);
        // Taken out under the lock but run without it, so a task may post again; the flag is
        // cleared in the same step, so that post schedules a new source.
        tasks.swap(self.m_tasks);
        self.m_scheduled = false;
    }
    for (auto& task : tasks)
        task();
    return G_SOURCE_REMOVE;
}

} // namespace lk::shell::gtk
