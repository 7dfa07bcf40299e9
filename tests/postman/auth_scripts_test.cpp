/*
 * Checks how auth blocks and script events from Postman files are converted. The converters return
 * the converted data and report what they cannot carry over to a RecordedNotes object, whose map
 * counts occurrences by label. Tests therefore look at both the result and the notes, and an empty
 * map means that nothing was lost.
 */
#include <gtest/gtest.h>

#include "postman/auth_scripts.h"
#include "recorded_notes.h"

namespace lk::postman {
namespace {

Json json(std::string_view text) { return parse_json(text).value(); }

// A missing block, a missing type and an empty type are treated alike, and the owner decides the
// result: "none" for a collection, "inherit" for a folder or request.
TEST(AuthFromPostman, AbsentOrUntypedAuthByOwner)
{
    RecordedNotes notes;
    Json untyped = json(R"({"bearer":[]})");
    Json empty_type = json(R"({"type":""})");
    EXPECT_EQ(auth_from_postman(notes, nullptr, AuthOwner::Collection, {}).type, "none");
    EXPECT_EQ(auth_from_postman(notes, nullptr, AuthOwner::FolderOrRequest, {}).type, "inherit");
    EXPECT_EQ(auth_from_postman(notes, &untyped, AuthOwner::FolderOrRequest, {}).type, "inherit");
    EXPECT_EQ(auth_from_postman(notes, &empty_type, AuthOwner::Collection, {}).type, "none");
}

TEST(AuthFromPostman, KnownKindsFromListsAndObjects)
{
    RecordedNotes notes;
    // The unrelated first entry shows that the token is found by its key and not by its position
    // in the list.
    Json list = json(R"({"type":"bearer","bearer":[{"key":"x","value":"no"},{"key":"token","value":"t"}]})");
    Json object = json(R"({"type":"bearer","bearer":{"token":"t"}})");
    EXPECT_EQ(auth_from_postman(notes, &list, AuthOwner::FolderOrRequest, {}).bearer_token, "t");
    EXPECT_EQ(auth_from_postman(notes, &object, AuthOwner::FolderOrRequest, {}).bearer_token, "t");

    // "Query" with a capital is not recognized, so the place falls back to "header".
    Json apikey = json(R"({"type":"apikey","apikey":[{"key":"in","value":"Query"},{"key":"key","value":"k"}]})");
    auto converted = auth_from_postman(notes, &apikey, AuthOwner::FolderOrRequest, {});
    EXPECT_EQ(converted.apikey_in, "header");
    EXPECT_EQ(converted.apikey_key, "k");

    // A known kind without parameters keeps its type with empty fields and adds no note.
    Json basic = json(R"({"type":"basic"})");
    auto bare = auth_from_postman(notes, &basic, AuthOwner::FolderOrRequest, {});
    EXPECT_EQ(bare.type, "basic");
    EXPECT_EQ(bare.basic_username, "");
    EXPECT_TRUE(notes.unsupported.empty());
}

TEST(AuthFromPostman, OtherKindsAreKeptWholeAndCounted)
{
    RecordedNotes notes;
    Json oauth = json(R"({"type":"oauth2","oauth2":[{"key":"grant_type","value":"x"}]})");
    auto converted = auth_from_postman(notes, &oauth, AuthOwner::FolderOrRequest, {"C", "r"});
    auth_from_postman(notes, &oauth, AuthOwner::FolderOrRequest, {"C", "s"});
    // A type literally named "inherit" is not a known kind, so it ends as unsupported and not as
    // the inherit of a missing block.
    Json inherit = json(R"({"type":"inherit"})");
    EXPECT_EQ(auth_from_postman(notes, &inherit, AuthOwner::FolderOrRequest, {}).type, "unsupported");
    EXPECT_EQ(converted.type, "unsupported");
    EXPECT_EQ(converted.postman_type, "oauth2");
    // The original block is kept whole, so the comparison is on its serialized text.
    EXPECT_EQ(write_json(*converted.postman_raw), write_json(oauth));
    EXPECT_EQ(notes.unsupported, (std::map<std::string, std::uint64_t> {{"Auth: OAuth 2.0", 2}, {"Auth: inherit", 1}}));

    RecordedNotes russian;
    // The label's language comes from the notes object, not from an argument of the converter.
    russian.lang = Lang::Ru;
    auth_from_postman(russian, &oauth, AuthOwner::FolderOrRequest, {});
    EXPECT_EQ(russian.unsupported.begin()->first, "Авторизация: OAuth 2.0");
}

TEST(ScriptsFromPostman, JoinsEventsAndKeepsCode)
{
    RecordedNotes notes;
    // For "test", the non-string 5 becomes an empty line, the blank script is skipped, and the
    // rest is joined by newlines. The spaces around "a" survive, and the event with an unknown
    // "listen" is dropped without a note.
    Json events = json(R"J([
        {"listen":"test","script":{"exec":["pm.test(1)",5,"x"]}},
        {"listen":"test","script":{"exec":"  \n "}},
        {"listen":"test","script":{"exec":"second"}},
        {"listen":"prerequest","script":{"exec":"  a  "}},
        {"listen":"other","script":{"exec":"skipped"}}
    ])J");
    auto scripts = scripts_from_postman_events(notes, &events, {});
    EXPECT_EQ(scripts.test, "pm.test(1)\n\nx\nsecond");
    EXPECT_EQ(scripts.prerequest, "  a  ");
    EXPECT_TRUE(notes.unsupported.empty());
}

TEST(ScriptsFromPostman, RequiresOutsideTheAllowedModulesAreNoted)
{
    struct Case {
        const char* prerequest;
        const char* test;
        std::uint64_t notes;
    };
    // The third case has three calls of one module but counts 2: a repeat within a script adds
    // nothing, while the other script counts anew. The quote style around the module name does not
    // matter.
    const Case cases[] = {
        {"require('lodash'); require(\"lodash\"); require(`lodash`)", "", 0},
        {"const fs = require('fs')", "", 1},
        {"require('fs')", "require('fs'); require('fs')", 2},
        {"require (`moment`); require('crypto')", "", 1},
    };
    for (const auto& c : cases) {
        RecordedNotes notes;
        Json events = Json::array();
        events.push_back({{"listen", "prerequest"}, {"script", {{"exec", c.prerequest}}}});
        events.push_back({{"listen", "test"}, {"script", {{"exec", c.test}}}});
        scripts_from_postman_events(notes, &events, {});
        // at() throws when notes exist only under another label, so a changed label fails the test
        // too.
        std::uint64_t counted = notes.unsupported.empty() ? 0 : notes.unsupported.at("Scripts: require()");
        EXPECT_EQ(counted, c.notes) << c.prerequest;
    }
}

} // namespace
} // namespace lk::postman
