#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.h"
#include "documents/request_data.h"
#include "export/example_rows.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::exporting {

// A response the page (or an MCP tool) saves as an example of a request.
struct NewExample {
    std::string name;
    std::uint16_t code = 0;
    std::string status;
    std::vector<std::pair<std::string, std::string>> headers; // name, value; in order
    std::string body;
    std::string language;
    documents::RequestData request; // the request the response answered
};

// The stored Postman response object: name, originalRequest, status, code,
// _postman_previewlanguage, header, cookie (empty), body; in that order.
Json postman_response_json(const NewExample& example);

// Stores the example after the request's others and gives the request's
// examples afterwards. NotFound "request {id}" when the id is no request.
// The caller holds the `Db` lock.
Result<std::vector<ExampleRow>> create_example(
    db::Connection& connection, std::string_view request_id, const NewExample& example);

} // namespace lk::exporting

namespace lk {

// Every field required; other keys ignored; each header an array of exactly two strings.
LK_JSON_CODEC(exporting::NewExample);

} // namespace lk
