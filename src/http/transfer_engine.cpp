/*
 * Drives all transfers from one thread through libcurl's socket interface. Other threads only
 * queue orders under the mutex and write to an eventfd; the engine's thread wakes from epoll,
 * passes ready sockets and due timeouts to libcurl, reports finished transfers and then takes the
 * orders. During those calls libcurl answers through on_socket and on_timer, which change what the
 * next wait watches. The multi handle, the timer and the running maps need no lock because, once
 * the thread has started, it alone uses them.
 */
#include "http/transfer_engine.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace lk::http {

namespace {

// The engine sleeps this long at most when nothing happens; orders wake it at once.
constexpr int idle_wait_ms = 1000;
// Sockets beyond this number are not lost: they stay ready, and a later wait reports them.
constexpr int events_per_wait = 256;

std::uint32_t epoll_events_of(int what)
{
    switch (what) {
    case CURL_POLL_IN: return EPOLLIN;
    case CURL_POLL_OUT: return EPOLLOUT;
    case CURL_POLL_INOUT: return EPOLLIN | EPOLLOUT;
    default: return 0;
    }
}

int curl_flags_of(std::uint32_t events)
{
    int flags = 0;
    // A hang-up counts as readable, so that libcurl reads the remaining bytes and then meets the
    // end of the connection.
    if (events & (EPOLLIN | EPOLLHUP))
        flags |= CURL_CSELECT_IN;
    if (events & EPOLLOUT)
        flags |= CURL_CSELECT_OUT;
    if (events & EPOLLERR)
        flags |= CURL_CSELECT_ERR;
    return flags;
}

} // namespace

TransferEngine::TransferEngine()
    : m_multi(curl_multi_init()), m_epoll(::epoll_create1(EPOLL_CLOEXEC)),
      m_wakeup(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!m_multi || !m_epoll.valid() || !m_wakeup.valid())
        throw std::runtime_error("cannot create the transfer engine");
    // Every transfer has a connection of its own: no reuse, no multiplexing across sends.
    curl_multi_setopt(m_multi.get(), CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
    curl_multi_setopt(m_multi.get(), CURLMOPT_SOCKETFUNCTION, &TransferEngine::on_socket);
    curl_multi_setopt(m_multi.get(), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi.get(), CURLMOPT_TIMERFUNCTION, &TransferEngine::on_timer);
    curl_multi_setopt(m_multi.get(), CURLMOPT_TIMERDATA, this);
    epoll_event wakeup {};
    wakeup.events = EPOLLIN;
    wakeup.data.fd = m_wakeup.get();
    ::epoll_ctl(m_epoll.get(), EPOLL_CTL_ADD, m_wakeup.get(), &wakeup);
    // The thread starts last, because it uses the multi handle, its callbacks and the registered
    // wakeup at once.
    m_thread = std::thread([this] { run(); });
}

// Joining waits until the thread has answered the remaining transfers, so their done callbacks run
// before the members go away. It must not run on the engine's own thread, from a done callback for
// instance, as a thread cannot join itself.
TransferEngine::~TransferEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    m_thread.join();
}

// Several wakes before the thread reads the counter merge into one, which is enough because
// take_orders empties the whole queue.
void TransferEngine::wake()
{
    std::uint64_t one = 1;
    // A full counter already wakes the thread.
    [[maybe_unused]] auto written = ::write(m_wakeup.get(), &one, sizeof one);
}

