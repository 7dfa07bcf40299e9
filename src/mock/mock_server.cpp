#include "mock/mock_server.h"

namespace lk::mock {

void LogQueue::push(MockLogEntry entry)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_batch.push_back(std::move(entry));
    if (m_scheduled)
        return;
    m_scheduled = true;
    m_timer.expires_after(std::chrono::milliseconds(50));
    m_timer.async_wait([self = shared_from_this()](boost::system::error_code) { self->flush(); });
}

void LogQueue::set_channel(shell::ChannelPtr channel)
{
    std::lock_guard lock(m_mutex);
    m_channel = std::move(channel);
}

void LogQueue::flush()
{
    std::vector<MockLogEntry> batch;
    shell::ChannelPtr channel;
    {
        std::lock_guard lock(m_mutex);
        m_scheduled = false;
        batch.swap(m_batch);
        channel = m_channel;
    }
    if (batch.empty() || !channel)
        return;
    Json message = Json::array();
    for (const auto& entry : batch)
        message.push_back(log_entry_json(entry));
    channel->send(message); // a page that went away drops the batch
}

void LogQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_timer.cancel();
    }
    flush();
}

std::shared_ptr<const Recording> MockServerShared::recording() const
{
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
    m_server->stop();
    m_shared->log->close();
}

} // namespace lk::mock
