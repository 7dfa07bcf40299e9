// Imported Insomnia and Hoppscotch requests sent to a loopback server: what
// arrives is what the export describes.
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "commands/workspace_fixture.h"
#include "db/collection_requests.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "http/test_servers.h"
#include "importers/loopback_send.h"

namespace lk::testing {
namespace {

namespace fs = std::filesystem;

// One request as the server should see it. The name only labels failures, and headers lists just
// those worth checking: others may arrive without failing the test.
struct Expected {
    std::string name;
    std::string method;
    std::string target;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Ties the workspace to a recording server. The server has to be up before the exports are copied,
// because its port goes into the copies that are then imported.
class ClientExportSends : public WorkspaceFixture {
protected:
    RecordingServer server;

    fs::path copy_fixtures()
    {
        // LARKSPIRE_SOURCE_DIR has to be set to the root of the source tree, as the fixtures are
        // found from there and not from the working directory.
        const fs::path from = fs::path(std::getenv("LARKSPIRE_SOURCE_DIR")) / "tests/importers/client_exports/fixtures";
        auto to = app.dir() / "exports";
        // The port is known only at run time, so the test works on copies in the app's directory
        // and leaves the fixtures as they are.
        copy_with_port(from, to,
            {"shop.insomnia.json", "pets.insomnia.yaml", "pets.hoppscotch.json", "shelter.hoppscotch-env.json"},
            std::to_string(server.port()));
        return to;
    }

    // Sends each request of the collection that is plain enough to send as stored,
    // with the environment of that name.
    std::vector<std::string> send_collection(
        const std::string& collection_id, const std::string& environment_id, const std::set<std::string>& left_out)
    {
        std::vector<std::string> sent;
        std::vector<db::CollectionRequest> requests;
        Scopes scopes;
        {
            // The lock lasts for this block only. The requests and variables are copied out first,
            // so that the sends below do not run while it is held; a command that needed the same
            // lock would otherwise wait on its own caller.
            auto guard = app.db()->lock();
            auto& connection = guard.value().connection();
            requests = db::load_collection_requests(connection, collection_id).release_value();
            // The environment is pushed before the collection's variables, and send_args receives
            // the scopes in this order.
            scopes.push_back(db::load_environment(connection, environment_id).release_value().variables);
            scopes.push_back(db::load_collection(connection, collection_id).release_value().data.variables);
        }
        for (const auto& request : requests) {
            // Left out by stored name, so renaming a request in a fixture also means changing the
            // lists in the test.
            if (left_out.contains(request.name))
                continue;
            auto answer = app.call("send_request", send_args(request.data, scopes, "client-export-"));
            // A failed send is reported and the loop goes on. An ASSERT would not compile here, as
            // it needs a function that returns void.
            EXPECT_TRUE(answer.ok) << request.name << ": " << answer.failure_text();
            // Added even after a failure, so the result tells what was tried and in which order;
            // what arrived is checked through the server.
            sent.push_back(request.name);
        }
        return sent;
    }
};

void expect_sends(const std::vector<PeerRequest>& received, const std::vector<Expected>& expected)
{
    // Stops here on a different count, since the loop indexes both lists by position. It leaves
    // this function only, and the calling test goes on.
    ASSERT_EQ(received.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& ours = received[i];
        const auto& wanted = expected[i];
        SCOPED_TRACE(wanted.name);
        EXPECT_EQ(ours.method, wanted.method);
        EXPECT_EQ(ours.target, wanted.target);
        EXPECT_EQ(ours.body, wanted.body);
        // Each listed header must arrive exactly once with this value. A Content-Type set by both
        // the import and the send would give two values and fail.
        for (const auto& [key, value] : wanted.headers)
            EXPECT_EQ(ours.all(key), std::vector<std::string> {value}) << key;
    }
}

TEST_F(ClientExportSends, ImportedRequestsSendWhatTheExportsDescribe)
{
    auto folder = copy_fixtures();
    std::vector<std::string> paths;
    for (const char* name :
        {"shop.insomnia.json", "pets.insomnia.yaml", "pets.hoppscotch.json", "shelter.hoppscotch-env.json"})
        paths.push_back((folder / name).string());
    // The four files go in as one import, so the counts below cover them together: three
    // collections, and environments from the Insomnia files as well as from the separate
    // Hoppscotch one.
    auto outcome = ok("import_paths", {{"paths", paths}});
    const Json& report = outcome["report"];
    ASSERT_EQ(report["collections"].size(), 3u) << outcome.dump();
    // Keyed by name, so two environments of the same name would fold into one and fail the count
    // of four.
    std::map<std::string, std::string> environments;
    for (const auto& environment : report["environments"])
        environments[environment["name"].get<std::string>()] = environment["id"].get<std::string>();
    ASSERT_EQ(environments.size(), 4u) << outcome.dump();
    // Collections are picked by their position in the report, so the order of the file names above
    // matters to the three parts below.
    auto collection = [&](int i) { return report["collections"][i]["id"].get<std::string>(); };

    const auto basic = [](const std::string& credentials) { return "Basic " + base64_encode(credentials); };
    // The names come back in stored order, which is also the order expect_sends relies on. The
    // three left out must exist under exactly these names to be skipped.
    EXPECT_EQ(send_collection(collection(0), environments["Dev"], {"Upload receipt", "Search", "Stamp"}),
        (std::vector<std::string> {"List products", "Create order", "Pay"}));
    // Taking the requests also empties the record; otherwise the next part would count these three
    // again. The bodies and headers are compared with their variables filled in, so no {{...}} may
    // be left in what arrives.
    expect_sends(server.take(),
        {
            {"List products", "GET", "/products?limit=10&page=2", "",
                {{"Accept", "application/json"}, {"Authorization", basic("ann:pw")}}},
            {"Create order", "POST", "/orders", R"({"item": "ann", "n": 2})",
                {{"X-Shop", "main"}, {"Content-Type", "application/json"}, {"Authorization", "Token dev-token"}}},
            {"Pay", "PUT", "/orders/7/pay", "amount=10&currency=EUR",
                {{"X-Shop", "main"}, {"Content-Type", "application/x-www-form-urlencoded"},
                    {"X-Api-Key", "dev-token"}}},
        });

    // Nothing is left out here, so the count stands for the whole collection, and the targets
    // below tell which requests they were.
    EXPECT_EQ(send_collection(collection(1), environments["Staging"], {}).size(), 2u);
    expect_sends(server.take(),
        {
            {"List pets", "GET", "/pets?kind=cat", "",
                {{"Accept", "application/json"}, {"Authorization", "Bearer staging"}}},
            {"Add owner", "POST", "/owners", R"({"name": "bob"})",
                {{"X-Owners", "yes"}, {"X-Trace", "t-1"}, {"Content-Type", "application/json"}}},
        });

    EXPECT_EQ(send_collection(collection(2), environments["Local shelter"], {"Photo"}),
        (std::vector<std::string> {"Add owner", "List pets", "Feed"}));
    // The form body is compared as encoded text, so the order of its fields counts: food has to
    // come before amount.
    expect_sends(server.take(),
        {
            {"Add owner", "POST", "/owners", R"({"name": "bob"})",
                {{"X-Folder", "owners"}, {"X-Trace", "t-1"}, {"Content-Type", "application/json"},
                    {"Authorization", "Bearer hs-token"}}},
            {"List pets", "GET", "/pets?kind=cat&limit=5", "", {{"Authorization", basic("ann:secret")}}},
            {"Feed", "POST", "/feed", "food=fish&amount=2",
                {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Key", "hs-token"}}},
        });
}

} // namespace
} // namespace lk::testing
