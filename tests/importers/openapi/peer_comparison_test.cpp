// The same published descriptions converted by a peer converter and by ours: every
// operation the peer finds, we find (same method and path); where the requests differ,
// the difference must be one of the rules named below.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "importers/openapi/content_pickers.h"
#include "importers/openapi/openapi_to_postman.h"
#include "importers/openapi/test_json.h"

namespace lk::openapi {
namespace {

using testing::json;
namespace fs = std::filesystem;

// LARKSPIRE_SOURCE_DIR must be set to the root of the sources, because the result of getenv goes
// straight into a path, which cannot be made from null.
fs::path test_folder() { return fs::path(std::getenv("LARKSPIRE_SOURCE_DIR")) / "tests/importers/openapi"; }

std::string read_file(const fs::path& path)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives empty text here,
    // so the failure shows up only when the text is parsed.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The peer's answer for one fixture: its validation and its requests.
Json peer_conversion(const fs::path& fixture)
{
    // The quotes keep paths with spaces in one piece. Error output is joined to normal output so
    // that a failure can be shown in the exception; on success the script must therefore print
    // nothing but its JSON.
    std::string command = "node '" + (test_folder() / "peers/convert.mjs").string() + "' '" + fixture.string() +
        "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot start node");
    std::string output;
    char buffer[4096];
    // The output is read to its end before pclose waits for the process. Waiting first could hang,
    // with the script blocked on a full pipe.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int status = ::pclose(pipe);
    // Any status but zero counts as failure, whether node could not run or the script ended with
    // an error.
    if (status != 0)
        throw std::runtime_error("peer failed: " + output);
    return json(output);
}

// The common form into which both converters' requests are brought before they are compared. Sets
// make order and repetition irrelevant. An empty body_mode means that there is no body, and auth
// holds the type in effect, including one inherited from the collection.
struct Request {
    std::string name;
    std::set<std::string> query_keys;
    std::map<std::string, bool> query_disabled;
    // A repeated key keeps its last value: `ids=1&ids=2` is stored as `2`, on both sides alike.
    std::map<std::string, std::string> query_values;
    std::set<std::string> header_keys;
    std::string body_mode;
    std::string body_raw;
    std::set<std::string> body_fields;
    std::string auth;
    std::set<int> codes;
};

using Key = std::pair<std::string, std::string>; // method, Postman path

// The peer leaves members out, so its request is read from a copy whose missing
// members read as null.
Request peer_request(Json peer, const std::string& collection_auth)
{
    Request request {.name = peer["name"]};
    for (const auto& q : peer["query"]) {
        request.query_keys.insert(q["key"].get<std::string>());
        // `disabled` must be a boolean, since converting any other type throws.
        request.query_disabled[q["key"]] = q["disabled"];
        request.query_values[q["key"]] = q["value"].is_string() ? q["value"].get<std::string>() : "";
    }
    // The headers are taken from `header` if that is an array, else from `headers`. A null there
    // is looped over as if it were empty.
    for (const auto& h : peer["header"].is_array() ? peer["header"] : peer["headers"])
        request.header_keys.insert(h["key"].get<std::string>());
    if (peer["body"].is_object()) {
        request.body_mode = peer["body"]["mode"];
        request.body_raw = peer["body"]["raw"].is_string() ? peer["body"]["raw"].get<std::string>() : "";
        if (peer["body"]["fields"].is_array())
            for (const auto& field : peer["body"]["fields"])
                request.body_fields.insert(field.get<std::string>());
    }
    // A request without its own type takes the collection's, so inherited and repeated
    // authorization compare as equal.
    request.auth = peer["auth"].is_string() ? peer["auth"].get<std::string>() : collection_auth;
    for (const auto& code : peer["responses"])
        request.codes.insert(code.get<int>());
    return request;
}

// Folders are entered recursively and add to the same map, so tags have no effect on the lookup.
// If two items share method and path, emplace keeps the first.
void our_requests(const Json& items, const std::string& collection_auth, std::map<Key, Request>& out)
{
    for (const auto& item : items) {
        if (item.contains("item")) {
            our_requests(item["item"], collection_auth, out);
            continue;
        }
        const Json& request = item["request"];
        std::string raw = request["url"]["raw"];
        // The prefix is cut by length alone, so every raw URL must start with `{{baseUrl}}`.
        // `{{baseUrl}}/pets/:id?limit=10` becomes `/pets/:id`; without a question mark find()
        // returns npos and the whole path stays.
        std::string path = raw.substr(std::string("{{baseUrl}}").size());
        path = path.substr(0, path.find('?'));
        Request ours {.name = item["name"]};
        for (const auto& q : request["url"].value("query", Json::array())) {
            ours.query_keys.insert(q["key"].get<std::string>());
            // The presence of the member counts, not its value.
            ours.query_disabled[q["key"]] = q.contains("disabled");
            ours.query_values[q["key"]] = q["value"];
        }
        for (const auto& h : request["header"])
            ours.header_keys.insert(h["key"].get<std::string>());
        if (request.contains("body")) {
            const Json& body = request["body"];
            ours.body_mode = body["mode"];
            ours.body_raw = body.value("raw", "");
            // The mode is also the name of the member that holds the fields, as in `formdata` or
            // `urlencoded`. For `raw` that member is a string, which is looped over as one element
            // and skipped by the object check.
            for (const auto& field : body.value(ours.body_mode, Json::array()))
                if (field.is_object())
                    ours.body_fields.insert(field["key"].get<std::string>());
        }
        ours.auth = request.contains("auth") ? request["auth"]["type"].get<std::string>() : collection_auth;
        for (const auto& example : item.value("response", Json::array()))
            ours.codes.insert(example["code"].get<int>());
        out.emplace(Key {request["method"], path}, std::move(ours));
    }
}

// What the description documents per operation, to tell which rule explains a difference.
struct Documented {
    std::set<std::string> response_keys;
    std::set<std::string> required_query;
};

std::map<Key, Documented> documented_operations(const Json& document)
{
    std::map<Key, Documented> operations;
    // The value needs a name of its own: items() refers to the object it is called on, and a
    // temporary would be gone before the loop starts.
    const Json paths = document.value("paths", Json::object());
    for (const auto& [path, item] : paths.items())
        for (const auto& [method, operation] : item.items()) {
            // A path item also holds members that are not operations, such as the shared
            // parameters or a text summary.
            if (!operation.is_object() || method == "parameters")
                continue;
            Documented documented;
            const Json responses = operation.value("responses", Json::object());
            for (const auto& [key, response] : responses.items())
                documented.response_keys.insert(key);
            // Method and path are brought into the form used in the collection, so `get` on
            // `/pets/{id}` is found under `GET` and the Postman spelling of the path. The cast to
            // unsigned char is needed because toupper is undefined for negative values.
            std::string upper = method;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            operations[{upper, postman_path(path)}] = documented;
        }
    return operations;
}

// The rules by which our requests may differ from the peer's.
constexpr const char* rule_optional_query = "optional query parameters are listed disabled";
constexpr const char* rule_values = "values come from examples, defaults and enums, else empty, never placeholders";
constexpr const char* rule_accept =
    "no Accept header is made; Accept, Content-Type and Authorization parameters are dropped";
constexpr const char* rule_body_text = "bodies are made from the media type's example or its schema's values";
constexpr const char* rule_default_response = "a \"default\" response gives no saved example";
constexpr const char* rule_name = "names are the trimmed summary, else the operationId, else method and path";
constexpr const char* rule_form_content_type =
    "form bodies get no Content-Type header: the sender writes it with its boundary";
constexpr const char* rule_auth =
    "an operation's security is converted from its first scheme; equal to the document's, it is inherited";

// Returns each rule that explains a difference once, in sorted order; an empty list means that
// nothing compared here differs. A difference that no rule covers is returned with the prefix
// UNEXPLAINED, by which the test recognises a failure.
std::vector<std::string> differences(const Request& peer, const Request& ours, const Documented& documented)
{
    std::vector<std::string> rules;
    auto unexplained = [&](const std::string& what) { rules.push_back("UNEXPLAINED: " + what); };
    if (peer.name != ours.name)
        rules.push_back(rule_name);
    if (peer.query_keys != ours.query_keys)
        unexplained("query parameters");
    for (const auto& key : peer.query_keys) {
        // A key that only the peer has was reported above, and at() would throw for it.
        if (!ours.query_keys.contains(key))
            continue;
        if (peer.query_disabled.at(key) != ours.query_disabled.at(key))
            rules.push_back(rule_optional_query);
        if (peer.query_values.at(key) != ours.query_values.at(key))
            rules.push_back(rule_values);
    }
    // A copy, from which headers that a rule explains are removed, so that the rest must match
    // exactly. erase() returns how many it removed, so a rule is named only when it was needed.
    std::set<std::string> peer_headers = peer.header_keys;
    if (peer_headers.erase("Accept"))
        rules.push_back(rule_accept);
    bool form_body = ours.body_mode == "urlencoded" || ours.body_mode == "formdata";
    // The erase must stay last in the condition: the peer's Content-Type may be taken out only
    // once ours is known to be a form without one.
    if (form_body && !ours.header_keys.contains("Content-Type") && peer_headers.erase("Content-Type"))
        rules.push_back(rule_form_content_type);
    if (peer_headers != ours.header_keys)
        unexplained("headers");
    // Only the first mismatch is reported, because fields and text are hardly comparable once the
    // modes differ.
    if (peer.body_mode != ours.body_mode)
        unexplained("body mode");
    else if (peer.body_fields != ours.body_fields)
        unexplained("body fields");
    else if (peer.body_raw != ours.body_raw)
        rules.push_back(rule_body_text);
    if (peer.auth != ours.auth)
        rules.push_back(rule_auth);
    std::set<int> missing;
    // This looks in one direction: a code that only our request has is not a difference.
    for (int code : peer.codes)
        if (!ours.codes.contains(code))
            missing.insert(code);
    if (!missing.empty()) {
        // A documented `default` can explain one missing code, not more. With the peer at 200 and
        // 500 and ours at 200, the rule applies; if two codes were missing, the difference would
        // be unexplained.
        if (documented.response_keys.contains("default") && missing.size() == 1)
            rules.push_back(rule_default_response);
        else
            unexplained("saved examples");
    }
    // unique() removes only equal neighbours, so sorting must come first. Three query parameters
    // with different values then name their rule once.
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    return rules;
}

class PeerComparison : public ::testing::TestWithParam<const char*> { };

TEST_P(PeerComparison, EveryPeerOperationIsFoundAndDifferencesHaveRules)
{
    fs::path fixture = test_folder() / "fixtures" / GetParam();
    Json peer = peer_conversion(fixture);
    // The comparison means something only if the peer accepted the description as valid.
    ASSERT_TRUE(peer["valid"].get<bool>()) << peer.value("error", "");
    Json document = json(read_file(fixture));
    // The file name without its extension serves as the fallback name of the collection.
    auto converted = openapi_to_postman(document, fixture.stem().string());
    const Json& collection = converted.collection;
    std::string our_collection_auth = collection.contains("auth") ? collection["auth"]["type"].get<std::string>() : "";
    std::string peer_collection_auth = peer["auth"].is_string() ? peer["auth"].get<std::string>() : "";
    std::map<Key, Request> ours;
    our_requests(collection["item"], our_collection_auth, ours);
    auto documented = documented_operations(document);
    // Without this check an empty answer from the peer would pass, since the loop below would
    // compare nothing.
    ASSERT_FALSE(peer["requests"].empty());
    for (const auto& peer_json : peer["requests"]) {
        Key key {peer_json["method"], peer_json["path"]};
        // The search starts from the peer's operations, so one that only we find does not fail the
        // test.
        auto found = ours.find(key);
        ASSERT_NE(found, ours.end()) << key.first << " " << key.second;
        std::string named;
        // If the document has no entry for the key, documented[key] adds an empty one, and the
        // rule about `default` cannot apply.
        for (const auto& rule :
            differences(peer_request(peer_json, peer_collection_auth), found->second, documented[key])) {
            // rfind with position 0 can match only at the start, so npos means that the difference
            // has a named rule.
            EXPECT_EQ(rule.rfind("UNEXPLAINED", 0), std::string::npos)
                << key.first << " " << key.second << ": " << rule;
            named += (named.empty() ? "" : "; ") + rule;
        }
        // The rules go into the test report, so accepted differences stay visible when the test
        // passes.
        if (!named.empty())
            RecordProperty(key.first + " " + key.second, named);
    }
}

INSTANTIATE_TEST_SUITE_P(PublishedDescriptions, PeerComparison,
    ::testing::Values("petstore-3.0.json", "petstore-expanded-3.0.json", "api-with-examples-3.0.json",
        "callback-example-3.0.json", "link-example-3.0.json", "uspto-3.0.json", "webhook-example-3.1.json",
        "non-oauth-scopes-3.1.json", "petstore-swagger-2.0.json", "petstore-expanded-swagger-2.0.json"),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so `petstore-3.0.json` becomes
        // `petstore_3_0_json`. Names must still differ after this change, or the suite cannot be
        // registered.
        std::string name = info.param;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace lk::openapi
