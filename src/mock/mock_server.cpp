/*
 * Batches a server's log entries for the page and guards its current recording. push collects
 * entries under the mutex and arms at most one timer; flush takes the whole batch under the mutex
 * but sends it after unlocking.
 */
#include "mock/mock_server.h"

#include <algorithm>

namespace lk::mock {

namespace {

bool plain(const MockLogEntry& entry) { return !entry.saved && entry.created.empty(); }

} // namespace

void LogQueue::push(MockLogEntry entry)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_plain += plain(entry) ? 1 : 0;
    m_batch.push_back(std::move(entry));
    // A push adds at most one plain entry, so dropping one restores the limit: the 101st pushes
    // out the oldest.
    if (m_plain > batch_limit)
        leave_out_oldest_plain();
    if (m_scheduled)
        return;
    m_scheduled = true;
    // After a quiet spell this is now; 20 ms after a flush it is 30 ms ahead.
    m_timer.expires_at(std::max(std::chrono::steady_clock::now(), m_last_flush + interval));
    m_timer.async_wait([self = shared_from_this()](boost::system::error_code) { self->flush(); });
}

void LogQueue::leave_out_oldest_plain()
{
    auto oldest = std::find_if(m_batch.begin(), m_batch.end(), plain);
    // The caller holds the mutex and has counted over 100 plain entries, so one is found.
    m_batch.erase(oldest);
    --m_plain;
    ++m_skipped;
}

void LogQueue::set_channel(shell::ChannelPtr channel)
{
    std::lock_guard lock(m_mutex);
    m_channel = std::move(channel);
}

void LogQueue::flush()
{
    std::deque<MockLogEntry> batch;
    std::uint64_t skipped = 0;
    shell::ChannelPtr channel;
    {
        std::lock_guard lock(m_mutex);
        m_scheduled = false;
        m_last_flush = std::chrono::steady_clock::now();
        batch.swap(m_batch);
        std::swap(skipped, m_skipped);
        m_plain = 0;
        channel = m_channel;
    }
    // Without a channel the batch and its skipped count are dropped.
    if (batch.empty() || !channel)
        return;
    Json message = Json::array();
    for (const auto& entry : batch)
        message.push_back(log_entry_json(entry));
    if (skipped)
        message.front()["skipped"] = skipped;
    channel->send(message); // a page that went away drops the batch
}

void LogQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_timer.cancel();
    }
    // flush locks the same mutex, so the lock above must be released first.
    flush();
}

std::shared_ptr<const Recording> MockServerShared::recording() const
{
    // The caller gets shared ownership, so a replaced recording lives on until its calls end.
    std::lock_guard lock(m_recording_mutex);
    return m_recording;
}

void MockServerShared::set_recording(std::shared_ptr<const Recording> value)
{
    std::lock_guard lock(m_recording_mutex);
    m_recording = std::move(value);
}

RunningMock::~RunningMock()
{
    // Stopping comes first because a closed log drops whatever is pushed later.
    m_server->stop();
    m_shared->log->close();
}

} // namespace lk::mock
