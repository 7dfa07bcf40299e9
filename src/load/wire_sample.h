#pragma once

// One request outcome of a virtual user: what a user hands to its shard and what a
// crew writes on its S lines.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lk::load {

// The verdict on an answer that counts as failed.
struct WireFailure {
    std::string k; // "status", "check", "extract" or "transaction"
    std::optional<std::uint64_t> c;
    std::optional<std::string> a;
    std::optional<std::string> r;
};

// An answer kept as the example of a failure.
struct ErrorSample {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct WireAnswer {
    std::uint32_t s = 0;
    double ms = 0;
    // name lookup, connect, TLS, waiting, receiving
    std::array<double, 5> p {};
    std::uint64_t n = 0;
    std::optional<WireFailure> x;
    std::optional<ErrorSample> e;
};

// A transfer that got no answer: (kind, message).
using WireTransportFailure = std::pair<std::string, std::string>;

struct WireSample {
    std::uint64_t r = 0;
    double at = 0;
    double late = 0;
    std::optional<WireAnswer> a;
    std::optional<WireTransportFailure> f;
};

} // namespace lk::load
