#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "httpd/exchange.h"
#include "mock/route_text.h"

namespace lk::mock {

// One call as the choice of an example reads it.
struct MockCall {
    std::string method; // upper case
    std::string path; // without the query; "/" when empty
    std::vector<std::string> path_segments;
    Pairs query;
    BodyView body;
    std::optional<std::string> wanted_name;
    std::optional<std::uint16_t> wanted_status;
};

// The log entry of one call, as the page receives it.
struct MockLogEntry {
    std::uint64_t id = 0;
    std::int64_t at = 0;
    std::string method;
    std::string path;
    std::uint16_t status = 0;
    std::optional<std::string> example;
    std::optional<std::string> request;
    std::optional<std::string> request_id;
    std::uint64_t ms = 0;
    std::optional<std::string> note;
    bool live = false;
    std::optional<std::string> saved;
    std::vector<Json> created;
    std::optional<std::uint32_t> examples;
};

Json log_entry_json(const MockLogEntry& entry);

using MockAnswer = httpd::Answer;

// {"error": message} with the JSON content type and "*" as the allowed origin.
MockAnswer json_error_answer(unsigned status, const std::string& message);
// Sets "access-control-allow-origin: *" unless the answer has that header.
void allow_any_origin(MockAnswer& answer);

} // namespace lk::mock
