#include "http/transfer_engine.h"

#include <stdexcept>

namespace lk::http {

namespace {

// The engine sleeps this long at most when nothing happens; orders wake it at once.
constexpr int idle_wait_ms = 1000;

} // namespace

TransferEngine::TransferEngine() : m_multi(curl_multi_init())
{
    if (!m_multi)
        throw std::runtime_error("cannot create the transfer engine");
    // Every transfer has a connection of its own: no reuse, no multiplexing across sends.
    curl_multi_setopt(m_multi.get(), CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
    m_thread = std::thread([this] { run(); });
}

TransferEngine::~TransferEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi.get());
    m_thread.join();
}

TransferEngine::TransferId TransferEngine::start(CURL* easy, Done done)
{
    TransferId id;
    {
        std::lock_guard lock(m_mutex);
        id = m_next_id++;
        ++m_in_flight;
        m_orders.push_back(Start {id, easy, std::move(done)});
    }
    curl_multi_wakeup(m_multi.get());
    return id;
}

void TransferEngine::cancel(TransferId id)
{
    {
        std::lock_guard lock(m_mutex);
        m_orders.push_back(Cancel {id});
    }
    curl_multi_wakeup(m_multi.get());
}

std::size_t TransferEngine::in_flight() const
{
    std::lock_guard lock(m_mutex);
    return m_in_flight;
}

void TransferEngine::run()
{
    // Bytes that arrived are taken before an order: a cancel given after they
    // reached the socket ends the transfer only once they have been read.
    while (true) {
        int running = 0;
        curl_multi_perform(m_multi.get(), &running);
        finish_completed();
        take_orders();
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
        }
        curl_multi_poll(m_multi.get(), nullptr, 0, idle_wait_ms, nullptr);
    }
    while (!m_running.empty())
        finish(m_running.begin(), CURLE_ABORTED_BY_CALLBACK);
    // Orders that came in while stopping still get their answer.
    take_orders();
    while (!m_running.empty())
        finish(m_running.begin(), CURLE_ABORTED_BY_CALLBACK);
}

void TransferEngine::take_orders()
{
    std::deque<Order> orders;
    {
        std::lock_guard lock(m_mutex);
        orders.swap(m_orders);
    }
    for (auto& order : orders) {
        if (auto* start = std::get_if<Start>(&order)) {
            auto [it, inserted] = m_running.emplace(start->id, Running {start->easy, std::move(start->done)});
            m_ids[start->easy] = start->id;
            CURLMcode added = curl_multi_add_handle(m_multi.get(), start->easy);
            if (added != CURLM_OK)
                finish(it, CURLE_FAILED_INIT);
        } else {
            auto it = m_running.find(std::get<Cancel>(order).id);
            if (it != m_running.end())
                finish(it, CURLE_ABORTED_BY_CALLBACK);
        }
    }
}

void TransferEngine::finish_completed()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        auto id = m_ids.find(message->easy_handle);
        if (id == m_ids.end())
            continue;
        CURLcode code = message->data.result;
        finish(m_running.find(id->second), code);
    }
}

// Removing a handle in the middle of its transfer closes its connection.
void TransferEngine::finish(std::map<TransferId, Running>::iterator it, CURLcode code)
{
    Running running = std::move(it->second);
    m_running.erase(it);
    m_ids.erase(running.easy);
    curl_multi_remove_handle(m_multi.get(), running.easy);
    {
        std::lock_guard lock(m_mutex);
        --m_in_flight;
    }
    running.done(code);
}

} // namespace lk::http
