/*
 * Runs read_v3_folder on in-memory maps of path to YAML text and checks the JSON document and the
 * notes that come back. Reads expected to succeed go through one helper that turns an error result
 * into a test failure, while the broken root definition calls the reader directly. Two more
 * helpers flatten items and notes into vectors, so a comparison covers their order as well as
 * their content. Documents are mostly compared as serialized text, which also pins key order and
 * spacing.
 */
#include <gtest/gtest.h>

#include "postman/v3_folder_reader.h"

namespace lk::postman {
namespace {

V3FolderRead read(std::map<std::string, std::string> files)
{
    // The folder name given here is what info.name falls back to when the root definition supplies
    // none.
    auto result = read_v3_folder(V3FolderFiles {.name = "Dir", .unreadable = {}, .files = std::move(files)});
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    // EXPECT_TRUE records a failure without leaving the helper, so an error still needs some value
    // to return. The caller then runs on with an empty read.
    return result.ok() ? result.release_value() : V3FolderRead {};
}

std::vector<std::string> names(const Json& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item["name"]);
    return out;
}

std::vector<V3NoteKind> kinds(const V3Notes& notes)
{
    std::vector<V3NoteKind> out;
    for (const auto& note : notes)
        out.push_back(note.kind);
    return out;
}

TEST(V3FolderReader, EmptyFolderAndBrokenDefinition)
{
    // The root carries _postman_v3 with the definition's path even though no such file was given.
    auto empty = read({});
    EXPECT_EQ(write_json(empty.document),
        R"({"info":{"name":"Dir","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},"item":[],)"
        R"("_postman_v3":{"file":".resources/definition.yaml","yaml":""}})");
    // The flow sequence is never closed, so the YAML does not load. At the root this fails the
    // whole read, while the same damage in a subfolder only leaves a note.
    auto broken = read_v3_folder(
        V3FolderFiles {.name = "Dir", .unreadable = {}, .files = {{".resources/definition.yaml", "a: ["}}});
    EXPECT_TRUE(broken.is_error());
}

TEST(V3FolderReader, OrdersDotFoldersAndRequestEndings)
{
    // The quoted '1' still counts as order 1, so a comes before b with 2. The order "word" is no
    // number, and .hidden lands behind the ordered requests. A leading dot hides the folder .git
    // but not a request file, and the upper-case ending of C.REQUEST.YAML is not recognised.
    // Folder holds no request and is still listed.
    auto read_back = read({
        {".resources/definition.yaml", "name: Coll\norder: 1\nuses: x\nextra: 1\n"},
        {"b.request.yaml", "$kind: http-request\norder: 2\nurl: /b\n"},
        {"a.request.yaml", "$kind: http-request\norder: '1'\nurl: /a\n"},
        {"Folder/notes.txt", "x"},
        {".git/HEAD.request.yaml", "$kind: http-request\n"},
        {"C.REQUEST.YAML", "$kind: http-request\n"},
        {".hidden.request.yaml", "$kind: http-request\norder: word\n"},
    });
    EXPECT_EQ(read_back.document["info"]["name"], "Coll");
    EXPECT_EQ(names(read_back.document["item"]), (std::vector<std::string> {"a", "b", ".hidden", "Folder"}));
    ASSERT_EQ(read_back.notes.size(), 1u);
    // The definition's order and uses keys draw no note, and neither do the skipped entries or the
    // unusable order.
    EXPECT_EQ(read_back.notes[0].keys, std::vector<std::string> {"extra"});
}