int TransferEngine::on_socket(CURL*, curl_socket_t socket, int what, void* engine, void*)
{
    auto& self = *static_cast<TransferEngine*>(engine);
    if (what == CURL_POLL_REMOVE) {
        ::epoll_ctl(self.m_epoll.get(), EPOLL_CTL_DEL, socket, nullptr);
        return 0;
    }
    epoll_event event {};
    event.events = epoll_events_of(what);
    event.data.fd = socket;
    // Changing the entry is tried first; ENOENT says that epoll does not know the socket yet, and
    // then it is added.
    if (::epoll_ctl(self.m_epoll.get(), EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT)
        ::epoll_ctl(self.m_epoll.get(), EPOLL_CTL_ADD, socket, &event);
    return 0;
}

// Only notes the due time, since libcurl must not be called again from inside its own callback;
// wait_and_act makes the call. A timeout of 0 is due at once and a negative one clears the timer.
int TransferEngine::on_timer(CURLM*, long timeout_ms, void* engine)
{
    auto& self = *static_cast<TransferEngine*>(engine);
    if (timeout_ms < 0)
        self.m_timer_due.reset();
    else
        self.m_timer_due = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    return 0;
}

// The transfer counts as in flight from here on, even before the thread takes the order. The done
// callback may run before this call has returned the id.
TransferEngine::TransferId TransferEngine::start(CURL* easy, Done done)
{
    TransferId id;
    {
        std::lock_guard lock(m_mutex);
        id = m_next_id++;
        ++m_in_flight;
        m_orders.push_back(Start {id, easy, std::move(done)});
    }
    wake();
    return id;
}

// Orders are taken in sequence, so a cancel given after its start finds the transfer. Ids only
// count up, so a late cancel cannot hit a newer one.
void TransferEngine::cancel(TransferId id)
{
    {
        std::lock_guard lock(m_mutex);
        m_orders.push_back(Cancel {id});
    }
    wake();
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
        wait_and_act();
        // Completed transfers are reported before orders are taken, so a cancel that comes too
        // late does not replace their real result.
        finish_completed();
        take_orders();
        finish_completed();
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            break;
    }
    while (!m_running.empty())
        finish(m_running.begin(), CURLE_ABORTED_BY_CALLBACK);
    // Orders that came in while stopping still get their answer.
    take_orders();
    while (!m_running.empty())
        finish(m_running.begin(), CURLE_ABORTED_BY_CALLBACK);
}

// Waits for a ready socket, libcurl's timeout or an order, and lets libcurl
// act on what happened.
void TransferEngine::wait_and_act()
{
    using namespace std::chrono;
    int wait_ms = idle_wait_ms;
    if (m_timer_due) {
        // Rounding up avoids waking too early and spinning: 0.3 ms left waits 1 ms, not 0. An
        // overdue timer gives 0, and 3000 ms is cut to 1000.
        auto left = ceil<milliseconds>(*m_timer_due - steady_clock::now()).count();
        wait_ms = static_cast<int>(std::clamp<long long>(left, 0, idle_wait_ms));
    }
    epoll_event events[events_per_wait];
    int ready = ::epoll_wait(m_epoll.get(), events, events_per_wait, wait_ms);
    int running = 0;
    for (int i = 0; i < ready; ++i) {
        int fd = events[i].data.fd;
        if (fd == m_wakeup.get()) {
            // Reading sets the counter back to 0; otherwise every later wait would return at once.
            std::uint64_t count = 0;
            [[maybe_unused]] auto taken = ::read(fd, &count, sizeof count);
            continue;
        }
        curl_multi_socket_action(m_multi.get(), fd, curl_flags_of(events[i].events), &running);
    }
    // The timer is looked at again because the socket calls above may have changed it. It is
    // cleared before libcurl is called, since that call can set a new due time, which a later
    // reset would wipe out.
    if (m_timer_due && steady_clock::now() >= *m_timer_due) {
        m_timer_due.reset();
        curl_multi_socket_action(m_multi.get(), CURL_SOCKET_TIMEOUT, 0, &running);
    }
}

void TransferEngine::take_orders()
{
    // The queue is swapped out so that the lock is not held while orders are carried out: a done
    // callback may itself call start or cancel, which take the same mutex.
    std::deque<Order> orders;
    {
        std::lock_guard lock(m_mutex);
        orders.swap(m_orders);
    }
    for (auto& order : orders) {
        if (auto* start = std::get_if<Start>(&order)) {
            // Both maps are filled before the handle is added, so a failure to add it can go
            // through finish and still give the caller an answer.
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
        // The result is copied first, because the message is no longer valid once finish removes
        // the handle from the multi handle.
        CURLcode code = message->data.result;
        finish(m_running.find(id->second), code);
    }
}

// Removing a handle in the middle of its transfer closes its connection.
void TransferEngine::finish(std::map<TransferId, Running>::iterator it, CURLcode code)
{
    // The entry leaves both maps and the handle leaves libcurl before done runs, as the owner may
    // free the handle from then on. The count drops earlier too, so in_flight called from done no
    // longer includes this transfer, and the lock is already released.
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
