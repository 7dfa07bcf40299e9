// Collections written as folders and read back: the same documents, and the
// same files when written again.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "db/examples_store.h"
#include "db/item_store.h"
#include "db/postman_raw_store.h"
#include "db/store_fixture.h"
#include "postman/auth_scripts.h"
#include "postman/item_conversion.h"
#include "postman/json_texts.h"
#include "postman/v3_folder_reader.h"
#include "postman/v3_folder_writer.h"
#include "recorded_notes.h"
#include "testing/command_output.h"
#include "yaml/yaml_loader.h"

namespace lk::postman {
namespace {

using documents::Auth;
using documents::KeyValue;
using documents::RequestData;

// Derives the params from the URL so that the two agree, as they do after a conversion. A test
// that later changes one of them must change the other as well.
RequestData http(std::string method, std::string url)
{
    RequestData data = documents::default_request_data();
    data.method = std::move(method);
    data.url = std::move(url);
    data.params = query_params_from_url(data.url);
    return data;
}

// Puts folders and requests of one collection, "c", into the fixture's database and moves rendered
// files between writer and reader in memory. The collection row must exist before items are added.
class RoundTrip : public testing::StoreFixture {
protected:
    // Returns the id of the new row, which serves as the parent of later items. No parent means
    // the top level of the collection.
    std::string folder(
        const std::optional<std::string>& parent, const std::string& name, const documents::FolderData& data)
    {
        return db::insert_item(connection(),
            db::NewItem {.collection_id = "c",
                .parent_id = parent,
                .kind = "folder",
                .name = name,
                .data = documents::write_folder_data(data)})
            .release_value();
    }

    // Method and URL go both into their own columns and into the written data, so they are taken
    // from the same object here.
    std::string request(const std::optional<std::string>& parent, const std::string& name, const RequestData& data)
    {
        return db::insert_item(connection(),
            db::NewItem {.collection_id = "c",
                .parent_id = parent,
                .kind = "request",
                .name = name,
                .method = data.method,
                .url = data.url,
                .data = documents::write_request_data(data)})
            .release_value();
    }

    // Hands the written files to the reader without touching the disk. An empty "unreadable" tells
    // it that no file failed to load.
    V3FolderFiles as_folder(const V3Files& files)
    {
        V3FolderFiles folder {.name = "c", .unreadable = {}, .files = {}};
        for (const auto& file : files.entries)
            folder.files.emplace(file.path, file.text);
        return folder;
    }

    // Stores what the read gave, as an import of the folder would keep it.
    void keep_read(const Json& document, const std::optional<std::string>& parent)
    {
        // For a folder the list comes from the map, where the level above must have put it; at()
        // throws if it did not. The reference stays good while deeper levels add entries, because
        // inserting into a std::map does not move the elements it already has.
        const Json& items = parent ? m_items_by_id.at(*parent) : document["item"];
        auto children = db::child_items(connection(), "c", parent).release_value();
        // Rows and read items are paired by position, so both sides must have the same order and
        // length.
        ASSERT_EQ(children.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // A copy, because the children are cut out of it below while the list being walked
            // must stay whole.
            Json raw = items[i];
            if (raw.contains("item")) {
                // Must come before the erase, which would lose the children, and before the
                // recursive call, which looks them up by this id. Each child is then stored on its
                // own row and not again inside its folder's JSON.
                m_items_by_id[children[i].first] = raw["item"];
                raw.erase("item");
                keep_read(document, children[i].first);
            }
            ASSERT_TRUE(
                db::set_postman_raw(connection(), db::RawTable::Items, children[i].first, write_json(raw)).ok());
        }
    }