TEST(V3FolderReader, BrokenFolderDefinitionKeepsItsRequests)
{
    // F exercises a folder whose own definition cannot be loaded. The reader has to go on with the
    // folder's requests and name the folder after its directory.
    auto read_back = read({
        {"F/.resources/definition.yaml", "name: ["},
        {"F/r.request.yaml", "$kind: http-request\nname: '  '\n"},
        {"F/s.request.yaml", "$kind: grpc-request\n"},
        {"t.request.yaml", "$kind: other-request\n"},
        {"u.request.yaml", "name: u\n"},
    });
    const Json& folder = read_back.document["item"][0];
    EXPECT_EQ(folder["name"], "F");
    // A name made of spaces counts as missing, so the file stem r takes its place.
    EXPECT_EQ(names(folder["item"]), std::vector<std::string> {"r"});
    EXPECT_EQ(folder["_postman_v3"]["yaml"], "name: [");
    EXPECT_EQ(read_back.document["item"].size(), 1u);
    // Requests of unsupported kinds are kept at the document's root with their path from the root,
    // even when they lie in a subfolder. u.request.yaml has no $kind, so it gets a note but is not
    // kept.
    const Json& kept = read_back.document["_postman_v3"]["requests"];
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["file"], "F/s.request.yaml");
    EXPECT_EQ(kept[1]["file"], "t.request.yaml");
    EXPECT_EQ(kinds(read_back.notes),
        (std::vector<V3NoteKind> {V3NoteKind::BrokenFile, V3NoteKind::UnsupportedRequestKind,
            V3NoteKind::UnsupportedRequestKind, V3NoteKind::NotARequest}));
}

TEST(V3FolderReader, VariablesAsMapping)
{
    auto read_back = read({{".resources/definition.yaml", "variables:\n  a: 1\n  b: [1, 2]\n"}});
    // Each pair of the mapping becomes one variable, and values turn into text: the number 1 gives
    // "1" and the list gives the compact JSON "[1,2]". The single note covers the field, not each
    // pair.
    EXPECT_EQ(write_json(read_back.document["variable"]), R"([{"key":"a","value":"1"},{"key":"b","value":"[1,2]"}])");
    ASSERT_EQ(read_back.notes.size(), 1u);
    EXPECT_EQ(read_back.notes[0].field, "variables");
}

TEST(V3FolderReader, HttpRequestFile)
{
    auto read_back = read({
        {"r.request.yaml",
            "$kind: http-request\nid: r1\nmethod: ' get '\nurl: '{{base}}/p?a=1#top'\n"
            "queryParams: [{key: a, value: 2}, {key: b}]\nheaders: {Accept: json, X-N: 5}\n"
            "body: {type: json, content: {a: 1}}\n"
            "settings: {disableBodyPruning: false, followRedirects: 'yes', timeout: 500, strictSSL: TRUE}\n"
            "auth: {type: bearer, credentials: [{key: token, value: 12}]}\n"
            "scripts: [{type: afterResponse, code: \"a\\nb\\n\"}, {type: grpc:beforeRequest, code: x}]\n"},
        {".resources/r.resources/examples/ok.example.yaml",
            "name: OK\nresponse: {statusCode: 201.9, body: {type: json, content: '{}'}}\n"},
        {".resources/r.resources/examples/bad.example.yaml", "a: ["},
    });
    const Json& item = read_back.document["item"][0];
    EXPECT_EQ(item["id"], "r1");
    // The method is trimmed and upper-cased. The queryParams list wins over the query in the URL,
    // so a=1 becomes a=2 and b is added without an equals sign, while {{base}} and #top stay in
    // place; the disagreement gives UrlQueryMismatch. The mapping given as JSON content is printed
    // with an indent of two, and the numeric token becomes a string.
    EXPECT_EQ(write_json(item["request"]),
        R"({"method":"GET","header":[{"key":"Accept","value":"json"},{"key":"X-N","value":"5"}],)"
        R"("body":{"mode":"raw","raw":"{\n  \"a\": 1\n}","options":{"raw":{"language":"json"}}},)"
        R"("url":{"raw":"{{base}}/p?a=2&b#top","query":[{"key":"a","value":"2"},{"key":"b","value":""}]},)"
        R"("auth":{"type":"bearer","bearer":[{"key":"token","value":"12","type":"string"}]}})");
    // The code is split at line breaks, so the final one in "a\nb\n" leaves an empty last entry
    // and joining the lines restores the text. The gRPC script has no place in an HTTP request's
    // events and is left out.
    EXPECT_EQ(
        write_json(item["event"]), R"([{"listen":"test","script":{"type":"text/javascript","exec":["a","b",""]}}])");
    // disableBodyPruning is false in the file and true here, whereas the other settings pass
    // through with their type, even the string 'yes'. TRUE is read as a YAML boolean.
    EXPECT_EQ(write_json(item["protocolProfileBehavior"]),
        R"({"disableBodyPruning":true,"followRedirects":"yes","timeout":500,"strictSSL":true})");
    // The fraction of 201.9 is cut off, not rounded. The broken example yields no response.
    EXPECT_EQ(write_json(item["response"]),
        R"([{"name":"OK","status":"","code":201,"header":[],"body":"{}","_postman_previewlanguage":"json"}])");
    // Both example files are kept, including the one that could not be loaded.
    EXPECT_EQ(item["_postman_v3"]["examples"].size(), 2u);
    EXPECT_EQ(kinds(read_back.notes),
        (std::vector<V3NoteKind> {
            V3NoteKind::MapForList, V3NoteKind::MapForList, V3NoteKind::UrlQueryMismatch, V3NoteKind::BrokenFile}));
}

