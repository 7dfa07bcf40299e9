#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "documents/request_data.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::exporting {

// A saved example as the page, the mock server and the MCP tools list it, read
// from a stored Postman response object.
struct ExampleRow {
    std::optional<std::string> id; // the `examples` row; absent for a response kept in the request's Postman JSON
    std::string name;
    std::optional<std::uint16_t> code;
    std::string status;
    std::vector<documents::KeyValue> headers;
    std::string body;
    std::string language; // "json", "xml", "html", "javascript" or "text"
    std::optional<std::string> request; // "METHOD url" of its original request
    std::optional<std::string> request_body; // that request's raw or url-encoded body
    bool recorded = false; // recorded by the mock server
};

// One response object (any JSON value) at 0-based `position` of its request's list.
ExampleRow example_from_postman_response(std::size_t position, const Json& response);

// The request's examples: the responses kept in its Postman JSON first (no id),
// then its rows of `examples` by sort and creation time. The caller holds the `Db` lock.
Result<std::vector<ExampleRow>> load_request_examples(db::Connection& connection, std::string_view request_id);
// How many examples `load_request_examples` gives, without reading the rows.
Result<std::size_t> count_request_examples(db::Connection& connection, std::string_view request_id);

// {"id","name","code","status","headers","body","language","request","requestBody"?,"recorded"?}
void write_example_row(const ExampleRow& row, std::string& out);
std::string write_examples(const std::vector<ExampleRow>& rows);

} // namespace lk::exporting

namespace lk {

LK_JSON_CODEC(exporting::ExampleRow);

} // namespace lk
