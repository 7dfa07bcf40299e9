#pragma once

// What a virtual user makes of one answer: the verdict of its status, checks and
// extraction rules, the values extracted, and the error sample of a failed answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "load/compiled_request.h"
#include "load/dynamic_variables.h"
#include "load/wire_sample.h"
#include "support/json.h"

namespace lk::load {

// The bodies a transfer keeps: 4 MiB when a rule reads the body, else this many bytes.
constexpr std::size_t kept_body_limit = 4'194'304;
constexpr std::size_t short_body_limit = 2048;

// What the transfer kept of the final response.
struct AnswerView {
    std::uint32_t status = 0;
    double total_ms = 0;
    std::string_view headers;
    std::string_view body;
};

struct Verdict {
    std::optional<WireFailure> failure;
    std::vector<std::pair<std::string, std::string>> extracted;
    // present exactly with a failure
    std::optional<ErrorSample> sample;
};

// `resolve` fills "{{name}}" in the expected values of header and json checks.
Verdict judge_answer(const CompiledRules& rules, const AnswerView& answer, const VariableResolver& resolve);

// The trimmed values of the header lines of that name (ASCII case ignored), in order.
std::vector<std::string> header_values(std::string_view header_block, std::string_view name);
// A string's content, any other node's compact JSON text.
std::string match_text(const Json& node);
// Up to 30 [name, value] pairs of the header lines and the first 2048 body bytes.
ErrorSample make_error_sample(std::string_view header_block, std::string_view body);
// A duration in plain decimals, shortest, whole numbers without a fraction.
std::string plain_decimal(double value);

} // namespace lk::load
