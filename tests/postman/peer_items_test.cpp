// The item conversion against postman-collection on collections that other
// Postman tools publish as their test data.
#include <gtest/gtest.h>

#include "postman/item_conversion.h"
#include "recorded_notes.h"
#include "testing/command_output.h"

namespace lk::postman {
namespace {

using documents::RequestData;

// Strings come back without quotes and other kinds as JSON, so a number printed by the peer can be
// compared with our text.
std::string text(const Json& value) { return value.is_string() ? value.get<std::string>() : write_json(value); }

// Where the conversion differs from the peer on purpose, by rule: path
// variables stay in the URL as ":name" segments and their values travel in
// `pathVariables`; the peer prints the URL with the values put in.
std::string url_with_path_values(const RequestData& request)
{
    std::string url = request.url;
    for (const auto& variable : request.path_variables) {
        // The leading slash is part of the search, so a colon elsewhere, as before a port, does
        // not match.
        std::string segment = "/:" + variable.key;
        auto at = url.find(segment);
        // The name must end where the segment ends: at the end of the URL or before "/", "?" or
        // "#". Otherwise a variable "id" would also match the start of "/:idx".
        bool whole = at != std::string::npos &&
            (at + segment.size() == url.size() ||
                std::string("/?#").find(url[at + segment.size()]) != std::string::npos);
        // Starts one past the match to keep the slash. With id = 7, "/a/:id?x" matches at 2, and
        // the three characters from 3 on are replaced, giving "/a/7?x".
        if (whole)
            url.replace(at + 1, segment.size() - 1, variable.value);
    }
    return url;
}

void expect_same_rows(const std::vector<documents::KeyValue>& ours, const Json& peer, const std::string& where)
{
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this helper
    // alone, so the caller goes on to its next comparison.
    ASSERT_EQ(ours.size(), peer.size()) << where;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].key, text(peer[i]["key"])) << where;
        EXPECT_EQ(ours[i].value, text(peer[i]["value"])) << where;
        EXPECT_EQ(ours[i].enabled, !peer[i]["disabled"].get<bool>()) << where;
    }
}

void expect_same_body(const documents::Body& ours, const Json& peer, const std::string& where)
{
    // The peer shows a request without a body either as null or as an empty mode; we have the
    // single mode "none" for both.
    if (peer.is_null() || peer["mode"] == "") {
        EXPECT_EQ(ours.mode, "none") << where;
        return;
    }
    // A disabled body has the mode "none" on our side although its content is kept.
    EXPECT_EQ(ours.mode, peer["disabled"].get<bool>() ? "none" : peer["mode"].get<std::string>()) << where;
    // The checks below branch on the peer's mode and not on ours, so the kept content of a
    // disabled body is compared too.
    std::string mode = peer["mode"];
    if (mode == "raw") {
        EXPECT_EQ(ours.raw, peer["raw"].get<std::string>()) << where;
    }
    if (mode == "urlencoded")
        expect_same_rows(ours.urlencoded, peer["urlencoded"], where);
    if (mode == "file") {
        // A path we do not hold and one the peer does not give as a string both count as empty
        // here.
        EXPECT_EQ(ours.file.value_or(""), peer["file"].is_string() ? peer["file"].get<std::string>() : "") << where;
    }
    if (mode != "formdata")
        return;
    const Json& fields = peer["formdata"];
    ASSERT_EQ(ours.formdata.size(), fields.size()) << where;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& field = ours.formdata[i];
        EXPECT_EQ(field.key, text(fields[i]["key"])) << where;
        EXPECT_EQ(field.kind, fields[i]["type"] == "file" ? "file" : "text") << where;
        EXPECT_EQ(field.enabled, !fields[i]["disabled"].get<bool>()) << where;
        // Values are compared for text fields alone, since the conversion empties the value of a
        // file field. A src given as one string must be a list of one path on our side.
        if (field.kind == "text") {
            EXPECT_EQ(field.value, text(fields[i]["value"])) << where;
        } else if (fields[i]["src"].is_string()) {
            EXPECT_EQ(field.files, std::vector<std::string> {fields[i]["src"].get<std::string>()}) << where;
        }
    }
}

void expect_same_auth(const documents::Auth& ours, const Json& peer, const std::string& where)
{
    // A missing auth and an empty type mean the same: the request inherits. An explicit "noauth"
    // is different and becomes "none".
    std::string type = peer.is_null() ? "" : peer["type"].get<std::string>();
    if (type.empty())
        EXPECT_EQ(ours.type, "inherit") << where;
    else if (type == "noauth")
        EXPECT_EQ(ours.type, "none") << where;
    else if (type == "bearer")
        EXPECT_EQ(ours.bearer_token, text(peer["params"]["token"])) << where;
    else if (type == "basic")
        EXPECT_EQ(ours.basic_username, text(peer["params"]["username"])) << where;
    else if (type == "apikey")
        EXPECT_EQ(ours.apikey_key, text(peer["params"]["key"])) << where;
    else
        EXPECT_EQ(ours.postman_type, type) << where;
}

TEST(PeerItems, ConvertedRequestsAgreeWithPostmanCollection)
{
    // The script path is relative, so the test must run from the directory that holds tests/.
    auto output = testing::command_output("node tests/postman/peers/peer_items.mjs");
    ASSERT_TRUE(output.has_value()) << "the peer is missing: npm ci in tests/";
    auto items = parse_json(*output);
    ASSERT_TRUE(items.ok());
    // Without a lower bound, a peer that printed an empty list would let the loop below pass
    // without comparing anything.
    ASSERT_GE(items.value().size(), 60u);
    for (const auto& peer : items.value()) {
        std::string where = peer["file"].get<std::string>() + ": " + peer["name"].get<std::string>();
        // Needed by the conversion's signature; this test does not look at the notes or the file
        // count.
        RecordedNotes notes;
        std::uint64_t files = 0;
        RequestData request = postman_item_to_request(notes, peer["item"], {}, files);
        EXPECT_EQ(request.method, peer["method"].get<std::string>()) << where;
        EXPECT_EQ(url_with_path_values(request), peer["url"].get<std::string>()) << where;
        expect_same_rows(request.headers, peer["headers"], where);
        expect_same_body(request.body, peer["body"], where);
        expect_same_auth(request.auth, peer["auth"], where);
    }
}

} // namespace
} // namespace lk::postman
