/*
 * Turns a collection's saved requests into routes. Each request that is not a WebSocket gives one
 * request route, and each loaded example gives an example route with its own method, path, query
 * and body pattern. build_route_table() loads the examples, while build_request_routes() skips
 * them for callers that only need to find a request. route_list() flattens the example routes into
 * rows that the codec at the end maps to JSON.
 */
#include "mock/route_table.h"

#include <map>

#include "db/item_store.h"
#include "documents/request_data.h"

namespace lk::mock {

namespace {

// Trims, then raises ASCII letters only, independent of the locale; a blank method becomes GET.
std::string upper_method(std::string_view method)
{
    auto start = method.find_first_not_of(" \t\r\n");
    auto end = method.find_last_not_of(" \t\r\n");
    std::string out = start == std::string_view::npos ? std::string()
                                                      : std::string(method.substr(start, end - start + 1));
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out.empty() ? "GET" : out;
}

// The method and URL an example answers: its own request line when it has one.
std::pair<std::string, std::string> example_line(
    const exporting::ExampleRow& example, const std::string& method, const std::string& url)
{
    if (!example.request)
        return {method, url};
    const auto& line = *example.request;
    // "get /users?id=1" gives GET and "/users?id=1". A line without a space, or with nothing after
    // it, falls back to the saved request's method and URL.
    auto space = line.find(' ');
    if (space == std::string::npos)
        return {method, url};
    auto rest = line.substr(space + 1);
    if (rest.find_first_not_of(" \t\r\n") == std::string::npos)
        return {method, url};
    return {upper_method(line.substr(0, space)), rest};
}

void add_request(RouteTable& table, const db::RequestRow& row, std::vector<exporting::ExampleRow> examples)
{
    auto method = upper_method(row.data.method);
    auto url = split_route_url(row.data.url);
    // has_examples reflects the vector passed in, so it must be read before the loop moves the
    // examples out.
    table.request_routes.push_back({method, route_segments(url.path), url.query, row.name, row.id, !examples.empty()});
    for (auto& example : examples) {
        auto [route_method, route_url] = example_line(example, method, row.data.url);
        auto split = split_route_url(route_url);
        std::optional<BodyView> pattern;
        if (example.request_body)
            pattern = build_body_view(*example.request_body);
        // Copied up front, like the segments below, because the initializer list moves example and
        // split.path before it gets to these fields.
        bool recorded = example.recorded;
        auto segments = route_segments(split.path);
        table.example_routes.push_back({std::move(route_method), std::move(split.path), std::move(segments),
            std::move(split.query), std::move(example), row.name, row.id, std::move(pattern), recorded});
    }
}

} // namespace

std::uint16_t effective_status(const exporting::ExampleRow& example)
{
    // A missing code or one outside 100 to 999 is answered as 200, so 99 and 1000 both become 200.
    return example.code && *example.code >= 100 && *example.code <= 999 ? *example.code : 200;
}

Result<RouteTable> build_route_table(db::Connection& connection, const std::string& collection_id)
{
    RouteTable table;
    auto records = TRY(db::load_item_records(connection, collection_id));
    for (const auto& row : records.requests) {
        if (row.data.protocol == documents::RequestProtocol::Websocket)
            continue;
        // The count comes with the row: a request without examples needs no look at them.
        auto examples = row.data.examples == 0 ? std::vector<exporting::ExampleRow> {}
                                               : TRY(exporting::load_request_examples(connection, row.id));
        add_request(table, row, std::move(examples));
    }
    return table;
}

Result<RouteTable> build_request_routes(db::Connection& connection, const std::string& collection_id)
{
    RouteTable table;
    auto records = TRY(db::load_item_records(connection, collection_id));
    for (const auto& row : records.requests) {
        if (row.data.protocol == documents::RequestProtocol::Websocket)
            continue;
        // With no examples passed in, add_request() marks the route as having none; the next line
        // corrects the route just added from the row's count.
        add_request(table, row, {});
        table.request_routes.back().has_examples = row.data.examples != 0;
    }
    return table;
}

std::vector<ListedRoute> route_list(const RouteTable& table)
{
    std::vector<ListedRoute> list;
    list.reserve(table.example_routes.size());
    // Keeps the table's order. An empty path is shown as "/", and the status is the one
    // effective_status() yields, not the raw code.
    for (const auto& route : table.example_routes)
        list.push_back({route.method, route.path.empty() ? "/" : route.path, effective_status(route.example),
            route.example.name, route.request_name, route.request_id});
    return list;
}

} // namespace lk::mock

namespace lk {

namespace {

constexpr std::array listed_route_fields {
    json_field<&mock::ListedRoute::method>("method", JsonPresence::Required),
    json_field<&mock::ListedRoute::path>("path", JsonPresence::Required),
    json_field<&mock::ListedRoute::status>("status", JsonPresence::Required),
    json_field<&mock::ListedRoute::example>("example", JsonPresence::Required),
    json_field<&mock::ListedRoute::request>("request", JsonPresence::Required),
    json_field<&mock::ListedRoute::request_id>("requestId", JsonPresence::Required),
};

} // namespace

LK_JSON_RECORD_CODEC(mock::ListedRoute, "struct ListedRoute", listed_route_fields)

} // namespace lk
