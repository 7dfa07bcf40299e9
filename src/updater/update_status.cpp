/*
 * Converts an UpdateStatus to and from JSON as an object whose "state" member decides which other
 * members belong to it. One table maps states to names, and one table per state lists its fields.
 * Reading and writing use the same tables, so the two directions agree on names. A new state needs
 * a name in the table and a case in both switches.
 */
#include "updater/update_status.h"

#include <array>

namespace lk::updater {

Json status_json(const UpdateStatus& status) { return write_json_value(status); }

} // namespace lk::updater

namespace lk {

namespace {

using updater::UpdateStatus;
using State = UpdateStatus::State;

// Looked up by name when reading and by state when writing, so names and states must both stay
// unique.
constexpr std::array states {
    std::pair<std::string_view, State> {"disabled", State::Disabled},
    std::pair<std::string_view, State> {"idle", State::Idle},
    std::pair<std::string_view, State> {"checking", State::Checking},
    std::pair<std::string_view, State> {"upToDate", State::UpToDate},
    std::pair<std::string_view, State> {"downloading", State::Downloading},
    std::pair<std::string_view, State> {"ready", State::Ready},
    std::pair<std::string_view, State> {"error", State::Error},
};

constexpr std::array up_to_date_fields {
    json_field<&UpdateStatus::checked_at>("checkedAt"),
};

constexpr std::array downloading_fields {
    json_field<&UpdateStatus::version>("version"),
    json_field<&UpdateStatus::percent>("percent"),
};

constexpr std::array ready_fields {
    json_field<&UpdateStatus::version>("version"),
    json_field<&UpdateStatus::notes>("notes"),
};

constexpr std::array error_fields {
    json_field<&UpdateStatus::message>("message"),
};

constexpr std::string_view expected = "internally tagged enum UpdateStatus";

// Called for the members once the tag has given the state. It starts from a status with just that
// state set, so fields outside the state's table keep their defaults.
Result<UpdateStatus, JsonError> read_state_fields(JsonSource& members, State state)
{
    UpdateStatus status {.state = state};
    switch (state) {
    case State::UpToDate: return read_json_record(members, expected, up_to_date_fields, {}, std::move(status));
    case State::Downloading: return read_json_record(members, expected, downloading_fields, {}, std::move(status));
    case State::Ready: return read_json_record(members, expected, ready_fields, {}, std::move(status));
    case State::Error: return read_json_record(members, expected, error_fields, {}, std::move(status));
    // These states carry no data, so the status is returned with the state alone.
    case State::Disabled:
    case State::Idle:
    case State::Checking: break;
    }
    return status;
}

} // namespace

Result<UpdateStatus, JsonError> JsonCodec<UpdateStatus>::read(JsonSource& source)
{
    return read_json_tagged<UpdateStatus>(source, expected, "state", states, read_state_fields);
}

void JsonCodec<UpdateStatus>::write(JsonSink& sink, const UpdateStatus& status)
{
    // Only the fields of the current state are written: a percent left in a Ready status does not
    // reach the page. An up-to-date status checked at 1700 becomes {"state": "upToDate",
    // "checkedAt": 1700}.
    write_json_tagged(sink, "state", status.state, states, [&status](JsonSink& members) {
        switch (status.state) {
        case State::UpToDate: write_json_members(members, status, up_to_date_fields); break;
        case State::Downloading: write_json_members(members, status, downloading_fields); break;
        case State::Ready: write_json_members(members, status, ready_fields); break;
        case State::Error: write_json_members(members, status, error_fields); break;
        case State::Disabled:
        case State::Idle:
        case State::Checking: break;
        }
    });
}

} // namespace lk
