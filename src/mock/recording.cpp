/*
 * Saves a forwarded call and its answer as an example in a collection. prepare_recording() first
 * turns the exchange into a RecordedExchange, or into a note when the answer is too large or not
 * text. record_exchange() then works in one transaction: it picks the saved request whose route
 * fits best or creates one, builds the example document, and replaces the earlier example of the
 * same call or inserts a new one. A stored hash key narrows the search for that earlier example,
 * and a field comparison confirms it.
 */
#include "mock/recording.h"

#include <algorithm>

#include <fmt/format.h>

#include "db/examples_store.h"
#include "db/item_store.h"
#include "db/workspace_queries.h"
#include "export/example_rows.h"
#include "export/postman_request_writer.h"
#include "http/body_kind.h"
#include "http/executor.h"
#include "mock/example_choice.h"
#include "mock/mock_messages.h"
#include "mock/route_table.h"
#include "support/ascii_text.h"
#include "support/reason_phrase.h"
#include "support/utf8.h"

namespace lk::mock {

namespace {

constexpr std::size_t recorded_body_limit = 2097152;
constexpr std::string_view folder_name_en = "Recorded requests";
constexpr std::string_view folder_name_ru = "Записанные запросы";

std::string trimmed(std::string_view text)
{
    auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(start, end - start + 1));
}

// The first `count` characters of a UTF-8 text.
std::string first_characters(const std::string& text, std::size_t count)
{
    // Each step takes one lead byte plus the continuation bytes (10xxxxxx) after it, so the cut
    // never splits a character: two characters of "Зап" end at byte 4.
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

// Later duplicates win. Only the header's own name is lowered, so the name asked for must be lower
// case.
std::optional<std::string> last_header(
    const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name)
{
    std::optional<std::string> found;
    for (const auto& [key, value] : headers)
        if (ascii_lower(key) == name)
            found = value;
    return found;
}

// The body language of a content type, else of the body's JSON shape.
std::string body_language(std::string_view content_type, const std::string& body)
{
    auto type = ascii_lower(content_type);
    // The first match in this order decides: "application/xhtml+xml" holds both xml and html and
    // comes out as xml.
    for (std::string_view kind : {"json", "xml", "html", "javascript"})
        if (type.find(kind) != std::string::npos)
            return std::string(kind);
    // Parses without exceptions; a failed parse is discarded. A bare value such as 42 is valid
    // JSON but still counts as text.
    auto parsed = Json::parse(body, nullptr, false);
    return !parsed.is_discarded() && (parsed.is_object() || parsed.is_array()) ? "json" : "text";
}

struct SplitTarget {
    std::string path;
    std::string query;
};

SplitTarget split_target(const std::string& path_and_query)
{
    // Only the first question mark splits, so "/a?b?c" gives the path "/a" and the query "b?c".
    auto question = path_and_query.find('?');
    if (question == std::string::npos)
        return {path_and_query, {}};
    return {path_and_query.substr(0, question), path_and_query.substr(question + 1)};
}

documents::RequestData request_data_of(const RecordedExchange& exchange)
{
    auto data = documents::default_request_data();
    data.method = exchange.method;
    data.url = exchange.base + exchange.path_and_query;
    // The query stays in the URL as well; the params are its decoded pairs, all enabled.
    for (auto& [key, value] : decode_query(split_target(exchange.path_and_query).query))
        data.params.push_back({key, value, true, ""});
    if (exchange.request_body) {
        if (exchange.request_content_type)
            data.headers.push_back({"Content-Type", *exchange.request_content_type, true, ""});
        data.body = documents::default_body();
        data.body.mode = "raw";
        data.body.raw = *exchange.request_body;
        data.body.language = body_language(exchange.request_content_type.value_or(""), *exchange.request_body);
        if (exchange.method == "GET")
            data.settings.disable_body_pruning = true;
    }
    return data;
}

std::string request_name_of(const RecordedExchange& exchange)
{
    auto path = percent_decode(split_target(exchange.path_and_query).path);
    return path.empty() ? "/" : first_characters(path, 120);
}

// The path part holds at most 120 characters, so even the longest leaves 39 for the query after
// the question mark before the cut at 160.
std::string example_name_of(const RecordedExchange& exchange)
{
    auto query = split_target(exchange.path_and_query).query;
    auto name = request_name_of(exchange);
    if (!query.empty())
        name += "?" + percent_decode(query);
    return first_characters(name, 160);
}

Json example_document(const RecordedExchange& exchange, const std::string& request_name)
{
    Json item = Json::object();
    // Goes through the writer for saved requests and keeps only its "request" part, so
    // originalRequest has the same shape as an exported request.
    exporting::postman_request_json(item, request_name, request_data_of(exchange));
    Json headers = Json::array();
    for (const auto& [name, value] : exchange.headers)
        headers.push_back({{"key", name}, {"value", value}});
    auto content_type = last_header(exchange.headers, "content-type").value_or("");
    return Json {{"name", example_name_of(exchange)}, {"originalRequest", item["request"]},
        {"status", exchange.status_text}, {"code", exchange.status},
        {"_postman_previewlanguage", body_language(content_type, exchange.body)}, {"header", headers},
        {"cookie", Json::array()}, {"body", exchange.body}, {"_larkspire_recorded", true}};
}

// The saved request the call belongs to: the best fitting path, then query.
const RequestRoute* saved_request_of(const RouteTable& table, const RecordedExchange& exchange)
{
    // The route the saved request would have, so a target with a path of its own finds it again.
    auto route = split_route_url(exchange.base + exchange.path_and_query);
    auto segments = decoded_segments(route.path);
    const RequestRoute* best = nullptr;
    std::pair<std::uint32_t, std::uint32_t> best_score;
    for (const auto& candidate : table.request_routes) {
        if (candidate.method != exchange.method)
            continue;
        // No score means the path does not fit, and then no query match can rescue the candidate.
        auto path = route_path_score(candidate.segments, segments);
        if (!path)
            continue;
        // Pairs compare path first, so the query only breaks ties: (3, 0) beats (2, 9). The strict
        // comparison keeps the earliest of equal candidates.
        std::pair score {*path, route_query_score(candidate.query, route.query)};
        if (!best || score > best_score) {
            best = &candidate;
            best_score = score;
        }
    }
    return best;
}

struct SavedRequest {
    std::string id;
    std::string name;
};

// A new request in the recorded requests folder, made first when there is none.
Result<SavedRequest> create_request(db::Connection& connection, const std::string& collection_id,
    const RecordedExchange& exchange, Lang language, std::vector<Json>& created)
{
    // Searches under both names, so a change of language reuses the folder instead of making a
    // second one.
    auto folder = TRY(db::find_top_level_folder(
        connection, collection_id, {std::string(folder_name_en), std::string(folder_name_ru)}));
    if (!folder) {
        auto name = language == Lang::Ru ? folder_name_ru : folder_name_en;
        auto row = TRY(db::insert_folder(connection, collection_id, std::nullopt, name));
        // The folder goes into created before the request that sits in it.
        created.push_back(db::item_row_json(row));
        folder = row.id;
    }
    auto data = request_data_of(exchange);
    auto name = request_name_of(exchange);
    auto row = TRY(db::insert_request(connection, collection_id, folder, name, data));
    created.push_back(db::item_row_json(row));
    return SavedRequest {row.id, name};
}

// The answer's body, headers and status text are left out, so a changed answer with the same code
// replaces the example, while another code is kept as its own.
bool same_recorded_call(const exporting::ExampleRow& earlier, const exporting::ExampleRow& fresh)
{
    return earlier.recorded && earlier.request == fresh.request && earlier.request_body == fresh.request_body &&
        earlier.code == fresh.code;
}

// The key the recorder stores beside an example (FNV-1a over what makes the
// call the same one); empty for an example it did not record.
std::string recorded_call_key(const exporting::ExampleRow& example)
{
    // The fields hashed below are the ones same_recorded_call() compares, so equal calls get equal
    // keys. Change both together, or repeated calls stop finding their earlier example.
    if (!example.recorded)
        return {};
    std::uint64_t hash = 14695981039346656037ULL;
    auto add = [&hash](std::string_view part) {
        for (unsigned char byte : part)
            hash = (hash ^ byte) * 1099511628211ULL;
        // Closes each part with 0xFF, a byte valid UTF-8 never contains, so "ab" + "c" and "a" +
        // "bc" feed different bytes.
        hash = (hash ^ 0xFFu) * 1099511628211ULL;
    };
    add(example.request.value_or(""));
    // The digit tells a missing request line from an empty one, which value_or("") alone would
    // merge.
    add(example.request ? "1" : "0");
    add(example.request_body.value_or(""));
    add(example.request_body ? "1" : "0");
    add(example.code ? std::to_string(*example.code) : "");
    // Padded to 16 hex digits, so the key has a fixed width even when the hash starts with zeros.
    return fmt::format("{:016x}", hash);
}

// Keys the request's examples saved by other paths, each once.
VoidResult key_unkeyed_examples(db::Connection& connection, const std::string& request_id)
{
    for (const auto& row : TRY(db::load_unkeyed_examples(connection, request_id)))
        TRY(db::set_example_call(
            connection, row.id, recorded_call_key(exporting::example_from_postman_response(0, row.document))));
    return {};
}

// Replaces the earlier recording of the call, else adds the example; true when
// replaced. Only the examples keyed as the same call are read.
Result<bool> store_example(db::Connection& connection, const std::string& request_id, const Json& document)
{
    // Reads the new document with the same function as the stored rows, so both sides of the
    // comparison have gone through the same conversion.
    auto fresh = exporting::example_from_postman_response(0, document);
    auto key = recorded_call_key(fresh);
    // Must come before the lookup by key: a recorded example still without a key would be missed
    // and the call stored twice.
    TRY(key_unkeyed_examples(connection, request_id));
    for (const auto& row : TRY(db::load_examples_of_call(connection, request_id, key))) {
        // Different calls can share a hash, so the fields themselves are compared before anything
        // is overwritten.
        if (same_recorded_call(exporting::example_from_postman_response(0, row.document), fresh)) {
            TRY(db::update_example_data(connection, row.id, document));
            return true;
        }
    }
    TRY(db::insert_example(connection, request_id, document, key));
    return false;
}

} // namespace

std::variant<RecordedExchange, std::string> prepare_recording(Lang language, const Recording& recording,
    const httpd::Request& request, const std::string& path_and_query, const http::Exchange& exchange)
{
    // Exactly 2097152 bytes, 2 MiB, still passes; the "2" in the note is this limit and has to
    // change with it.
    if (exchange.body.size() > recorded_body_limit)
        return fill_placeholders(messages::answer_too_large.in(language), {{"size", "2"}});
    auto kind = http::body_kind(exchange.meta.content_type, exchange.body);
    // The body is stored as a JSON string, which must be UTF-8, so the bytes are checked even when
    // the kind looks like text.
    if (kind == "image" || kind == "binary" || !is_valid_utf8(exchange.body))
        return std::string(messages::answer_not_text.in(language));

    RecordedExchange out;
    out.method = ascii_upper(request.method);
    out.path_and_query = path_and_query;
    // A variable named host gives "{{host}}", which keeps the saved URL tied to the variable, not
    // to the address of the moment.
    out.base = recording.variable ? "{{" + *recording.variable + "}}" : recording.target;
    out.status_text = trimmed(exchange.meta.status_text);
    // HTTP/2 answers carry no reason phrase, so an empty text is filled in from the status code.
    if (out.status_text.empty())
        out.status_text = reason_phrase(exchange.meta.status);
    out.headers = http::forwardable_headers(exchange.meta.headers);
    out.body = exchange.body;
    auto content_type = request.header("content-type");
    bool multipart = content_type && ascii_lower(trimmed(*content_type)).starts_with("multipart/");
    // An empty, multipart or non-UTF-8 request body does not stop the recording; the call is saved
    // without its body and content type.
    if (!request.body.empty() && is_valid_utf8(request.body) && !multipart) {
        out.request_body = request.body;
        if (content_type)
            out.request_content_type = trimmed(*content_type);
    }
    out.status = static_cast<std::uint16_t>(exchange.meta.status);
    return out;
}

Result<RecordingOutcome> record_exchange(
    db::Connection& connection, const std::string& collection_id, const RecordedExchange& exchange, Lang language)
{
    // Each TRY below returns early on an error, so commit() is reached only after every write has
    // succeeded.
    auto transaction = TRY(db::Transaction::begin(connection));
    auto table = TRY(build_request_routes(connection, collection_id));
    RecordingOutcome outcome;
    SavedRequest request;
    if (auto saved = saved_request_of(table, exchange))
        request = {saved->id, saved->name};
    else
        request = TRY(create_request(connection, collection_id, exchange, language, outcome.created));
    auto document = example_document(exchange, request.name);
    outcome.updated = TRY(store_example(connection, request.id, document));
    // Counted after the store, so a newly inserted example is included.
    outcome.examples = static_cast<std::uint32_t>(TRY(exporting::count_request_examples(connection, request.id)));
    TRY(transaction.commit());
    outcome.request = request.name;
    outcome.request_id = request.id;
    outcome.example = document["name"].get<std::string>();
    return outcome;
}

} // namespace lk::mock
