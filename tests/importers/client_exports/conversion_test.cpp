// Whole exports cut into collections and environments, with their notes.
#include <gtest/gtest.h>

#include "importers/client_exports/item_walkers.h"
#include "importers/hoppscotch/hoppscotch_conversion.h"
#include "importers/insomnia/insomnia_conversion.h"

namespace lk::importers::client_exports {
namespace {

// release_value() takes the parsed result without asking whether parsing worked, so the text
// handed in here has to be valid JSON.
Json parsed(std::string_view text) { return parse_json(text).release_value(); }

// Flattens the notes into "Kind@text " pieces in the order they were added, so one string
// comparison checks kind, text, count and order together. Each piece ends in a space, which is why
// the expected strings do too.
std::string note_list(const ConversionState& state)
{
    // The number behind note.kind is the index into this table, so the names must stand in the
    // order of the enum's values. A kind added or moved there needs the same change here, or notes
    // print under the wrong name.
    static constexpr const char* names[] = {
        "ScriptsKept", "TemplateExpressions", "FolderVariables", "FileAttachment", "UnsupportedItem", "TokenPrefix"};
    std::string out;
    for (const auto& note : state.notes)
        out += std::string(names[static_cast<int>(note.kind)]) + "@" + note.text + " ";
    return out;
}

// Item names as a tree: "a b(c d)".
std::string tree_of(const Json& items)
{
    std::string out;
    for (const auto& item : items) {
        if (!out.empty())
            out += " ";
        out += item["name"].get<std::string>();
        // The presence of the "item" key, not its content, marks a folder. An empty folder
        // therefore prints as "B()" while a request prints as its bare name, and the tests rely on
        // that difference.
        if (item.contains("item"))
            out += "(" + tree_of(item["item"]) + ")";
    }
    return out;
}

// Prints the rows as "key=value " in list order, so the tests also pin where an overridden
// variable ends up. Both members must be strings, as get<std::string>() throws on other JSON
// types.
std::string variables_of(const Json& list)
{
    std::string out;
    for (const auto& row : list)
        out += row["key"].get<std::string>() + "=" + row["value"].get<std::string>() + " ";
    return out;
}

// Converts a v4 export whose first resource is the workspace wrk_1. The caller's text is pasted
// into the resources array after it, so it must be one or more comma-separated elements with no
// comma at the end. Resources join the workspace by naming wrk_1 as their parentId.
ConversionState v4(std::string_view resources, std::string scope = "collection")
{
    ConversionState state(ExportKind::InsomniaV4);
    auto document = parsed(R"({"_type": "export", "__export_format": 4, "resources": [
        {"_id": "wrk_1", "_type": "workspace", "name": "Work", "scope": ")" +
        scope + R"("}, )" + std::string(resources) + "]}");
    insomnia::convert_insomnia_v4(state, document);
    return state;
}

// env_b hangs directly under the workspace, which makes it the base environment. env_1 and env_2
// hang under env_b and redefine only "token", so "host" can reach them only by inheritance.
const std::string environments = R"(
    {"_id": "env_b", "_type": "environment", "parentId": "wrk_1", "name": "Base", "data": {"host": "h", "token": "b"}},
    {"_id": "env_1", "_type": "environment", "parentId": "env_b", "name": "Dev", "data": {"token": "d"}},
    {"_id": "env_2", "_type": "environment", "parentId": "env_b", "name": "Prod", "data": {"token": "p"}},
    {"_id": "req_1", "_type": "request", "parentId": "wrk_1", "name": "List", "method": "GET", "url": "{{ _.host }}/x"})";

