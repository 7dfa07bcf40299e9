/*
 * Plays one virtual user on its own thread: a transfer handle is set up, then passes over a
 * scenario's requests run until the user is to end. In the rate model a pass first waits for an
 * arrival; it may then draw a data row, and calls send for the requests in order. send makes the
 * transfer, has the answer judged, keeps extracted values and sends a sample, after which
 * close_groups updates the group totals. Users share the plan, with its atomics and locked arrival
 * queue, and the sample channel.
 */
#include "load/virtual_user.h"

#include <chrono>
#include <thread>

#include "load/answer_judge.h"
#include "load/load_transfer.h"

// g++ 12 takes the moves of a sample's optional answer for reads of unset strings.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace lk::load {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds > 0 ? seconds : 0;
}

// Progress of one group within the current pass; Idle means not begun or already reported.
struct GroupState {
    enum class Phase { Idle, Running, Failed };
    Phase phase = Phase::Idle;
    double total_ms = 0;
};

// Raises the busy count of the "rate" model for one pass.
class BusyPass {
public:
    BusyPass(ArrivalQueue& queue, bool counted) : m_queue(queue), m_counted(counted)
    {
        if (m_counted)
            ++m_queue.busy;
    }
    ~BusyPass()
    {
        if (m_counted)
            --m_queue.busy;
    }
    BusyPass(const BusyPass&) = delete;
    BusyPass& operator=(const BusyPass&) = delete;

private:
    ArrivalQueue& m_queue;
    bool m_counted;
};

class VirtualUser {
public:
    explicit VirtualUser(UserStart start) : m_start(std::move(start)), m_plan(*m_start.plan) { }

    void run()
    {
        bool ready = set_up();
        // The runner compares these counts with its starts to tell that no user could be set up.
        ++(ready ? m_plan.prepared_users : m_plan.unprepared_users);
        // Gives back what spawn_user added, after a failed set-up too, or rate_model would go on
        // expecting this user to serve arrivals.
        if (m_plan.model == LoadModel::Rate)
            --m_plan.arrivals.starting;
        if (!ready || !take_fixed_row())
            return;
        while (pass()) {
        }
    }

private:
    bool set_up()
    {
        m_handle = TransferHandle::create(m_plan.control.cancel_flag());
        if (!m_handle)
            return false;
        if (!m_plan.cookies)
            return true;
        if (curl_easy_setopt(m_handle->get(), CURLOPT_COOKIEFILE, "") != CURLE_OK)
            return false;
        // COOKIEFILE above turns on the cookie engine that takes these lines. A line with a NUL is
        // refused, as c_str would pass on only the part before it.
        for (const auto& line : m_plan.jar)
            if (line.find('\0') != std::string::npos ||
                curl_easy_setopt(m_handle->get(), CURLOPT_COOKIELIST, line.c_str()) != CURLE_OK)
                return false;
        return true;
    }

    std::uint64_t row_count() const { return m_plan.data ? m_plan.data->rows.size() : 0; }

    // Picks the row of number `n`; false (data exhausted) when "stop" runs out of rows.
    bool pick_row(std::uint64_t n)
    {
        // Wrapping needs at least one row: with 3 rows, number 4 gives row 1. Without it, number 3
        // is already past the end.
        if (m_plan.data->at_end == DataAtEnd::Wrap) {
            m_row = &m_plan.data->rows[n % row_count()];
            return true;
        }
        if (n >= row_count()) {
            m_plan.data_exhausted = true;
            return false;
        }
        m_row = &m_plan.data->rows[n];
        return true;
    }

    bool take_fixed_row()
    {
        if (!m_plan.data || m_plan.data->mode != DataMode::User)
            return true;
        return pick_row(m_start.number);
    }

    bool should_end() const
    {
        // rate_model never retires a user, so the flag matters in the users model only.
        return m_plan.control.stopping() || (m_plan.model == LoadModel::Users && m_start.retire->load());
    }

