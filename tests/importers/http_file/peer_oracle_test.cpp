// What the peer .http client sends from a folder of .http files and their
// environments, against what our imported requests send.
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "commands/workspace_fixture.h"
#include "db/collection_requests.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "http/test_servers.h"
#include "importers/loopback_send.h"
#include "support/ascii_text.h"

namespace lk::testing {
namespace {

namespace fs = std::filesystem;

// The fixture folder with the server's port written into its environment.
void copy_fixture(const fs::path& to, const std::string& port)
{
    const fs::path from = fs::path(std::getenv("LARKSPIRE_SOURCE_DIR")) / "tests/importers/http_file/fixtures/oracle";
    std::vector<std::string> names;
    // The iterator promises no order, which does no harm here: each file is copied independently
    // of the others.
    for (const auto& entry : fs::directory_iterator(from))
        names.push_back(entry.path().filename().string());
    copy_with_port(from, to, names, port);
}

class HttpFileOracle : public WorkspaceFixture { };

TEST_F(HttpFileOracle, ImportedRequestsSendWhatThePeerSends)
{
    RecordingServer server;
    auto folder = app.dir() / "requests";
    // The port is known once the server exists, so the server has to be created before the fixture
    // is written.
    copy_fixture(folder, std::to_string(server.port()));
    const std::string peer = std::string(std::getenv("LARKSPIRE_SOURCE_DIR")) + "/tests/node_modules/.bin/httpyac";
    // The two files are sent in the order in which the import stores their requests, because the
    // comparison at the end pairs both sides by index.
    for (const char* file : {"orders.rest", "requests.http"}) {
        // The peer runs inside the copied folder, and the single quotes keep paths with spaces in
        // one piece. Its output is discarded, since what counts is what the server records.
        const std::string command = "cd '" + folder.string() + "' && '" + peer + "' send " + file +
            " --all --env dev -o none >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The peer's requests are taken before ours are sent, so that the second take holds just the
    // five from the import.
    auto from_peer = server.take();
    ASSERT_EQ(from_peer.size(), 5u);

    auto outcome = ok("import_paths", {{"paths", {folder.string()}}});
    const Json& report = outcome["report"];
    ASSERT_EQ(report["collections"].size(), 1u) << outcome.dump();
    ASSERT_EQ(report["environments"].size(), 1u) << outcome.dump();
    std::vector<db::CollectionRequest> stored;
    Scopes scopes;
    {
        // The block limits the lock to the reads: the guard is gone before the first request is
        // sent.
        auto guard = app.db()->lock();
        auto& connection = guard.value().connection();
        stored =
            db::load_collection_requests(connection, report["collections"][0]["id"].get<std::string>()).release_value();
        auto environment =
            db::load_environment(connection, report["environments"][0]["id"].get<std::string>()).release_value();
        // Checks both directions: token has to be a secret, and no other variable may be one.
        for (const auto& variable : environment.variables)
            EXPECT_EQ(variable.secret, variable.key == "token") << variable.key;
        // Order matters, because resolve applies the first scope that names a variable:
        // environment values win over those of the collection.
        scopes.push_back(environment.variables);
        scopes.push_back(db::load_collection(connection, report["collections"][0]["id"].get<std::string>())
                             .release_value()
                             .data.variables);
    }
    // Equal sizes here and in both takes keep the indexes of the last loop in range.
    ASSERT_EQ(stored.size(), 5u);
    for (const auto& request : stored) {
        auto sent = app.call("send_request", send_args(request.data, scopes, "oracle-"));
        ASSERT_TRUE(sent.ok) << request.name << ": " << sent.failure_text();
    }
    auto from_import = server.take();
    ASSERT_EQ(from_import.size(), 5u);

    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto& theirs = from_peer[i];
        const auto& ours = from_import[i];
        const auto& name = stored[i].name;
        EXPECT_EQ(ours.method, theirs.method) << name;
        EXPECT_EQ(ours.target, theirs.target) << name;
        EXPECT_EQ(ours.body, theirs.body) << name;
        // Just the headers stored with the request are compared, as each client may add headers of
        // its own, such as a user agent.
        for (const auto& header : stored[i].data.headers)
            EXPECT_EQ(ours.all(header.key), theirs.all(header.key)) << name << ": " << header.key;
    }
}

} // namespace
} // namespace lk::testing