    // The children read for each folder, by the id of the folder's row; filled while keep_read
    // goes down the tree.
    std::map<std::string, Json> m_items_by_id;
};

// One filled sample for each kind, with text that is awkward in YAML, such as the colon and space
// in "p: w". Kinds without a branch, like "none" and "inherit", stay as new_auth makes them.
Auth auth_of(std::string type)
{
    Auth auth = documents::new_auth(type);
    if (type == "basic") {
        auth.basic_username = "ü";
        auth.basic_password = "p: w";
    } else if (type == "bearer") {
        auth.bearer_token = "{{token}}";
    } else if (type == "apikey") {
        auth.apikey_key = "X-Key";
        auth.apikey_value = "v";
        auth.apikey_in = "query";
    } else if (type == "unsupported") {
        // A kind that is not modelled is kept whole as Postman JSON beside its type name. Its
        // credentials hold a list, a number and a string, so a write that turned values into text
        // would show up.
        auth.postman_type = "oauth2";
        auth.postman_raw = parse_json(
            R"({"type":"oauth2","oauth2":[{"key":"scope","value":["a","b"]},{"key":"expires","value":3600},{"key":"grant","value":"code"}]})")
                               .value();
    }
    return auth;
}

// What a read adds on purpose, taken off again before comparing:
// - credentials of auth kinds kept whole come back with Postman's value "type";
// - a GET or HEAD with a body comes back with body pruning off, so its body is sent.
void as_stored_before_the_read(RequestData& converted, const RequestData& stored)
{
    // Both must be set, since the type name is the key under which the raw JSON holds its list of
    // credentials.
    if (converted.auth.postman_raw && converted.auth.postman_type) {
        for (auto& credential : (*converted.auth.postman_raw)[*converted.auth.postman_type])
            credential.erase("type");
    }
    bool gets_body = (stored.method == "GET" || stored.method == "HEAD") && stored.body.mode != "none";
    // Undone only where the read itself must have set it: the stored request leaves the setting
    // open and the converted one has it true. If the stored request sets pruning off itself, the
    // value stays and is compared.
    if (gets_body && !stored.settings.disable_body_pruning && converted.settings.disable_body_pruning == true)
        converted.settings.disable_body_pruning.reset();
}

// Goes in four stages that build on each other: store a collection with awkward content, write it
// and read it back, write it again from the JSON that the read gave, and let a second YAML parser
// read the first set of files. The expected data is what was stored, so a new field is covered
// once a request below sets it.
TEST_F(RoundTrip, WrittenFoldersReadBackTheSameAndWriteTheSameFiles)
{
    documents::CollectionData collection;
    collection.description = "Многострочное\nописание";
    collection.auth = auth_of("basic");
    collection.scripts = {"pm.environment.set('a', 1)", ""};
    // The names and values "off" and "yes" are words that YAML 1.1 takes for booleans, so they
    // must come back as text. The other entries cover a secret, a disabled variable with a
    // description, and an empty value.
    collection.variables = {{"base", "https://x.test", true, false, ""}, {"secret", "s3cr3t", true, true, ""},
        {"off", "yes", false, false, "a description"}, {"empty", "", true, false, ""}};
    add_collection("c", documents::write_collection_data(collection));

    documents::FolderData folder_data;
    folder_data.description = "folder: text";
    folder_data.auth = auth_of("bearer");
    folder_data.scripts = {"", "pm.test('x', () => {})\n"};
    // The slash in the name cannot stand in a file name, so the read must get the real name from
    // somewhere other than the path.
    std::string outer = folder(std::nullopt, "Ünïcödé / Folder", folder_data);
    std::string inner = folder(outer, "Inner", documents::FolderData {});
    // A folder with nothing in it has no request file to show that it exists, yet it must come
    // back.
    folder(inner, "Empty", documents::FolderData {});

    std::vector<std::pair<std::string, RequestData>> expected;
    // Stores the request and remembers its id with the data, so that the check below knows how
    // many requests to expect and which rows to load.
    auto add = [&](const std::optional<std::string>& parent, std::string name, RequestData data) {
        std::string id = request(parent, name, data);
        expected.emplace_back(id, data);
        return id;
    };

    RequestData raw_json = http("POST", "{{base}}/users/:id?a=1&b");
    raw_json.path_variables = {{.key = "id", .value = "7", .description = "the user"}};
    raw_json.headers = {
        {.key = "Content-Type", .value = "application/json"}, {.key = "X-Off", .value = "1", .enabled = false}};
    // The URL was first parsed with "b" to get its row. Once the row is off, "b" must leave the
    // URL too, because a disabled parameter is kept in params but not written in the URL.
    raw_json.params[1].enabled = false;
    raw_json.url = "{{base}}/users/:id?a=1";
    raw_json.body.mode = "raw";
    raw_json.body.language = "json";
    // Ends with a line break and holds a colon followed by a space; both are easily changed by a
    // YAML writer. The script below adds a CRLF, which must also survive.
    raw_json.body.raw = "{\n  \"a\": \"b: c\"\n}\n";
    raw_json.auth = auth_of("apikey");
    raw_json.scripts = {"const t = 1;\r\nconsole.log(t)", "pm.test('ok')"};
    raw_json.settings.follow_redirects = false;
    raw_json.settings.strict_ssl = true;
    raw_json.description = "# Title\n\n- item\n";
    add(outer, "Create user", raw_json);

    RequestData form = http("PUT", "https://x.test/upload");
    form.body.mode = "formdata";
    // A file field with one path, a disabled one with two, and a text field whose value "yes" must
    // not turn into a boolean.
    form.body.formdata = {{.key = "f", .kind = "file", .files = {"/tmp/a.txt"}},
        {.key = "g", .kind = "file", .files = {"/a", "/b"}, .enabled = false},
        {.key = "t", .value = "yes", .content_type = "text/plain", .description = "d"}};
    form.auth = auth_of("none");
    // This folder gets "Login", "login" and "LOGIN", whose files would fall together on a file
    // system that ignores case. Their contents differ, so a mix-up shows.
    add(inner, "Login", form);

    RequestData encoded = http("POST", "https://x.test/form");
    encoded.body.mode = "urlencoded";
    // A bare "~" is null in YAML, so this value has to be written in a way that keeps it a string.
    encoded.body.urlencoded = {{.key = "a", .value = "1"}, {.key = "b", .value = "~", .enabled = false}};
    encoded.auth = auth_of("unsupported");
    add(inner, "login", encoded);

    RequestData file = http("POST", "https://x.test/file");
    file.body.mode = "file";
    file.body.file = "/data/ü.bin";
    add(inner, "LOGIN", file);

    RequestData graphql = http("POST", "https://x.test/graphql");
    graphql.body.mode = "graphql";
    graphql.body.graphql_query = "query { a }";
    graphql.body.graphql_variables = "{\"x\": 1}";
    add(std::nullopt, "GraphQL", graphql);

    RequestData plain = http("GET", "https://x.test/?q=' quoted '");
    // A GET with a body: the read turns body pruning off for it, which as_stored_before_the_read
    // takes back.
    plain.body.mode = "raw";
    plain.body.language = "xml";
    plain.body.raw = "<a/>";
    plain.body.urlencoded = {};
    plain.settings.disable_cookies = true;
    // The request is named "null", another word that YAML reads as something other than text.
    std::string with_examples = add(std::nullopt, "null", plain);
    // Two examples with the same name on one request, the first with its own original request and
    // the second almost bare.
    db::insert_example(connection(), with_examples,
        parse_json(R"({"name":"OK","code":200,"status":"OK",
        "header":[{"key":"Content-Type","value":"application/json"}],"body":"{\"ok\":true}","_postman_previewlanguage":"json",
        "originalRequest":{"method":"GET","url":{"raw":"https://x.test/?q=1"},"header":[],"body":{"mode":"raw","raw":"x","options":{"raw":{"language":"text"}}}}})")
            .value())
        .release_value();
    db::insert_example(connection(), with_examples, parse_json(R"({"name":"OK","code":404,"body":""})").value())
        .release_value();