TEST(InsomniaV4Conversion, CollectionWorkspaceWithEnvironments)
{
    auto state = v4(environments);
    ASSERT_EQ(state.collections.size(), 1u);
    const auto& collection = state.collections[0];
    EXPECT_EQ(collection["info"]["name"], "Work");
    EXPECT_EQ(collection["info"]["_postman_id"], "insomnia:wrk_1");
    // The base environment becomes the collection's variables and does not appear among the
    // environments, which is why only two are expected below.
    EXPECT_EQ(variables_of(collection["variable"]), "host=h token=b ");
    EXPECT_EQ(tree_of(collection["item"]), "List");
    ASSERT_EQ(state.environments.size(), 2u);
    EXPECT_EQ(state.environments[0]["name"], "Dev");
    EXPECT_EQ(state.environments[0]["id"], "insomnia-environment:env_1");
    // A sub-environment starts from the base values and lays its own over them. Dev takes host=h
    // from Base, and its token=d replaces b in the same position instead of being added at the
    // end.
    EXPECT_EQ(variables_of(state.environments[0]["values"]), "host=h token=d ");
    EXPECT_EQ(variables_of(state.environments[1]["values"]), "host=h token=p ");
    EXPECT_EQ(note_list(state), "");
}

// With the scope "environment" the workspace gives no collection. The base then has no collection
// variables to go into and becomes the first of three environments, and the request, with nowhere
// to go, is reported by name.
TEST(InsomniaV4Conversion, EnvironmentWorkspace)
{
    auto state = v4(environments, "environment");
    EXPECT_TRUE(state.collections.empty());
    ASSERT_EQ(state.environments.size(), 3u);
    EXPECT_EQ(state.environments[0]["name"], "Base");
    EXPECT_EQ(note_list(state), "UnsupportedItem@List ");
}

TEST(InsomniaV4Conversion, TwoBaseEnvironmentsMergeInSortOrder)
{
    auto state = v4(
        R"({"_id": "e2", "_type": "environment", "parentId": "wrk_1", "metaSortKey": 2, "data": {"a": "2", "b": "2"}},
        {"_id": "e1", "_type": "environment", "parentId": "wrk_1", "metaSortKey": 1, "data": {"a": "1", "c": "1"}})");
    // The resources are listed against their sort keys to show that the key decides. e1 (key 1)
    // goes first and gives a=1 c=1, then e2 (key 2) overwrites a in place and appends b.
    EXPECT_EQ(variables_of(state.collections[0]["variable"]), "a=2 c=1 b=2 ");
}

// One export with the awkward cases together: a missing sort key, equal keys, a repeated id, a
// folder environment, unsupported types, a missing parent, two folders that are each other's
// parent, and an element that is no object.
TEST(InsomniaV4Conversion, TreeOrderAndNotes)
{
    auto state = v4(R"(
        {"_id": "r3", "_type": "request", "parentId": "wrk_1", "name": "C", "method": "GET", "metaSortKey": 20},
        {"_id": "r1", "_type": "request", "parentId": "wrk_1", "name": "A", "method": "GET", "metaSortKey": -5},
        {"_id": "r2", "_type": "request", "parentId": "wrk_1", "name": "B", "method": "GET"},
        {"_id": "r4", "_type": "request", "parentId": "wrk_1", "name": "D", "method": "GET", "metaSortKey": 20},
        {"_id": "g1", "_type": "request_group", "parentId": "wrk_1", "name": "G", "metaSortKey": 30},
        {"_id": "r5", "_type": "request", "parentId": "g1", "name": "In", "method": "GET"},
        {"_id": "r1", "_type": "request", "parentId": "g1", "name": "Again", "method": "GET"},
        {"_id": "env_g", "_type": "environment", "parentId": "g1", "name": "Folder env"},
        {"_id": "jar", "_type": "cookie_jar", "parentId": "wrk_1", "name": "Jar", "metaSortKey": 40},
        {"_id": "grpc", "_type": "grpc_request", "parentId": "wrk_1", "metaSortKey": 50},
        {"_id": "lost", "_type": "request", "parentId": "nowhere", "name": "Lost", "method": "GET"},
        {"_id": "x1", "_type": "request_group", "parentId": "x2", "name": "X1"},
        {"_id": "x2", "_type": "request_group", "parentId": "x1", "name": "X2"},
        7)");
    ASSERT_EQ(state.collections.size(), 1u);
    // A has key -5, B has none and lands between -5 and 20, C and D share 20 and keep their order
    // in the export, and G has 30. "Again" reuses the id r1 and is dropped without a note.
    EXPECT_EQ(tree_of(state.collections[0]["item"]), "A B C D G(In)");
    // Unsupported children of the workspace come first, in sort order: the jar (40), then the
    // nameless gRPC request (50), shown as "Insomnia". After them come the resources the tree
    // never reaches: the lost request, the X1 and X2 cycle, and the bare 7, again under the
    // fallback name.
    EXPECT_EQ(note_list(state),
        "UnsupportedItem@Jar UnsupportedItem@Insomnia UnsupportedItem@Lost UnsupportedItem@X1 "
        "UnsupportedItem@X2 UnsupportedItem@Insomnia ");
    ASSERT_EQ(state.environments.size(), 1u);
    EXPECT_EQ(state.environments[0]["name"], "Folder env");
}

