#pragma once

// The unbounded channel on which a shard's users hand their samples to the runner.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "load/wire_sample.h"

namespace lk::load {

class SampleChannel {
public:
    // False once the runner stopped taking samples.
    bool send(WireSample sample);
    // The next sample, waiting until the deadline at most.
    std::optional<WireSample> receive_until(std::chrono::steady_clock::time_point deadline);
    std::optional<WireSample> try_receive();
    void close();

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<WireSample> m_samples;
    bool m_closed = false;
};

} // namespace lk::load
