/*
 * Builds the Postman response object for an example and stores it under a request. create_example
 * checks the request, inserts the JSON made by postman_response_json and then reads the request's
 * examples back, all on one connection. The field table at the end drives the codec that reads the
 * input record from JSON.
 */
#include "export/saved_examples.h"

#include <array>

#include <fmt/format.h>

#include "db/examples_store.h"
#include "db/item_store.h"
#include "export/postman_request_writer.h"

namespace lk::exporting {

Json postman_response_json(const NewExample& example)
{
    Json item = Json::object();
    // The writer fills a whole item, so a scratch one is used and only its "request" is copied
    // out. The item's own name and "protocolProfileBehavior" stay behind.
    postman_request_json(item, example.name, example.request);
    Json response = Json::object();
    response["name"] = example.name;
    auto request = item.find("request");
    response["originalRequest"] = request != item.end() ? *request : Json();
    response["status"] = example.status;
    response["code"] = example.code;
    response["_postman_previewlanguage"] = example.language;
    Json headers = Json::array();
    for (const auto& [name, value] : example.headers) {
        Json header = Json::object();
        header["key"] = name;
        header["value"] = value;
        headers.push_back(std::move(header));
    }
    response["header"] = std::move(headers);
    response["cookie"] = Json::array();
    response["body"] = example.body;
    return response;
}

Result<std::vector<ExampleRow>> create_example(
    db::Connection& connection, std::string_view request_id, const NewExample& example)
{
    // Run only for its error: an unknown request id returns here, before anything is inserted.
    TRY(db::load_request_row(connection, request_id));
    TRY(db::insert_example(connection, request_id, postman_response_json(example)));
    return load_request_examples(connection, request_id);
}

} // namespace lk::exporting

namespace lk {

namespace {

// Ties each JSON key to its member. A field added to NewExample needs an entry here to be read.
constexpr std::array new_example_fields {
    json_field<&exporting::NewExample::name>("name", JsonPresence::Required),
    json_field<&exporting::NewExample::code>("code", JsonPresence::Required),
    json_field<&exporting::NewExample::status>("status", JsonPresence::Required),
    json_field<&exporting::NewExample::headers>("headers", JsonPresence::Required),
    json_field<&exporting::NewExample::body>("body", JsonPresence::Required),
    json_field<&exporting::NewExample::language>("language", JsonPresence::Required),
    json_field<&exporting::NewExample::request>("request", JsonPresence::Required),
};

} // namespace

LK_JSON_RECORD_CODEC(exporting::NewExample, "struct NewExample", new_example_fields)

} // namespace lk
