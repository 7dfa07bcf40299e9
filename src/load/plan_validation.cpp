/*
 * Runs a plan through its rules in a fixed order and returns either the message of the first one
 * broken or a schedule that starts at time 0. Each rule is a function from plan to optional
 * message, where none means it passed. The point rule runs first, so the later ones and the
 * schedule builder work on finite, ordered times. Nothing here changes the plan.
 */
#include "load/plan_validation.h"

#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace lk::load {

namespace {

constexpr double max_users = 1000;
constexpr double max_rate = 50000;
constexpr std::uint32_t max_passes = 10000;
constexpr double max_duration_ms = 86'400'000;
constexpr std::uint64_t max_think_ms = 600'000;
constexpr std::uint64_t max_pacing_ms = 3'600'000;

using Check = std::optional<std::string>;

Check check_points(const LoadPlan& plan)
{
    // Starting from 0 also rejects a negative first time. Equal times pass, so a plan can step: 10
    // users at 5000 and 50 users at 5000 is valid.
    double previous = 0;
    for (const auto& [time, value] : plan.points) {
        if (!std::isfinite(time) || !std::isfinite(value) || time < previous || value < 0)
            return "The plan of the load is not valid";
        if (plan.model == LoadModel::Users && value > max_users)
            return fmt::format("A load test takes up to {} users", static_cast<int>(max_users));
        if (plan.model == LoadModel::Rate && value > max_rate)
            return fmt::format("A load test starts up to {} iterations a second", static_cast<int>(max_rate));
        previous = time;
    }
    return {};
}

// True only for whole users, at least one, at the same value in every point; a ramp or a value
// such as 2.5 fails.
bool holds_fixed_users(const LoadPlan& plan)
{
    if (plan.model != LoadModel::Users || plan.points.empty())
        return false;
    double first = plan.points.front().second;
    if (first < 1 || std::floor(first) != first)
        return false;
    for (const auto& point : plan.points)
        if (point.second != first)
            return false;
    return true;
}

Check check_pass_limit(const LoadPlan& plan)
{
    if (!plan.once_per_user && !plan.passes_per_user)
        return {};
    // The once flag alone counts as one pass; an explicit number wins when both are set.
    std::uint32_t passes = plan.passes_per_user.value_or(1);
    if (passes < 1 || passes > max_passes)
        return fmt::format("Choose from 1 to {} passes per user", max_passes);
    if (!holds_fixed_users(plan))
        return "A pass limit requires a fixed number of users";
    return {};
}

Check check_duration(const LoadPlan& plan)
{
    double last = plan.points.empty() ? 0 : plan.points.back().first;
    // An empty schedule gives 0 and fails here, so a plan that passes has at least one point.
    if (!(last > 0) || last > max_duration_ms)
        return "A load test lasts up to a day";
    return {};
}

Check check_values(const LoadPlan& plan)
{
    if (plan.think_ms > max_think_ms)
        return "The pause after a request is up to 10 minutes";
    // The share is a fraction, above 0 and up to 1; the negated form also rejects NaN.
    if (plan.stop_on_errors && !(*plan.stop_on_errors > 0 && *plan.stop_on_errors <= 1))
        return "The share of errors that stops the run is from 0 to 100 %";
    if (plan.data && plan.data->rows.empty())
        return "The data has no rows";
    return {};
}

Check check_groups_and_scenarios(const LoadPlan& plan)
{
    std::uint64_t count = plan.requests.size();
    // Both ends are inclusive: with 4 requests, 1 to 3 passes and 1 to 4 fails.
    for (const auto& group : plan.groups)
        if (group.first > group.last || group.last >= count)
            return fmt::format("The transaction “{}” is not a range of the requests of the test", group.name);
    for (const auto& scenario : plan.scenarios) {
        bool outside = false;
        for (auto index : scenario.requests)
            outside = outside || index >= count;
        if (scenario.requests.empty() || outside)
            return fmt::format("The scenario “{}” has none of the requests of the test", scenario.name);
    }
    for (const auto& scenario : plan.scenarios)
        if (!std::isfinite(scenario.share) || !(scenario.share > 0))
            return fmt::format("The share of the scenario “{}” is more than 0", scenario.name);
    return {};
}

// A first point after 0 has its value extended back: one point of 10 at 5000 becomes 10 at 0 and
// 10 at 5000.
std::vector<LoadPoint> normalized_schedule(const LoadPlan& plan)
{
    std::vector<LoadPoint> schedule;
    if (!plan.points.empty() && plan.points.front().first > 0)
        schedule.emplace_back(0.0, plan.points.front().second);
    schedule.insert(schedule.end(), plan.points.begin(), plan.points.end());
    return schedule;
}

} // namespace

Result<std::vector<LoadPoint>, std::string> validate_load_plan(const LoadPlan& plan)
{
    if (plan.requests.empty())
        return std::string("There are no requests to send");
    for (auto rule : {check_points, check_pass_limit, check_duration, check_values, check_groups_and_scenarios})
        if (auto failure = rule(plan))
            return std::move(*failure);
    if (plan.pacing_ms > max_pacing_ms)
        return std::string("An iteration takes up to an hour");
    return normalized_schedule(plan);
}

} // namespace lk::load
