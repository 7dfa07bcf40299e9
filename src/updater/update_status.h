#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/json.h"
#include "support/json_record.h"

namespace lk::updater {

// What the page shows of the updater.
struct UpdateStatus {
    enum class State { Disabled, Idle, Checking, UpToDate, Downloading, Ready, Error };

    State state = State::Idle;
    std::int64_t checked_at = 0; // UpToDate
    std::string version; // Downloading, Ready
    std::optional<int> percent; // Downloading
    std::optional<std::string> notes; // Ready
    std::string message; // Error

    static UpdateStatus idle() { return {}; }
    static UpdateStatus checking() { return {.state = State::Checking}; }
    static UpdateStatus up_to_date(std::int64_t at) { return {.state = State::UpToDate, .checked_at = at}; }
    static UpdateStatus downloading(std::string version, std::optional<int> percent)
    {
        return {.state = State::Downloading, .version = std::move(version), .percent = percent};
    }
    static UpdateStatus ready(std::string version, std::optional<std::string> notes)
    {
        return {.state = State::Ready, .version = std::move(version), .notes = std::move(notes)};
    }
    static UpdateStatus error(std::string message) { return {.state = State::Error, .message = std::move(message)}; }
};

// {"state": ..., then the variant's fields in order; absent values as null}.
Json status_json(const UpdateStatus& status);

} // namespace lk::updater

namespace lk {

LK_JSON_CODEC(updater::UpdateStatus);

} // namespace lk