TEST(InsomniaV4Conversion, OrphanEnvironmentsAndDeepLevels)
{
    auto state = v4(R"({"_type": "environment", "parentId": "gone", "name": "Loose"},
        {"_id": "b", "_type": "environment", "parentId": "wrk_1", "name": "B", "data": {"x": "1"}},
        {"_id": "s", "_type": "environment", "parentId": "b", "name": "S"},
        {"_id": "ss", "_type": "environment", "parentId": "s", "name": "SS"})");
    ASSERT_EQ(state.environments.size(), 3u);
    EXPECT_EQ(state.environments[0]["name"], "S");
    // This environment has neither an id nor a parent in the export, so its id is built from
    // names. The part before the slash is the fallback "Insomnia", as no workspace owns it.
    EXPECT_EQ(state.environments[1]["id"], "insomnia-environment:name:Insomnia/Loose");
    EXPECT_EQ(state.environments[2]["name"], "SS");
    // SS sits one level too deep to count as a sub-environment of the base. It is still kept,
    // after the others and without the base's x=1.
    EXPECT_EQ(variables_of(state.environments[2]["values"]), "");
}

// Neither the workspace has an id nor the request a parentId, yet the request still ends up in the
// workspace's collection. With no source id to build on, _postman_id is left out instead of being
// filled with a made-up value.
TEST(InsomniaV4Conversion, WorkspaceWithoutId)
{
    ConversionState state(ExportKind::InsomniaV4);
    insomnia::convert_insomnia_v4(state, parsed(R"({"_type": "export", "resources": [
        {"_type": "workspace", "name": "W"}, {"_id": "r", "_type": "request", "name": "R", "method": "GET"}]})"));
    ASSERT_EQ(state.collections.size(), 1u);
    EXPECT_EQ(tree_of(state.collections[0]["item"]), "R");
    EXPECT_FALSE(state.collections[0]["info"].contains("_postman_id"));
    EXPECT_EQ(note_list(state), "");
}

TEST(InsomniaV4Conversion, FoldersDeeperThanTheLimitAreLeftEmptyAndReported)
{
    std::string resources;
    // Builds a chain in which g1 hangs under the workspace and each later folder under the one
    // before. Every entry ends in a comma because the request added after the loop closes the
    // list.
    for (int level = 1; level <= 60; ++level)
        resources += R"({"_id": "g)" + std::to_string(level) + R"(", "_type": "request_group", "parentId": ")" +
            (level == 1 ? std::string("wrk_1") : "g" + std::to_string(level - 1)) + R"(", "name": "L)" +
            std::to_string(level) + R"("},)";
    resources += R"({"_id": "r", "_type": "request", "parentId": "g60", "name": "Deep", "method": "GET"})";
    auto state = v4(resources);
    const Json* folder = &state.collections[0]["item"][0];
    int levels = 1;
    // Walks down the first child of each folder, counting L1 as level 1. The loop needs the last
    // folder to keep an empty "item" array, which is how the cut shows in the result.
    while (!(*folder)["item"].empty()) {
        folder = &(*folder)["item"][0];
        ++levels;
    }
    // Folders 1 to 56 survive. The four below them and the request at the bottom each get a note
    // of their own, because v4 resources are a flat list and each one left out can be named.
    EXPECT_EQ(levels, 56);
    EXPECT_EQ(note_list(state),
        "UnsupportedItem@L57 UnsupportedItem@L58 UnsupportedItem@L59 UnsupportedItem@L60 "
        "UnsupportedItem@Deep ");
}

