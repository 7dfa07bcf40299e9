#pragma once

// The runnable form of a load request: method normalised, body prepared once, checks
// and extraction rules compiled. Built once per shard, then read by every user at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <re2/re2.h>

#include "http/records.h"
#include "load/check_specs.h"
#include "load/json_path.h"
#include "load/load_plan.h"
#include "support/result.h"

namespace lk::load {

using SharedRegex = std::shared_ptr<const re2::RE2>;

struct StatusCheck {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
};
struct TimeCheck {
    double max_ms = 0;
};
struct HeaderCheck {
    std::string name;
    Comparison op = Comparison::Exists;
    std::string value;
};
struct JsonCheck {
    JsonPath path;
    Comparison op = Comparison::Exists;
    std::string value;
};
struct BodyCheck {
    SharedRegex pattern;
};

using CompiledCheck = std::variant<StatusCheck, TimeCheck, HeaderCheck, JsonCheck, BodyCheck>;

struct CompiledExtract {
    std::string name;
    // json path, header name, or body expression
    std::variant<JsonPath, std::string, SharedRegex> source;
};

struct CompiledRules {
    std::vector<CompiledCheck> checks;
    std::vector<CompiledExtract> extract;
    bool has_status_check = false;
    bool needs_body = false;
    bool needs_json = false;
    bool needs_text = false;
};

struct CompiledBody {
    enum class Kind { None, Bytes, Multipart };
    Kind kind = Kind::None;
    // a text's bytes, or a file's content read once and shared by every send
    std::shared_ptr<const std::string> bytes;
    bool from_file = false; // sent as read, never expanded
    std::vector<http::MultipartPart> parts;
};

struct CompiledRequest {
    CompiledBody body;
    CompiledRules rules;
    std::string method;
    std::string url;
    std::vector<http::HeaderPair> headers;
    http::HttpOptions options;
    std::optional<BasicAuth> basic;
};

// The first error, unwrapped for a body ("Cannot open ..."), else as "“{name}”: ...".
Result<CompiledRequest, std::string> compile_request(const LoadRequest& request);
Result<CompiledRules, std::string> compile_rules(
    std::string_view request_name, const std::vector<CheckSpec>& checks, const std::vector<ExtractSpec>& extract);

} // namespace lk::load