    // The next arrival of the "rate" model; none when the user is to end.
    std::optional<Arrival> take_arrival()
    {
        auto& arrivals = m_plan.arrivals;
        std::unique_lock lock(arrivals.lock);
        while (true) {
            if (m_plan.control.stopping())
                return std::nullopt;
            // A stop leaves queued arrivals unserved, while a closed queue is emptied first:
            // closed is looked at only when nothing is queued.
            if (!arrivals.queue.empty()) {
                Arrival arrival = arrivals.queue.front();
                arrivals.queue.pop_front();
                return arrival;
            }
            if (arrivals.closed)
                return std::nullopt;
            // rate_model reads waiting under the same lock to decide how many users to add. The
            // lock must be open during the wait, or nothing could be queued; the 100 ms limit has
            // everything checked again even without a wake.
            ++arrivals.waiting;
            lock.unlock();
            m_plan.control.wait_once_until(Clock::now() + std::chrono::milliseconds(100));
            lock.lock();
            --arrivals.waiting;
        }
    }

    // Waits until the deadline, ending early on a stop or a retirement.
    void park_until(Clock::time_point deadline)
    {
        m_plan.control.wait_until(deadline, [&] { return should_end(); });
    }

    bool pass()
    {
        Clock::time_point pass_start = Clock::now();
        std::optional<Arrival> arrival;
        std::size_t scenario = m_start.scenario;
        if (m_plan.model == LoadModel::Rate) {
            arrival = take_arrival();
            if (!arrival)
                return false;
            // Arrivals are queued up to 5 ms early, so the user holds this one until it is due.
            std::this_thread::sleep_until(arrival->due);
            scenario = arrival->scenario;
        } else if (should_end()) {
            return false;
        }
        scenario = std::min(scenario, m_plan.scenarios.size() - 1);
        // A group left unfinished by the last pass must not run on into this one.
        m_groups.assign(m_plan.groups.size(), GroupState {});
        // Made after the wait for the arrival, so that only passes under way count as busy.
        BusyPass busy(m_plan.arrivals, m_plan.model == LoadModel::Rate);
        // Shards draw different row numbers: shard 1 of 2 takes 1, 3, 5.
        if (m_plan.data && m_plan.data->mode == DataMode::Queue &&
            !pick_row(m_plan.queue_row.fetch_add(1) * m_plan.shard_count + m_plan.shard_index))
            return false;
        const auto& requests = m_plan.scenarios[scenario].requests;
        // Worked out before the requests, so that no think time follows the user's very last one.
        bool last_pass = m_plan.pass_limit && m_passes + 1 >= *m_plan.pass_limit;
        for (std::size_t position = 0; position < requests.size(); ++position) {
            double late = 0;
            if (arrival && position == 0)
                late = std::max(0.0, std::chrono::duration<double, std::milli>(Clock::now() - arrival->due).count());
            if (!send(requests[position], late))
                return false;
            bool last_request = position + 1 == requests.size();
            bool skip_think = last_request && (m_plan.model == LoadModel::Rate || last_pass);
            if (m_plan.think.count() > 0 && !skip_think)
                park_until(Clock::now() + m_plan.think);
        }
        if (m_plan.pass_limit && ++m_passes >= *m_plan.pass_limit)
            return false;
        // Pacing runs from the start of the pass: at 1000 ms, a pass of 700 ms waits 300 ms more
        // and one of 1200 ms not at all.
        if (m_plan.model == LoadModel::Users && m_plan.pacing.count() > 0 && Clock::now() < pass_start + m_plan.pacing)
            park_until(pass_start + m_plan.pacing);
        return true;
    }