    // Starts from the defaults and not from http(), since this request has its own method and
    // protocol. The messages "hello" and "Hello" differ only in case.
    RequestData socket = documents::default_request_data();
    socket.protocol = documents::RequestProtocol::Websocket;
    socket.method = "WS";
    socket.url = "wss://x.test/socket";
    socket.headers = {{.key = "Sec-Protocol", .value = "chat"}};
    socket.messages = {{"hello", "{\"hi\": 1}", "json"}, {"bytes", "00ff", "hex"}, {"Hello", "x", "text"}};
    add(std::nullopt, "Socket", socket);

    RequestData none = http("DELETE", "");
    none.auth = auth_of("inherit");
    add(std::nullopt, "a/b: c?", none);

    auto first = render_collection_files(connection(), "c");
    ASSERT_TRUE(first.ok()) << first.error().display();
    auto read_back = read_v3_folder(as_folder(first.value()));
    ASSERT_TRUE(read_back.ok()) << read_back.error().message;
    const Json& document = read_back.value().document;
    // The reader must understand everything the writer produces, so a single note here is a
    // failure.
    EXPECT_TRUE(read_back.value().notes.empty()) << read_back.value().notes.size();

    // The same documents: every request converts back to what was stored.
    std::map<std::string, Json> items;
    // Flattens the tree into a map by name, which works because the request names differ within
    // the whole collection. Two equal names would overwrite each other, and the size check below
    // would catch it.
    std::function<void(const Json&)> collect = [&](const Json& list) {
        for (const auto& item : list) {
            if (item.contains("item"))
                collect(item["item"]);
            else
                items[item["name"]] = item;
        }
    };
    collect(document["item"]);
    ASSERT_EQ(items.size(), expected.size());
    for (const auto& [id, data] : expected) {
        // The comparison uses the row as loaded from the database, which also gives the name that
        // finds the item in the map.
        db::RequestRow row = db::load_request_row(connection(), id).release_value();
        ASSERT_TRUE(items.contains(row.name)) << row.name;
        RecordedNotes notes;
        std::uint64_t files = 0;
        RequestData converted = postman_item_to_request(notes, items[row.name], {}, files);
        as_stored_before_the_read(converted, row.data);
        EXPECT_EQ(converted, row.data) << row.name << "\n"
                                       << write_json(items[row.name]) << "\n"
                                       << documents::write_request_data(row.data) << "\n"
                                       << documents::write_request_data(converted);
    }
    RecordedNotes notes;
    EXPECT_EQ(auth_from_postman(notes, &document["auth"], AuthOwner::Collection, {}), collection.auth);
    EXPECT_EQ(scripts_from_postman_events(notes, &document["event"], {}), collection.scripts);
    // The positions follow the order of insertion: this folder was the first item at the top
    // level, Inner the first in it, and Empty the first in Inner.
    const Json& outer_item = document["item"][0];
    EXPECT_EQ(outer_item["name"], "Ünïcödé / Folder");
    EXPECT_EQ(outer_item["description"], folder_data.description);
    EXPECT_EQ(auth_from_postman(notes, &outer_item["auth"], AuthOwner::FolderOrRequest, {}), folder_data.auth);
    EXPECT_EQ(scripts_from_postman_events(notes, &outer_item["event"], {}), folder_data.scripts);
    EXPECT_EQ(outer_item["item"][0]["item"][0]["name"], "Empty");
    EXPECT_EQ(document["info"]["name"], "c");
    EXPECT_EQ(document["info"]["description"], collection.description);
    // The secret comes back with its key and type but an empty value, so "s3cr3t" did not travel
    // through the files. "disabled" and "description" appear only where they were set.
    EXPECT_EQ(write_json(document["variable"]),
        R"([{"key":"base","value":"https://x.test"},{"key":"secret","value":"","type":"secret"},)"
        R"({"key":"off","value":"yes","description":"a description","disabled":true},{"key":"empty","value":""}])");

