#pragma once

// A load test as the page describes it, and as every crew receives it in its job.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/records.h"
#include "load/check_specs.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::load {

enum class LoadModel { Users, Rate };
enum class DataMode { User, Queue };
enum class DataAtEnd { Wrap, Stop };

struct BasicAuth {
    std::string username;
    std::string password;
};

struct LoadRequest {
    std::string name;
    std::string method;
    std::string url;
    std::vector<http::HeaderPair> headers;
    http::OutBody body;
    http::HttpOptions options;
    std::optional<BasicAuth> basic;
    std::vector<CheckSpec> checks;
    std::vector<ExtractSpec> extract;
};

struct LoadData {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    DataMode mode = DataMode::User;
    DataAtEnd at_end = DataAtEnd::Wrap;
};

// A transaction: the requests from `first` to `last`, both included.
struct GroupSpec {
    std::string name;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

struct ScenarioSpec {
    std::string name;
    double share = 0;
    std::vector<std::uint64_t> requests;
};

struct Target {
    std::string collection_id;
    std::optional<std::string> folder_id;
};

// (time in ms from the start, users or iterations a second)
using LoadPoint = std::pair<double, double>;

struct LoadPlan {
    std::string id;
    std::vector<LoadRequest> requests;
    LoadModel model = LoadModel::Users;
    std::vector<LoadPoint> points;
    std::uint32_t max_users = 0;
    std::uint64_t think_ms = 0;
    bool new_connection = false;
    std::optional<double> stop_on_errors;
    std::optional<LoadData> data;
    bool cookies = false;
    std::vector<std::pair<std::string, std::string>> variables;
    std::optional<double> apdex_ms;
    std::vector<GroupSpec> groups;
    std::vector<ScenarioSpec> scenarios;
    std::uint64_t pacing_ms = 0;
    bool once_per_user = false;
    std::optional<std::uint32_t> passes_per_user;
    Json meta;
    std::optional<Target> target;
};

// The plan of a parsed value; the refusal names the key and what was expected.
Result<LoadPlan, std::string> read_load_plan(const Json& value);
// The plan's JSON text, every key in order and nones as null; it reads back the same.
std::string write_load_plan(const LoadPlan& plan);

} // namespace lk::load

namespace lk {

LK_JSON_CODEC(load::LoadModel);
LK_JSON_CODEC(load::DataMode);
LK_JSON_CODEC(load::DataAtEnd);
LK_JSON_CODEC(load::BasicAuth);
LK_JSON_CODEC(load::LoadRequest);
LK_JSON_CODEC(load::LoadData);
LK_JSON_CODEC(load::GroupSpec);
LK_JSON_CODEC(load::ScenarioSpec);
LK_JSON_CODEC(load::Target);
LK_JSON_CODEC(load::LoadPlan);

} // namespace lk
