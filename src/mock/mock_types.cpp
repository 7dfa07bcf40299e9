/*
 * Turns a mock call's log entry into JSON for the page and builds JSON error answers that scripts
 * from any origin may read.
 */
#include "mock/mock_types.h"

namespace lk::mock {

Json log_entry_json(const MockLogEntry& entry)
{
    Json out = {
        {"id", entry.id}, {"at", entry.at}, {"method", entry.method}, {"path", entry.path}, {"status", entry.status}};
    // Optional fields are left out when unset, not sent as null; live appears only when true and
    // created only when it has rows.
    if (entry.example)
        out["example"] = *entry.example;
    if (entry.request)
        out["request"] = *entry.request;
    if (entry.request_id)
        out["requestId"] = *entry.request_id;
    out["ms"] = entry.ms;
    if (entry.note)
        out["note"] = *entry.note;
    if (entry.live)
        out["live"] = true;
    if (entry.saved)
        out["saved"] = *entry.saved;
    if (!entry.created.empty())
        out["created"] = entry.created;
    if (entry.examples)
        out["examples"] = *entry.examples;
    return out;
}

MockAnswer json_error_answer(unsigned status, const std::string& message)
{
    MockAnswer answer {
        status, {{"content-type", "application/json; charset=utf-8"}}, write_json(Json {{"error", message}})};
    allow_any_origin(answer);
    return answer;
}

void allow_any_origin(MockAnswer& answer)
{
    // The comparison is exact, so header names must already be lower case to be found.
    for (const auto& [name, value] : answer.headers)
        if (name == "access-control-allow-origin")
            return;
    answer.headers.emplace_back("access-control-allow-origin", "*");
}

} // namespace lk::mock