    // Writing again from what the read kept gives the same files.
    ASSERT_TRUE(db::set_postman_raw(connection(), db::RawTable::Collections, "c", write_json(document)).ok());
    keep_read(document, std::nullopt);
    // With these rows gone, the second writing can take the examples only from the JSON kept on
    // their request.
    exec("DELETE FROM examples");
    auto second = render_collection_files(connection(), "c");
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(second.value().entries.size(), first.value().entries.size());
    // Compared by position, so the order of the files must be stable as well as their texts.
    for (std::size_t i = 0; i < first.value().entries.size(); ++i) {
        EXPECT_EQ(second.value().entries[i].path, first.value().entries[i].path);
        EXPECT_EQ(second.value().entries[i].text, first.value().entries[i].text) << first.value().entries[i].path;
    }

    // Another parser reads the same texts in the same key order.
    for (const auto& file : first.value().entries) {
        auto path = m_dir / "files" / file.path;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the line ends as written. The temporary stream is closed at the end of
        // the statement, so the files are complete before the peer is started.
        std::ofstream(path, std::ios::binary) << file.text;
    }
    auto peer = testing::command_output("node tests/yaml/peers/reread.mjs '" + (m_dir / "files").string() + "'");
    ASSERT_TRUE(peer.has_value()) << "the peer is missing: npm ci in tests/";
    Json peer_files = parse_json(*peer).value();
    // Turns our YAML tree into the form the peer prints. A std::function, because the lambda calls
    // itself and needs a name to do so.
    std::function<Json(const yaml::YamlNode&)> shape = [&](const yaml::YamlNode& node) -> Json {
        if (node.is_sequence()) {
            Json list = Json::array();
            for (const auto& item : node.items)
                list.push_back(shape(item));
            return list;
        }
        if (node.is_mapping()) {
            // A mapping becomes a list of key and value pairs under "map": the list keeps the
            // order of the keys, which a JSON object need not, and the wrapper tells a mapping
            // from a sequence. {b: 1, a: 2} gives {"map":[["b","1"],["a","2"]]}.
            Json pairs = Json::array();
            for (const auto& entry : node.entries)
                pairs.push_back(Json::array({entry.key, shape(entry.value)}));
            return {{"map", pairs}};
        }
        // Scalars are compared as text, so the two parsers need not agree on types such as numbers
        // or booleans.
        return node.text;
    };
    // Equal counts make sure the peer saw each written file; the loop then looks each one up by
    // its path.
    ASSERT_EQ(peer_files.size(), first.value().entries.size());
    for (const auto& file : first.value().entries) {
        auto loaded = yaml::load_yaml(file.text);
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(write_json(peer_files[file.path]), write_json(shape(loaded.value()))) << file.path;
    }
}

} // namespace
} // namespace lk::postman
