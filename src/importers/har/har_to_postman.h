#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json.h"

namespace lk::importers::har {

// A HAR log as a collection document, with what was left out on the way.
struct HarConversion {
    Json collection;
    std::uint64_t page_files = 0;
    std::uint64_t repeats = 0;
    std::uint64_t preflights = 0;
    std::uint64_t not_http = 0;
    std::uint64_t large_bodies = 0;
    std::uint64_t credential_requests = 0;
};

inline constexpr std::size_t max_example_body = 1'048'576;

// Never fails: members of the wrong type count as absent.
HarConversion har_to_postman(const Json& log, const std::string& name);

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;
HeaderPairs har_header_pairs(const Json* headers);
// {key, value} rows, leaving out pseudo-headers.
Json example_headers(const HeaderPairs& pairs);

} // namespace lk::importers::har
