/*
 * Checks a full round trip: node records a HAR against a local server, the app imports it and
 * sends the stored requests to that same server, and the two sets of requests are compared.
 * Matching is by position, so HAR entries, stored requests and received requests must keep one
 * order. The helpers turn a stored request into the arguments of send_request and cut a URL down
 * to the target the server sees.
 */
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "commands/workspace_fixture.h"
#include "db/collection_requests.h"
#include "http/test_servers.h"
#include "support/ascii_text.h"

namespace lk::testing {
namespace {

// Encodes byte by byte, so "two words!" becomes "two+words%21" and a UTF-8 letter gives one escape
// per byte. The unsigned char matters: a negative value would be invalid for isalnum and would
// index outside hex.
std::string form_encode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            out += std::string {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

// The send the page makes of a stored request.
Json send_args(const documents::RequestData& data)
{
    Json headers = Json::array();
    for (const auto& header : data.headers)
        if (header.enabled)
            headers.push_back(Json {{"key", header.key}, {"value", header.value}});
    // Stays in place for body modes other than raw and urlencoded, so such requests are sent
    // without a body.
    Json body = {{"kind", "none"}};
    if (data.body.mode == "raw") {
        body = {{"kind", "text"}, {"text", data.body.raw}};
    } else if (data.body.mode == "urlencoded") {
        // The separator is added only once text has content, so disabled leading fields leave no
        // stray "&".
        std::string text;
        for (const auto& field : data.body.urlencoded)
            if (field.enabled)
                text += (text.empty() ? "" : "&") + form_encode(field.key) + "=" + form_encode(field.value);
        body = {{"kind", "text"}, {"text", text}};
    }
    return Json {{"request",
        {{"execId", "har-" + data.method + data.url}, {"method", data.method}, {"url", data.url}, {"headers", headers},
            {"body", body}, {"options", Json::object()}}}};
}

std::string target_of(const std::string& url)
{
    auto path = url.find('/', url.find("://") + 3);
    return path == std::string::npos ? "/" : url.substr(path);
}

class HarFromChromium : public WorkspaceFixture { };

TEST_F(HarFromChromium, ImportedRequestsSendWhatTheBrowserRecorded)
{
    RecordingServer server;
    const auto har_path = app.dir() / "chromium.har";
    const std::string peers = std::string(std::getenv("LARKSPIRE_SOURCE_DIR")) + "/tests/importers/har/peers";
    const std::string command = "node '" + peers + "/record_har.mjs' '" + har_path.string() + "' '" +
        server.base_url() + "'";
    // std::system waits for the recorder to end, so the HAR is complete before it is opened below.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Drops the requests the browser itself made, so that the later take() holds just those sent
    // from the import.
    server.take();
    std::ifstream in(har_path);
    const Json har = Json::parse(in);
    const Json& entries = har["log"]["entries"];
    ASSERT_EQ(entries.size(), 6u) << "the page and its five calls";

    auto outcome = ok("import_paths", {{"paths", {har_path.string()}}});
    const Json& report = outcome["report"];
    ASSERT_EQ(report["collections"].size(), 1u) << outcome.dump();
    EXPECT_EQ(report["collections"][0]["schema"], "HAR 1.2");
    std::vector<db::CollectionRequest> stored;
    {
        // The guard ends with this block, so the database lock is not held while the requests are
        // sent.
        auto guard = app.db()->lock();
        stored = db::load_collection_requests(
            guard.value().connection(), report["collections"][0]["id"].get<std::string>())
                     .release_value();
    }
    ASSERT_EQ(stored.size(), entries.size());
    for (const auto& request : stored) {
        auto sent = app.call("send_request", send_args(request.data));
        ASSERT_TRUE(sent.ok) << request.name << ": " << sent.failure_text();
    }
    auto received = server.take();
    ASSERT_EQ(received.size(), entries.size());

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Json& recorded = entries[i]["request"];
        const auto& ours = received[i];
        SCOPED_TRACE(recorded["method"].get<std::string>() + " " + recorded["url"].get<std::string>());
        EXPECT_EQ(ours.method, recorded["method"]);
        EXPECT_EQ(ours.target, target_of(recorded["url"]));
        EXPECT_EQ(ours.body, recorded.contains("postData") ? recorded["postData"]["text"].get<std::string>() : "");
        std::size_t compared = 0;
        for (const auto& header : recorded["headers"]) {
            auto name = ascii_lower(header["name"].get<std::string>());
            // HTTP/2 pseudo-headers and headers that belong to one connection or message length
            // are set anew by the sender and cannot be compared with the recording.
            if (name.starts_with(":") || name == "host" || name == "content-length" || name == "connection")
                continue;
            EXPECT_EQ(ours.header(name), header["value"]) << name;
            ++compared;
        }
        // Without this minimum, a recording with no comparable headers would pass unnoticed.
        EXPECT_GT(compared, 2u);
    }
}

} // namespace
} // namespace lk::testing