    // One request; false when the user is to end.
    bool send(std::uint64_t number, double late)
    {
        if (should_end())
            return false;
        const CompiledRequest& request = m_plan.requests[number];
        VariableResolver resolve = [this](std::string_view name) {
            return resolve_load_variable(m_variables, m_plan, m_row, name);
        };
        TransferOutcome outcome = build_transfer(*m_handle, m_plan, request, resolve);
        // An aborted transfer leaves no sample and does not touch the groups.
        if (std::holds_alternative<TransferAborted>(outcome))
            return false;
        WireSample sample;
        sample.r = number;
        sample.late = late;
        double duration = 0;
        if (auto* failure = std::get_if<TransferFailure>(&outcome)) {
            sample.f = WireTransportFailure {std::move(failure->kind), std::move(failure->message)};
        } else {
            const auto& answer = std::get<TransferAnswer>(outcome);
            duration = answer.ms;
            Verdict verdict = judge_answer(
                request.rules, {answer.status, answer.ms, m_handle->headers(), m_handle->body()}, resolve);
            // Extracted values last as long as the user, across passes, and win over row and plan
            // values of the same name.
            for (auto& [name, value] : verdict.extracted)
                m_variables[name] = std::move(value);
            WireAnswer& kept = sample.a.emplace();
            kept.s = answer.status;
            // Counts from when the arrival was due: 12 ms late and 80 ms of transfer give 92. The
            // rules above and the group totals use the 80.
            kept.ms = answer.ms + late;
            kept.p = answer.p;
            kept.n = answer.n;
            kept.x = std::move(verdict.failure);
            kept.e = std::move(verdict.sample);
        }
        bool failed = sample.f || (sample.a && sample.a->x);
        sample.at = seconds_since(m_plan.start);
        // Taken now, like failed above, since the sample is moved away next.
        double at = sample.at;
        if (!m_start.samples->send(std::move(sample)))
            return false;
        close_groups(number, duration, failed, at);
        return true;
    }

    void close_groups(std::uint64_t number, double duration, bool failed, double at)
    {
        for (std::size_t index = 0; index < m_plan.groups.size(); ++index) {
            const auto& group = m_plan.groups[index];
            auto& state = m_groups[index];
            // A group covers a range of request numbers and begins with its first. A scenario
            // without that request never reports the group, nor does one without the last.
            if (number == group.first)
                state = GroupState {GroupState::Phase::Running, 0};
            if (number < group.first || number > group.last || state.phase == GroupState::Phase::Idle)
                continue;
            // A failed request does not end the group: later ones still add their time, and the
            // failure stays. A transport failure adds 0.
            state.total_ms += duration;
            if (failed)
                state.phase = GroupState::Phase::Failed;
            if (number != group.last)
                continue;
            WireSample sample;
            // Groups are numbered after the requests: with 5 requests, group 1 is 6.
            sample.r = m_plan.requests.size() + index;
            sample.at = at;
            WireAnswer& total = sample.a.emplace();
            total.ms = state.total_ms;
            if (state.phase == GroupState::Phase::Failed)
                total.x.emplace().k = "transaction";
            m_start.samples->send(std::move(sample));
            state = GroupState {};
        }
    }

    UserStart m_start;
    ShardPlan& m_plan;
    // Declared after m_start, so it is released while the plan that gave it the cancel flag is
    // still held.
    std::unique_ptr<TransferHandle> m_handle;
    std::map<std::string, std::string> m_variables;
    // Points into the plan's rows; null until a row is picked.
    const std::vector<std::string>* m_row = nullptr;
    std::vector<GroupState> m_groups;
    std::uint32_t m_passes = 0;
};

} // namespace

std::optional<std::string> resolve_load_variable(const std::map<std::string, std::string>& variables,
    const ShardPlan& plan, const std::vector<std::string>* row, std::string_view name)
{
    // The user's own extracted values come first, then the data row, then the plan's variables.
    if (auto found = variables.find(std::string(name)); found != variables.end())
        return found->second;
    if (plan.data && row) {
        const auto& columns = plan.data->columns;
        for (std::size_t column = 0; column < columns.size(); ++column) {
            if (columns[column] != name)
                continue;
            // A row too short for its column falls through to the plan's variables.
            if (column < row->size())
                return (*row)[column];
            break;
        }
    }
    if (auto found = plan.variables.find(std::string(name)); found != plan.variables.end())
        return found->second;
    return std::nullopt;
}

void run_virtual_user(UserStart start)
{
    VirtualUser user(std::move(start));
    user.run();
}

} // namespace lk::load
