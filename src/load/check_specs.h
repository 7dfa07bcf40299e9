#pragma once

// The response checks and extraction rules of a load request as the plan gives them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/json_record.h"

namespace lk::load {

enum class Comparison { Exists, Equals, Contains };

struct CheckSpec {
    enum class Kind { Status, Time, Header, Json, Body };
    Kind kind = Kind::Status;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges; // status
    double max_ms = 0; // time
    std::string name; // header
    std::string path; // json
    Comparison op = Comparison::Exists; // header, json
    std::string value; // header, json
    std::string pattern; // body
};

struct ExtractSpec {
    std::string name;
    std::string from;
    std::string path;
};

} // namespace lk::load

namespace lk {

LK_JSON_CODEC(load::Comparison);
LK_JSON_CODEC(load::CheckSpec);
LK_JSON_CODEC(load::ExtractSpec);

} // namespace lk
