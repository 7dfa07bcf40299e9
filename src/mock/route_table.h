#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "export/example_rows.h"
#include "mock/route_text.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::mock {

// One saved example of an HTTP request, with the path and query it answers.
struct ExampleRoute {
    std::string method;
    std::string path;
    std::vector<PathSegment> segments;
    Pairs query;
    exporting::ExampleRow example;
    std::string request_name;
    std::string request_id;
    std::optional<BodyView> body_pattern;
    bool recorded = false;
};

// One saved HTTP request, with or without examples.
struct RequestRoute {
    std::string method;
    std::vector<PathSegment> segments;
    Pairs query;
    std::string name;
    std::string id;
    bool has_examples = false;
};

struct RouteTable {
    std::vector<ExampleRoute> example_routes;
    std::vector<RequestRoute> request_routes;
};

// The collection's HTTP requests and their examples, flat in the stored order.
// The caller holds the `Db` lock.
Result<RouteTable> build_route_table(db::Connection& connection, const std::string& collection_id);
// The same table's request routes only, reading no example.
Result<RouteTable> build_request_routes(db::Connection& connection, const std::string& collection_id);

// An example's status: its code when it lies in 100..999, else 200.
std::uint16_t effective_status(const exporting::ExampleRow& example);

// One line of the page's route list.
struct ListedRoute {
    std::string method;
    std::string path; // "/" for an example without a path
    std::uint16_t status = 200;
    std::string example;
    std::string request;
    std::string request_id;
};

std::vector<ListedRoute> route_list(const RouteTable& table);

} // namespace lk::mock

namespace lk {
// {method, path, status, example, request, requestId}.
LK_JSON_CODEC(mock::ListedRoute);
} // namespace lk
