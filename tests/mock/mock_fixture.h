/*
 * Imports a collection, starts its mock server, and lets tests call it with curl and read the log
 * entries it sends. SetUp fills the collection id, the port and the routes, which the helpers and
 * tests then build on. An answer comes back through two files in the application's folder, a log
 * entry through the shell's record of channel messages.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/workspace_fixture.h"
#include "mock/mock_servers.h"
#include "testing/command_output.h"

namespace lk::testing {

struct CurlAnswer {
    int status = 0;
    std::string headers; // the last header block, names as sent
    std::string body;
    // Looks for the text followed by a line end, with case counting: "x-kind: use" does not match
    // "x-kind: user". The start of the line is not checked.
    bool has_header(const std::string& line) const { return headers.find(line + "\r\n") != std::string::npos; }
};

// A workspace with the shop collection imported and its mock server running.
class MockFixture : public WorkspaceFixture {
protected:
    static constexpr std::uint64_t log_channel = 5;

    void SetUp() override
    {
        collection = import_case("shop.postman_collection.json");
        auto started = ok("mock_start",
            {{"collectionId", collection}, {"port", nullptr}, {"delay", nullptr},
                {"onEvent", {{"channel", log_channel}}}});
        port = started["port"].get<std::uint16_t>();
        routes = started["routes"];
    }

    void TearDown() override
    {
        // The runtime ends only once no server is left listening.
        auto servers = app.app().states().find<mock::MockServers>();
        for (const auto& [id, running_port] : servers->running())
            servers->stop(id);
    }

    static std::string read_text(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::filesystem::path case_path(const std::string& name)
    {
        const char* source_dir = std::getenv("LARKSPIRE_SOURCE_DIR");
        // Without the variable the path is relative, so the tests must then be run from the source
        // folder.
        return std::filesystem::path(source_dir ? source_dir : ".") / "tests/mock/cases" / name;
    }

    std::string import_case(const std::string& name)
    {
        ok("import_text", {{"text", read_text(case_path(name))}});
        // The id is taken from the newest row, so this must follow the import directly.
        return scalar_text("SELECT id FROM collections ORDER BY created_at DESC LIMIT 1");
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // One curl run; `arguments` are its options and the address, shell-quoted.
    CurlAnswer curl(const std::string& arguments)
    {
        auto headers = app.dir() / "headers.txt";
        auto body = app.dir() / "body.txt";
        // A run that fails early may write neither file; leftovers of the previous call would then
        // pass for this answer.
        std::filesystem::remove(headers);
        std::filesystem::remove(body);
        // Headers and body go to files, which leaves the status code alone on the output for stoi
        // to read.
        auto code = command_output("/usr/bin/curl --http1.1 -s -D '" + headers.string() + "' -o '" + body.string() +
            "' -w '%{http_code}' " + arguments);
        CurlAnswer answer;
        answer.status = code ? std::stoi(*code) : -1;
        auto head = read_text(headers);
        // After "100 Continue" the file holds two header blocks; the last status line starts the
        // one that belongs to the answer.
        auto last = head.rfind("HTTP/1.1 ");
        answer.headers = last == std::string::npos ? head : head.substr(last);
        answer.body = read_text(body);
        return answer;
    }

    CurlAnswer get(const std::string& path, const std::string& options = "")
    {
        return curl(options + " '" + url(path) + "'");
    }

    // Every log entry the page received so far on the channel, in order.
    Json log_entries(std::uint64_t channel = log_channel)
    {
        Json all = Json::array();
        for (const auto& batch : app.shell().channel_messages(channel))
            for (const auto& entry : batch)
                all.push_back(entry);
        return all;
    }

    // Waits until the channel's batches hold at least `count` entries.
    Json wait_for_entries(std::size_t count, std::uint64_t channel = log_channel)
    {
        while (true) {
            // The batches are counted before the entries are read. If one arrives in between, the
            // wait for one more is already met and the loop looks again, so it is not missed.
            auto batches = app.shell().channel_messages(channel).size();
            auto entries = log_entries(channel);
            if (entries.size() >= count)
                return entries;
            if (!app.shell().wait_for_channel(channel, batches + 1, 30000))
                return entries;
        }
    }

    std::string collection;
    std::uint16_t port = 0;
    Json routes;
};

} // namespace lk::testing
