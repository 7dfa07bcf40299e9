/*
 * Passes samples from many threads through one mutex-guarded queue, oldest first. A send wakes one
 * waiting receiver.
 */
#include "load/sample_channel.h"

namespace lk::load {

bool SampleChannel::send(WireSample sample)
{
    {
        std::lock_guard lock(m_lock);
        if (m_closed)
            return false;
        m_samples.push_back(std::move(sample));
    }
    // Notified after the lock is released, so the woken receiver need not wait for it.
    m_ready.notify_one();
    return true;
}

std::optional<WireSample> SampleChannel::receive_until(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_lock);
    // The predicate absorbs spurious wakeups and returns at once if a sample is already queued.
    if (!m_ready.wait_until(lock, deadline, [&] { return !m_samples.empty(); }))
        return std::nullopt;
    WireSample sample = std::move(m_samples.front());
    m_samples.pop_front();
    return sample;
}

std::optional<WireSample> SampleChannel::try_receive()
{
    std::lock_guard lock(m_lock);
    if (m_samples.empty())
        return std::nullopt;
    WireSample sample = std::move(m_samples.front());
    m_samples.pop_front();
    return sample;
}

void SampleChannel::close()
{
    std::lock_guard lock(m_lock);
    // Refuses later sends; samples already queued can still be received.
    m_closed = true;
}

} // namespace lk::load
