/*
 * Checks that requests imported from a Postman collection are sent just as Newman sends them from
 * the original. A Node script first fills the RecordingServer, then import_paths stores the same
 * collection and environment, and the stored requests go out through send_request to the same
 * server. resolve and send_args do the page's part of turning a stored document into a send. The
 * recording is taken after each round, and the two are compared by position.
 */
#include <cstdlib>
#include <mutex>

#include "commands/workspace_fixture.h"
#include "db/collection_requests.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "http/test_servers.h"
#include "support/ascii_text.h"

namespace lk::testing {
namespace {

// Replaces each {{name}} with the first enabled variable of that key, so earlier scopes win over
// later ones. With x = "1" and y unknown, "a{{x}}b{{y}}" becomes "a1b{{y}}". An opening without a
// closing pair ends the search and leaves the rest as it is.
std::string resolve(std::string text, const std::vector<std::vector<documents::Variable>>& scopes)
{
    for (std::size_t at = text.find("{{"); at != std::string::npos; at = text.find("{{", at)) {
        auto end = text.find("}}", at);
        if (end == std::string::npos)
            break;
        auto name = text.substr(at + 2, end - at - 2);
        std::optional<std::string> value;
        for (const auto& scope : scopes)
            for (const auto& variable : scope)
                if (!value && variable.enabled && variable.key == name)
                    value = variable.value;
        if (!value) {
            // An unknown name stays in the text, and the search goes on from its closing braces;
            // without this step the same place would be found again forever.
            at = end;
            continue;
        }
        text.replace(at, end + 2 - at, *value);
        // Steps over the inserted value, so placeholders inside it are not resolved and a variable
        // that names itself cannot loop.
        at += value->size();
    }
    return text;
}

// The send our page builds from a stored document, with plain {{name}} resolution.
Json send_args(const documents::RequestData& data, const std::vector<std::vector<documents::Variable>>& scopes)
{
    Json headers = Json::array();
    bool has_type = false;
    for (const auto& header : data.headers)
        if (header.enabled) {
            headers.push_back(Json {{"key", header.key}, {"value", resolve(header.value, scopes)}});
            // Remembered in any letter case, so that a form body adds its own Content-Type only
            // when the request has none enabled.
            has_type = has_type || iequals_ascii(header.key, "content-type");
        }
    Json body = {{"kind", "none"}};
    if (data.body.mode == "raw") {
        body = {{"kind", "text"}, {"text", resolve(data.body.raw, scopes)}};
    } else if (data.body.mode == "urlencoded") {
        // Enabled fields are joined as "a=1&b=2" with no percent-encoding, so the values in the
        // collection must not need any.
        std::string text;
        for (const auto& field : data.body.urlencoded)
            if (field.enabled)
                text += (text.empty() ? "" : "&") + resolve(field.key, scopes) + "=" + resolve(field.value, scopes);
        body = {{"kind", "text"}, {"text", text}};
        if (!has_type)
            headers.push_back(Json {{"key", "Content-Type"}, {"value", "application/x-www-form-urlencoded"}});
    }
    // The page encodes what a resolved address holds beyond URL characters; the test's values need only spaces.
    std::string url;
    for (char c : resolve(data.url, scopes))
        url += c == ' ' ? std::string("%20") : std::string(1, c);
    // The id is built from the unresolved address, so it differs between requests only as far as
    // their stored addresses do.
    Json request = {{"execId", "roundtrip-" + data.url}, {"method", data.method}, {"url", url}, {"headers", headers},
        {"body", body}, {"options", Json::object()}};
    return Json {{"request", request}};
}

class PostmanRoundTrip : public WorkspaceFixture { };

TEST_F(PostmanRoundTrip, RequestsSentFromTheImportMatchNewmansFromTheOriginal)
{
    RecordingServer server;
    const std::string peers = std::string(std::getenv("LARKSPIRE_SOURCE_DIR")) + "/tests/peers/postman";
    auto folder = app.dir() / "peer";
    std::filesystem::create_directories(folder);
    const std::string command = "node '" + peers + "/roundtrip.mjs' '" + folder.string() + "' '" + server.base_url() +
        "'";
    // The script has to leave collection.json and environment.json in the folder, which the import
    // below reads.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto from_newman = server.take();
    ASSERT_EQ(from_newman.size(), 5u);

    auto outcome = ok(
        "import_paths", {{"paths", {(folder / "collection.json").string(), (folder / "environment.json").string()}}});
    const Json& report = outcome["report"];
    ASSERT_EQ(report["collections"].size(), 1u) << outcome.dump();
    ASSERT_EQ(report["environments"].size(), 1u) << outcome.dump();
    EXPECT_EQ(report["collections"][0]["requests"], 5);
    EXPECT_EQ(report["collections"][0]["folders"], 1);
    EXPECT_TRUE(report["skipped"].empty()) << report.dump();

    std::vector<db::CollectionRequest> stored;
    std::vector<std::vector<documents::Variable>> scopes;
    {
        // The guard lives only in this block, so the lock is released before the requests are
        // sent.
        auto guard = app.db()->lock();
        auto& connection = guard.value().connection();
        stored =
            db::load_collection_requests(connection, report["collections"][0]["id"].get<std::string>()).release_value();
        // The environment is pushed before the collection, which makes its variables win when both
        // define a name.
        scopes.push_back(db::load_environment(connection, report["environments"][0]["id"].get<std::string>())
                             .release_value()
                             .variables);
        scopes.push_back(db::load_collection(connection, report["collections"][0]["id"].get<std::string>())
                             .release_value()
                             .data.variables);
    }
    // Together with the two size checks on the recordings, this keeps every index in the
    // comparison loop in range.
    ASSERT_EQ(stored.size(), 5u);
    for (const auto& request : stored) {
        auto sent = app.call("send_request", send_args(request.data, scopes));
        ASSERT_TRUE(sent.ok) << request.name << ": " << sent.failure_text();
    }
    auto from_import = server.take();
    ASSERT_EQ(from_import.size(), 5u);

    // Pairing by position relies on the requests being loaded in the order of the collection and
    // sent one after another.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto& theirs = from_newman[i];
        const auto& ours = from_import[i];
        const auto& name = stored[i].name;
        EXPECT_EQ(ours.method, theirs.method) << name;
        EXPECT_EQ(ours.target, theirs.target) << name;
        EXPECT_EQ(ours.body, theirs.body) << name;
        // Only content-type and the headers stored in the request are compared, since each client
        // may add others of its own. Disabled headers are in the list too, so one that was sent by
        // just one side is caught.
        std::vector<std::string> compared {"content-type"};
        for (const auto& header : stored[i].data.headers)
            compared.push_back(header.key);
        for (const auto& header : compared)
            EXPECT_EQ(ours.all(header), theirs.all(header)) << name << ": " << header;
    }
}

} // namespace
} // namespace lk::testing