TEST(InsomniaV4Conversion, FolderCascadeAndCollectionDocument)
{
    auto state = v4(R"({"_id": "g", "_type": "request_group", "parentId": "wrk_1", "name": "G",
            "headers": [{"name": "X-F", "value": "f"}], "authentication": {"type": "bearer", "prefix": "Token", "token": "{{ _.t }}"},
            "environment": {"a": 1}},
        {"_id": "r", "_type": "request", "parentId": "g", "name": "R", "method": "GET"})");
    const auto& folder = state.collections[0]["item"][0];
    // The folder's auth keeps only the token, with Insomnia's "_." dropped from the variable. The
    // prefix "Token" does not appear in it.
    EXPECT_EQ(folder["auth"].dump(), R"({"type":"bearer","bearer":{"token":"{{t}}"}})");
    EXPECT_EQ(folder["_larkspire_import_source"].dump(), R"({"environment":{"a":1}})");
    // The request inherits the folder's header, and the unusual prefix is carried by an explicit
    // Authorization header. That is why the prefix note names R, the item whose headers changed,
    // and not the folder G.
    EXPECT_EQ(folder["item"][0]["request"]["header"].dump(),
        R"([{"key":"X-F","value":"f","disabled":false,"description":""},{"key":"Authorization","value":"Token {{t}}"}])");
    EXPECT_EQ(note_list(state), "TokenPrefix@R FolderVariables@G ");
    std::vector<std::string> members;
    // Collects the top-level keys to prove that nothing beyond these three members gets into the
    // collection document.
    for (const auto& [key, value] : state.collections[0].items())
        members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string> {"info", "item", "variable"}));
}

TEST(InsomniaV5Conversion, CollectionWithEnvironments)
{
    ConversionState state(ExportKind::InsomniaV5);
    insomnia::convert_insomnia_v5(state, parsed(R"({"type": "collection.insomnia.rest/5.0", "name": "API",
        "meta": {"id": "wrk_5", "description": "Docs"},
        "collection": [{"name": "F", "children": [{"name": "In", "method": "GET", "url": "/in"}]},
                       {"name": "Obj", "children": {}, "method": "GET"}],
        "environments": {"name": "Base", "data": {"a": "1"}, "subEnvironments": [{"name": "Dev", "meta": {"id": "env_d"}, "data": {"b": "2"}}]}})"));
    ASSERT_EQ(state.collections.size(), 1u);
    EXPECT_EQ(state.collections[0]["info"]["_postman_id"], "insomnia:wrk_5");
    EXPECT_EQ(state.collections[0]["info"]["description"], "Docs");
    // "Obj" has a "children" member, but it is an object and not an array, so the item comes out
    // as a request and prints without brackets.
    EXPECT_EQ(tree_of(state.collections[0]["item"]), "F(In) Obj");
    EXPECT_EQ(variables_of(state.collections[0]["variable"]), "a=1 ");
    ASSERT_EQ(state.environments.size(), 1u);
    // Sub-environments inherit in v5 as in v4: a=1 comes from Base and b=2 from Dev itself.
    EXPECT_EQ(variables_of(state.environments[0]["values"]), "a=1 b=2 ");
    EXPECT_EQ(state.environments[0]["id"], "insomnia-environment:env_d");
}