TEST(V3FolderReader, WebsocketMessagesInOrder)
{
    auto read_back = read({
        {"w.request.yaml", "$kind: websocket-request\nurl: ws://x\n"},
        {".resources/w.resources/messages/b.message.yaml", "order: 2\ncontent: b\n"},
        {".resources/w.resources/messages/a.message.yaml", "content: {a: 1}\ncontentType: JSON\n"},
        {".resources/w.resources/messages/c.message.yaml", "order: 1\ncontentType: hex\n"},
        {".resources/w.resources/messages/d.message.yaml", "order: 1\nname: A\n"},
        {".resources/w.resources/messages/e.message.yaml.message.yaml", "order: 9\n"},
        {".resources/w.resources/messages/f.message.yaml", "["},
        {".resources/w.resources/examples/x.example.yaml", "name: x\n"},
    });
    const Json& item = read_back.document["item"][0];
    // Messages sort by order, then by name: A and c share order 1, b has 2, e has 9, and a without
    // an order comes last. A body given as a mapping is not taken over, and contentType JSON ends
    // as text. The doubled ending of the e file is stripped completely, leaving the name e.
    EXPECT_EQ(write_json(item["_larkspire"]),
        R"({"protocol":"websocket","messages":[{"name":"A","body":"","format":"text"},{"name":"c","body":"","format":"hex"},)"
        R"({"name":"b","body":"b","format":"text"},{"name":"e","body":"","format":"text"},{"name":"a","body":"","format":"text"}]})");
    EXPECT_EQ(item["_postman_v3"]["messages"].size(), 5u);
    // The example is kept although a WebSocket item gets no response from it.
    EXPECT_EQ(item["_postman_v3"]["examples"].size(), 1u);
}

TEST(V3FolderReader, HostileEntryNamesEndWithNotes)
{
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "d/";
    // The explicit length is needed because a string built from the bare literal would end at the
    // NUL after n. The first four entries are an absolute path, a climb out of the folder, an
    // empty segment and an embedded NUL.
    auto read_back = read({
        {"/abs/x.request.yaml", "$kind: http-request\n"},
        {"a/../../x.request.yaml", "$kind: http-request\n"},
        {"a//y.request.yaml", "$kind: http-request\n"},
        {std::string("n\0ul/z.request.yaml", 19), "$kind: http-request\n"},
        {deep + "r.request.yaml", "$kind: http-request\n"},
        {"Same.request.yaml", "$kind: http-request\n"},
        {"same.request.yaml", "$kind: http-request\n"},
    });
    // Names sort by byte value, so the capital S comes before d and s, and names that differ only
    // in case remain separate items. The folder d survives although its nesting is cut off further
    // down.
    EXPECT_EQ(names(read_back.document["item"]), (std::vector<std::string> {"Same", "d", "same"}));
    std::size_t outside = 0;
    std::size_t too_deep = 0;
    for (const auto& note : read_back.notes) {
        // The comparison yields 0 or 1, so adding it counts the matching notes.
        outside += note.detail == "the path leads outside the folder";
        too_deep += note.detail.starts_with("folders are nested deeper");
    }
    EXPECT_EQ(outside, 4u);
    EXPECT_EQ(too_deep, 1u);
}

} // namespace
} // namespace lk::postman