TEST(InsomniaV5Conversion, EnvironmentAndOtherExports)
{
    ConversionState environments(ExportKind::InsomniaV5);
    insomnia::convert_insomnia_v5(environments, parsed(R"({"type": "environment.insomnia.rest/5.0", "name": "Envs"})"));
    ASSERT_EQ(environments.environments.size(), 1u);
    // An environment export without any data still gives one empty environment. Its name falls
    // back to "Insomnia", and its id joins the export's name with that name, since there is no id
    // in "meta" to use.
    EXPECT_EQ(write_json(environments.environments[0]),
        R"({"name":"Insomnia","id":"insomnia-environment:name:Envs/Insomnia","values":[]})");
    // Export types that hold neither collections nor environments leave a single note with the
    // export's name and add nothing else.
    for (const char* type : {"mock.insomnia.rest/5.0", "mcpClient.insomnia/5.0"}) {
        ConversionState state(ExportKind::InsomniaV5);
        insomnia::convert_insomnia_v5(state, parsed(R"({"type": ")" + std::string(type) + R"(", "name": "M"})"));
        EXPECT_TRUE(state.collections.empty() && state.environments.empty());
        EXPECT_EQ(note_list(state), "UnsupportedItem@M ");
    }
}

TEST(HoppscotchConversion, CollectionOrderAndDepth)
{
    ConversionState state(ExportKind::HoppscotchCollection);
    hoppscotch::convert_hoppscotch_collection(state, parsed(R"({"v": 2, "name": "H", "id": "__internal",
        "folders": [{"name": "A", "folders": [{"name": "B", "folders": [], "requests": []}],
                     "requests": [{"name": "r1", "method": "GET", "endpoint": "/1"}]}],
        "requests": [{"name": "r0", "method": "GET", "endpoint": "/0"}],
        "variables": [{"key": "k", "value": "<<v>>"}]})"));
    ASSERT_EQ(state.collections.size(), 1u);
    // Folders come before requests at each level, although r0 and A's requests sit beside them in
    // separate arrays.
    EXPECT_EQ(tree_of(state.collections[0]["item"]), "A(B() r1) r0");
    // An id such as "__internal" is not carried over, so the collection gets no _postman_id.
    EXPECT_FALSE(state.collections[0]["info"].contains("_postman_id"));
    EXPECT_EQ(variables_of(state.collections[0]["variable"]), "k={{v}} ");

    std::string nested = R"({"name": "Bottom", "folders": [], "requests": [{"name": "lost", "method": "GET"}]})";
    // Wraps from the inside out, so L1 ends up outermost and "Bottom" sits at level 57, one past
    // the limit.
    for (int level = 56; level >= 1; --level)
        nested = R"({"name": "L)" + std::to_string(level) + R"(", "folders": [)" + nested + R"(], "requests": []})";
    ConversionState deep(ExportKind::HoppscotchCollection);
    hoppscotch::convert_hoppscotch_collection(
        deep, parsed(R"({"name": "D", "folders": [)" + nested + R"(], "requests": []})"));
    // Unlike Insomnia v4, a cut here gives one note, on the last folder kept, and not one for each
    // item lost below it.
    EXPECT_EQ(note_list(deep), "UnsupportedItem@L56 ");
}

TEST(HoppscotchConversion, EnvironmentIds)
{
    ConversionState state(ExportKind::HoppscotchEnvironment);
    hoppscotch::convert_hoppscotch_environment(
        state, parsed(R"({"id": "__x", "name": "Env", "variables": [{"key": "a", "value": "1"}]})"));
    // The second call adds to the same state, so environments pile up in call order. Both are
    // named "Env", and only their ids tell them apart: "__x" is passed over for an id built from
    // the name, while "e1" is used as it is.
    hoppscotch::convert_hoppscotch_environment(state, parsed(R"({"id": "e1", "name": "Env", "variables": []})"));
    EXPECT_EQ(write_json(state.environments[0]),
        R"({"name":"Env","id":"hoppscotch-environment:name:Env","values":[{"key":"a","value":"1","enabled":true,"type":"default"}]})");
    EXPECT_EQ(state.environments[1]["id"], "hoppscotch-environment:e1");
}

} // namespace
} // namespace lk::importers::client_exports
