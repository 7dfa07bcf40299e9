// Insomnia and Hoppscotch exports through the whole import road into a real database.
#include <fstream>

#include <gmock/gmock.h>

#include "importers/client_export_import.h"
#include "importers/environment_import.h"
#include "importers/pipeline_fixture.h"

namespace lk::testing {
namespace {

using ::testing::ElementsAre;

// Runs exports through the importer into the fixture's database, then checks both sides of the
// result: the report the user would see and the rows that were stored. Most checks on stored data
// pull values out of JSON columns with SQLite's JSON functions.
class ClientExportPipeline : public PipelineFixture {
protected:
    // Reads a sample export byte for byte; binary mode keeps line endings as they are.
    // LARKSPIRE_SOURCE_DIR has to name the source root. A file that cannot be opened gives an
    // empty string, so a mistyped name shows up as a failed import and not as a file error.
    static std::string fixture(const std::string& name)
    {
        std::ifstream in(
            std::string(std::getenv("LARKSPIRE_SOURCE_DIR")) + "/tests/importers/client_exports/fixtures/" + name,
            std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string stored_text(const std::string& sql)
    {
        auto guard = db->lock();
        auto statement = db::Statement::prepare(guard.value().connection(), sql);
        EXPECT_TRUE(statement.ok()) << sql;
        auto row = statement.value().step();
        return row.ok() && row.value() ? statement.value().text(0) : "<none>";
    }
};

const std::string unsupported = "This source item is outside the supported HTTP collections and environments.";
const std::string scripts_kept =
    "The source scripts are in this item's Scripts tab, commented out: review and adapt them before use.";
// Response-tag warnings are put together from parts: the item, the request whose response is used,
// this text, the place where the tag stands, and chained_end. The tests below supply only the
// parts that change.
const std::string chained_advice = " through Insomnia's {% response %} tag, in ";
const std::string chained_end = ". The tag is kept as written and would be sent as text: set a variable from that "
                                "response with a test script (pm.environment.set()) and use it here.";

TEST_F(ClientExportPipeline, InsomniaV4ExportWithItsReport)
{
    auto report = import_one("shop.json", fixture("shop.insomnia.json"));
    ASSERT_EQ(report.collections.size(), 1u);
    const auto& collection = report.collections[0];
    EXPECT_EQ(collection.name, "Shop API");
    EXPECT_EQ(collection.schema, "Insomnia v4");
    EXPECT_EQ(collection.folders, 2u);
    EXPECT_EQ(collection.requests, 6u);
    EXPECT_EQ(collection.variables, 5u);
    ASSERT_EQ(report.environments.size(), 2u);
    EXPECT_EQ(report.environments[0].name, "Dev");
    EXPECT_EQ(report.environments[1].name, "Prod");
    // The item warnings come first and name just the item. The last two concern the local file and
    // differ in form: one gives the full path through the collection, the other counts the files
    // for the collection as a whole.
    EXPECT_THAT(warning_texts(report),
        ElementsAre("Default Jar: " + unsupported,
            "Create order: The original token prefix is carried in the Authorization header.",
            "Create order: " + scripts_kept, "Upload receipt: A file attachment needs to be selected again.",
            "Orders: Folder variables are kept with the import and must be moved to a collection or environment to use "
            "them.",
            "Stamp: Some template expressions require manual conversion.", "Stock stream: " + unsupported,
            "Live prices: " + unsupported,
            "Shop API › Orders › Upload receipt: Refers to a local file, kept as a path: /home/ann/receipt.pdf",
            "Shop API: 1 file reference(s) in request bodies. The paths are kept as is: make sure the files exist on "
            "this "
            "computer."));
    EXPECT_EQ(stored_text("SELECT name FROM collections"), "Shop API");
    EXPECT_EQ(
        stored_text("SELECT json_extract(postman_raw, '$.info._postman_id') FROM collections"), "insomnia:wrk_shop");
    // json_each yields one row for each variable, and group_concat joins them as key:secret. Of
    // the five, only user.password is stored as secret; the plain "token" is not.
    EXPECT_EQ(
        stored_text("SELECT group_concat(json_extract(value, '$.key') || ':' || json_extract(value, '$.secret'), ' ') "
                    "FROM collections, json_each(collections.data, '$.variables')"),
        "base_url:0 token:0 user:0 user.name:0 user.password:1");
}

// Each case holds the smallest export that raises one kind of note, so the expected text is the
// first warning. The texts are written out in full, which means a change of wording in either
// language has to be made here as well.
TEST_F(ClientExportPipeline, EveryNoteHasItsWarningInBothLanguages)
{
    struct Case {
        std::string file;
        std::string export_text;
        std::string english;
        std::string russian;
    };
    // The start that all cases share: a workspace "w" and an array left open after a comma. Each
    // case adds one resource under "w" and must close the text itself with "]}".
    const std::string v4 =
        R"({"_type": "export", "__export_format": 4, "resources": [{"_id": "w", "_type": "workspace", "name": "W"},)";
    const Case cases[] = {
        {"a.json",
            v4 +
                R"({"_id": "r", "_type": "request", "parentId": "w", "name": "R", "method": "GET", "testScript": "t();"}]})",
            "R: " + scripts_kept,
            "R: Исходные скрипты — на вкладке «Скрипты» этого элемента, закомментированы: проверьте и адаптируйте их "
            "перед запуском."},
        {"b.json",
            v4 +
                R"({"_id": "r", "_type": "request", "parentId": "w", "name": "R", "method": "GET", "url": "/{% uuid %}"}]})",
            "R: Some template expressions require manual conversion.",
            "R: Некоторые шаблонные выражения нужно перенести вручную."},
        {"c.json",
            v4 + R"({"_id": "g", "_type": "request_group", "parentId": "w", "name": "G", "environment": {"a": 1}}]})",
            "G: Folder variables are kept with the import and must be moved to a collection or environment to use "
            "them.",
            "G: Переменные папки сохранены вместе с импортом. Для использования перенесите их в коллекцию или "
            "окружение."},
        {"d.json",
            v4 +
                R"({"_id": "r", "_type": "request", "parentId": "w", "name": "R", "method": "POST", "body": {"mimeType": "binary"}}]})",
            "R: A file attachment needs to be selected again.", "R: Файл вложения нужно выбрать заново."},
        {"e.json", v4 + R"({"_id": "r", "_type": "unit_test_suite", "parentId": "w", "name": "Suite"}]})",
            "Suite: " + unsupported,
            "Suite: Этот элемент исходника выходит за пределы поддерживаемых HTTP-коллекций и окружений."},
        {"f.json", v4 + R"({"_id": "r", "_type": "request", "parentId": "w", "name": "R", "method": "GET",
            "authentication": {"type": "bearer", "prefix": "JWT", "token": "t"}}]})",
            "R: The original token prefix is carried in the Authorization header.",
            "R: Исходный префикс токена перенесён в заголовок Authorization."},
    };
    for (const auto& c : cases) {
        // Each export is imported twice, once for each language. By default run() answers a
        // repeated import with merge plans, as a later test shows, so DirectMode is asked for here
        // to get a plain report both times.
        auto english = report_of(
            importers::read_import_texts({{c.file, c.export_text}}), importers::DirectMode {}, Lang::En);
        // Stops the test before the [0] below would read from an empty list.
        ASSERT_FALSE(english.warnings.empty()) << c.file;
        EXPECT_EQ(warning_texts(english)[0], c.english) << c.file;
        auto russian = report_of(
            importers::read_import_texts({{c.file, c.export_text}}), importers::DirectMode {}, Lang::Ru);
        ASSERT_FALSE(russian.warnings.empty()) << c.file;
        EXPECT_EQ(warning_texts(russian)[0], c.russian) << c.file;
        // The note does not stop the import. Even the case with nothing but an unsupported test
        // suite still gives a collection for its workspace.
        EXPECT_EQ(russian.collections.size(), 1u);
    }
}

// An export that yields nothing is listed as skipped with a reason, and does not count as a
// failure. Notes about its content are still reported, so the mock and MCP exports have a warning
// besides the skip, while the export with no resources has the skip alone.
TEST_F(ClientExportPipeline, ExportsWithNothingToImportAreSkipped)
{
    struct Case {
        std::string file;
        std::string text;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"mock.yaml", "type: mock.insomnia.rest/5.0\nname: Mocks\n", {"Mocks: " + unsupported}},
        {"mcp.yaml", "type: mcpClient.insomnia/5.0\nname: Agent\n", {"Agent: " + unsupported}},
        {"empty.json", R"({"_type": "export", "__export_format": 4, "resources": []})", {}},
    };
    for (const auto& c : cases) {
        auto report = import_one(c.file, c.text);
        EXPECT_EQ(warning_texts(report), c.warnings) << c.file;
        ASSERT_EQ(report.skipped.size(), 1u) << c.file;
        EXPECT_EQ(report.skipped[0].source, c.file);
        EXPECT_EQ(report.skipped[0].reason, "No supported collections or environments in this export");
    }
    // The skip reason follows the import language too. Nothing was stored for this file the first
    // time, so importing it again gives the same kind of result.
    auto russian = import_one("mock.yaml", cases[0].text, Lang::Ru);
    ASSERT_EQ(russian.skipped.size(), 1u);
    EXPECT_EQ(russian.skipped[0].reason, "В выгрузке нет поддерживаемых коллекций или окружений");
}

TEST_F(ClientExportPipeline, InsomniaV5YamlAndHoppscotchExports)
{
    // Three files in one run. The report keeps the order of the files: the YAML collection comes
    // before the Hoppscotch one, and its environment "Staging" before "Local shelter".
    auto report = report_of(importers::read_import_texts({{"pets.yaml", fixture("pets.insomnia.yaml")},
        {"pets.json", fixture("pets.hoppscotch.json")}, {"shelter.json", fixture("shelter.hoppscotch-env.json")}}));
    ASSERT_EQ(report.collections.size(), 2u);
    EXPECT_EQ(report.collections[0].name, "Pets");
    EXPECT_EQ(report.collections[0].schema, "Insomnia v5");
    EXPECT_EQ(report.collections[0].requests, 2u);
    EXPECT_EQ(report.collections[1].name, "Pet shelter");
    EXPECT_EQ(report.collections[1].schema, "Hoppscotch");
    EXPECT_EQ(report.collections[1].requests, 4u);
    ASSERT_EQ(report.environments.size(), 2u);
    EXPECT_EQ(report.environments[0].name, "Staging");
    EXPECT_EQ(report.environments[1].name, "Local shelter");
    // Each variable is printed as key=value:secret, so the one string checks order, values and
    // flags. Only "token" is marked secret, and the {port} in single braces stays as it was.
    EXPECT_EQ(
        stored_text("SELECT group_concat(json_extract(value, '$.key') || '=' || json_extract(value, '$.value') || "
                    "':' || json_extract(value, '$.secret'), ' ') FROM environments, json_each(environments.variables) "
                    "WHERE name = 'Local shelter'"),
        "base=http://127.0.0.1:{port}:0 user=ann:0 token=hs-token:1 owner=bob:0");
    // count() takes what follows FROM, so a table name with its WHERE goes in as one piece. The
    // saved response with its 201 is looked up in postman_raw, not in the converted data.
    EXPECT_EQ(count("items WHERE kind = 'request' AND name = 'Add owner' AND json_extract(postman_raw, "
                    "'$.response[0].code') = 201"),
        1);
    // "List pets" appears twice because both files hold a request of that name with scripts, and
    // these warnings do not name the collection. The first belongs to the Insomnia file, the
    // second to the Hoppscotch one.
    EXPECT_THAT(warning_texts(report),
        ElementsAre("List pets: " + scripts_kept, "Add owner: " + scripts_kept, "List pets: " + scripts_kept,
            "Photo: A file attachment needs to be selected again.", "Stream: " + unsupported));
    // The scripts are the requests' own, commented out under a line that asks for a review.
    const std::string review = "// Imported from Hoppscotch and commented out so that it does not run: review it, "
                               "adapt it to pm.*, then remove the \"// \" before each line.\n";
    // The subquery on the collection is needed because item names repeat across the two files, and
    // stored_text() would return whichever row came first.
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.scripts.test') FROM items WHERE name = 'Add owner' AND "
                          "collection_id = (SELECT id FROM collections WHERE name = 'Pet shelter')"),
        review + "// pw.test('created', () => {});");
    // A script of two lines shows that each line gets its own "// ". Marking only the first would
    // leave the rest live.
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.scripts.prerequest') FROM items WHERE name = 'List pets' AND "
                          "collection_id = (SELECT id FROM collections WHERE name = 'Pet shelter')"),
        review + "// pw.env.set('a', 'b');\n// pw.env.set('c', 'd');");
    // The header line names the client the script came from, so the same request name in the other
    // collection has a different text here.
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.scripts.test') FROM items WHERE name = 'List pets' AND "
                          "collection_id = (SELECT id FROM collections WHERE name = 'Pets')"),
        "// Imported from Insomnia and commented out so that it does not run: review it, adapt it to pm.*, then "
        "remove the \"// \" before each line.\n// insomnia.test('ok', () => {});");
    // Body type "None" sends nothing, whatever text it still holds.
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.body.mode') FROM items WHERE name = 'List pets' AND "
                          "collection_id = (SELECT id FROM collections WHERE name = 'Pet shelter')"),
        "none");

    // This file is already in the database, so DirectMode is used to store it a second time
    // instead of getting a merge plan.
    auto russian = report_of(importers::read_import_texts({{"pets.json", fixture("pets.hoppscotch.json")}}),
        importers::DirectMode {}, Lang::Ru);
    // The header line is stored inside the script, in the language of the import. Two copies of
    // "Add owner" now exist, and the highest rowid picks the one just written.
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.scripts.test') FROM items WHERE name = 'Add owner' ORDER BY "
                          "rowid DESC LIMIT 1"),
        "// Импортировано из Hoppscotch и закомментировано, чтобы не выполнялось: проверьте, перепишите на pm.* и "
        "уберите \"// \" в начале строк.\n// pw.test('created', () => {});");
}

TEST_F(ClientExportPipeline, InsomniaWebSocketRequestsWithTheirMessages)
{
    auto report = report_of(importers::read_import_texts(
        {{"chained.json", fixture("chained.insomnia.json")}, {"live.yaml", fixture("live.insomnia.yaml")}}));
    ASSERT_EQ(report.collections.size(), 2u);
    EXPECT_EQ(report.collections[0].requests, 4u);
    EXPECT_EQ(report.collections[1].requests, 3u);
    // No item in either file may be turned away as unsupported, the WebSocket requests included.
    for (const auto& text : warning_texts(report))
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr(unsupported)));
    EXPECT_EQ(count("items WHERE kind = 'request' AND json_extract(data, '$.protocol') = 'websocket'"), 2);
    // Joins method, URL, first header and auth into one line. In SQL, || with a NULL gives NULL,
    // so a single missing field makes the whole comparison fail.
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.method') || ' ' || json_extract(data, '$.url') || ' ' || "
                          "json_extract(data, '$.headers[0].key') || ':' || json_extract(data, '$.headers[0].value') "
                          "|| ' ' || json_extract(data, '$.auth.type') || ':' || json_extract(data, "
                          "'$.auth.bearerToken') FROM items WHERE name = 'Live prices'"),
        "WS ws://127.0.0.1:{port}/live?market=eu X-Feed:prices bearer:{{token}}");
    // Prints each saved message as name|format|body, in order. The response tag stays exactly as
    // written, while the variable in the second message is in the {{token}} form.
    EXPECT_EQ(stored_text("SELECT group_concat(json_extract(value, '$.name') || '|' || json_extract(value, '$.format') "
                          "|| '|' || json_extract(value, '$.body'), ' / ') FROM items, json_each(items.data, "
                          "'$.messages') WHERE items.name = 'Live prices'"),
        "Subscribe|json|{\"op\": \"subscribe\", \"user\": \"{% response 'body', 'req_me', "
        "'b64::JC5pZA==::46b', 'never', 60 %}\"} / Ping|text|ping {{token}}");
    // "Ticker" has no saved messages. json_array_length gives NULL for a missing path, which would
    // turn the whole joined string into NULL, so ifnull makes it 0.
    EXPECT_EQ(stored_text(
                  "SELECT json_extract(data, '$.method') || ' ' || json_extract(data, '$.url') || ' ' || "
                  "json_extract(data, '$.headers[0].value') || ' ' || ifnull(json_array_length(data, '$.messages'), 0) "
                  "FROM items WHERE name = 'Ticker'"),
        "WS ws://127.0.0.1:{port}/ticker ticker 0");
}

// Covers the places where a response tag can stand: a variable, a header, the URL, the saved
// messages and the auth. The warning names the request behind the tag by its title, although the
// tag itself holds only an id, as with req_login and "Log in".
TEST_F(ClientExportPipeline, ResponseTagsAreNotedWhereTheyAreAndKeptAsWritten)
{
    auto report = report_of(importers::read_import_texts(
        {{"chained.json", fixture("chained.insomnia.json")}, {"live.yaml", fixture("live.insomnia.yaml")}}));
    // "Orders" has two warnings because its response tag and its other template expressions are
    // reported separately. "Stage" has only the general one, as it holds no response tag.
    EXPECT_THAT(warning_texts(report),
        ElementsAre("Live shop: Takes values from the response to “Log in”" + chained_advice +
                "the variable “session”" + chained_end,
            "Stage: Some template expressions require manual conversion.",
            "Me: Takes values from the response to “Log in”" + chained_advice + "the header “Authorization”" +
                chained_end,
            "Orders: Takes values from the response to “Me”" + chained_advice + "the URL" + chained_end,
            "Orders: Some template expressions require manual conversion.",
            "Live prices: Takes values from the response to “Me”" + chained_advice + "the saved messages" + chained_end,
            "Account: Takes values from the response to “Token”" + chained_advice + "the auth" + chained_end));
    // The tag is stored unchanged, with the text "Bearer " still in front of it. The warning says
    // it was kept as written, and this checks that the stored value agrees.
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.headers[0].value') FROM items WHERE name = 'Me'"),
        "Bearer {% response 'body', 'req_login', 'b64::JC50b2tlbg==::46b', 'never', 60 %}");
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.auth.bearerToken') FROM items WHERE name = 'Account'"),
        "{% response 'body', 'req_token', 'b64::JC5hY2Nlc3NfdG9rZW4=::46b', 'never', 60 %}");

    // Only the YAML file is imported here, so a single warning is left: the one for "Account",
    // whose tag is in the auth.
    auto russian = report_of(importers::read_import_texts({{"live.yaml", fixture("live.insomnia.yaml")}}),
        importers::DirectMode {}, Lang::Ru);
    EXPECT_THAT(warning_texts(russian),
        ElementsAre("Account: Берёт значения из ответа на «Token» тегом Insomnia {% response %} в: авторизации. Тег "
                    "оставлен как есть и ушёл бы текстом: задайте переменную из этого ответа скриптом теста "
                    "(pm.environment.set()) и используйте её здесь."));
}

// Auth that is switched off in the source is stored with the type "none", so it is not applied,
// but the entered credentials stay in their fields. The Insomnia sample covers a bearer token, and
// the inline Hoppscotch request covers basic auth through authActive.
TEST_F(ClientExportPipeline, ATurnedOffBearerAuthKeepsItsToken)
{
    import_one("chained.json", fixture("chained.insomnia.json"));
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.auth.type') || ':' || json_extract(data, '$.auth.bearerToken') "
                          "FROM items WHERE name = 'Me'"),
        "none:kept-token");
    import_one("pets.json",
        R"({"v": 2, "name": "P", "folders": [], "requests": [{"name": "Off", "method": "GET", "endpoint": "/x",
            "auth": {"authType": "basic", "authActive": false, "username": "ann", "password": "pw"}}]})");
    EXPECT_EQ(stored_text("SELECT json_extract(data, '$.auth.type') || ':' || json_extract(data, "
                          "'$.auth.basicUsername') || ':' || json_extract(data, '$.auth.basicPassword') FROM items "
                          "WHERE name = 'Off'"),
        "none:ann:pw");
}

// Hoppscotch can export a bare array, and each element becomes a collection or environment of its
// own. "Two" has neither folders nor requests and is still imported.
TEST_F(ClientExportPipeline, HoppscotchListsOfCollectionsAndEnvironments)
{
    auto collections = import_one("hoppscotch-collections.json",
        R"([{"v": 2, "name": "One", "folders": [], "requests": [{"name": "a", "method": "GET", "endpoint": "/a"}]},
            {"v": 2, "name": "Two", "folders": [], "requests": []}])");
    ASSERT_EQ(collections.collections.size(), 2u);
    EXPECT_EQ(collections.collections[0].name, "One");
    // The source gets the position in the array, counted from 1, so entries of one file can be
    // told apart in the report.
    EXPECT_EQ(collections.collections[0].source, "hoppscotch-collections.json [1]");
    EXPECT_EQ(collections.collections[1].name, "Two");
    auto environments = import_one("hoppscotch-environments.json",
        R"([{"v": 1, "id": "e1", "name": "Local", "variables": [{"key": "a", "value": "1"}]},
            {"v": 1, "name": "Remote", "variables": []}])");
    ASSERT_EQ(environments.environments.size(), 2u);
    EXPECT_EQ(environments.environments[1].name, "Remote");
    // "Remote" has no id in the export, so the id kept in postman_raw is built from its name.
    EXPECT_EQ(stored_text("SELECT json_extract(postman_raw, '$.id') FROM environments WHERE name = 'Remote'"),
        "hoppscotch-environment:name:Remote");
}

TEST_F(ClientExportPipeline, ImportingAgainFindsTheSameCollectionsAndEnvironments)
{
    // The sources are read once and used for both runs, so the second import sees exactly the same
    // input as the first.
    auto sources = importers::read_import_texts(
        {{"shop.json", fixture("shop.insomnia.json")}, {"shelter.json", fixture("shelter.hoppscotch-env.json")}});
    auto first = report_of(sources);
    ASSERT_EQ(first.collections.size(), 1u);
    ASSERT_EQ(first.environments.size(), 3u);
    auto again = run(sources);
    // run() returns a variant, and get_if gives null when it holds something other than plans. The
    // assert therefore stops the test before the loop would follow a null pointer.
    auto* plans = std::get_if<std::vector<importers::MergePlan>>(&again);
    ASSERT_TRUE(plans) << "the second import is a plan against the first";
    std::vector<std::string> keys;
    // Reduces each plan to its kind and the name of the stored row it matched. Four plans for one
    // collection and three environments show that each source found its earlier copy.
    for (const auto& plan : *plans)
        keys.push_back(plan.kind + " " + plan.target.name);
    EXPECT_THAT(
        keys, ElementsAre("collection Shop API", "environment Dev", "environment Prod", "environment Local shelter"));
}

// Two limits are at work. The converter keeps 56 levels of folders and notes the cut, while a
// parser refuses text nested far deeper, so the whole file is skipped. The first half of the test
// stays under the parser limits, the second goes well past them.
TEST_F(ClientExportPipeline, DeepNestingEndsInTheReport)
{
    std::string nested = R"({"name": "Bottom", "folders": [], "requests": [{"name": "lost", "method": "GET"}]})";
    // Each folder costs two levels of nesting, its object and its array. With 58 folders around
    // "Bottom", the innermost request sits at level 121: the document and its array make 2, the 58
    // folders 116, "Bottom" with its array 2, and the request 1.
    for (int level = 58; level >= 1; --level)
        nested = R"({"name": "L)" + std::to_string(level) + R"(", "folders": [)" + nested + R"(], "requests": []})";
    auto report = import_one("deep.json", R"({"name": "Deep", "folders": [)" + nested + R"(], "requests": []})");
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].folders, 56u);
    // L57, L58, "Bottom" and its request are gone, but the report has one note, on the last folder
    // kept.
    EXPECT_THAT(warning_texts(report), ElementsAre("L56: " + unsupported));

    // The same shape as Insomnia v5 YAML in flow style, which nests by brackets and needs no
    // indentation. At level 121 it stays under the YAML limit of 127 named below.
    std::string yaml_folders = "{name: Bottom, children: [{name: lost, method: GET}]}";
    for (int level = 58; level >= 1; --level)
        yaml_folders = "{name: Y" + std::to_string(level) + ", children: [" + yaml_folders + "]}";
    auto yaml = import_one(
        "deep.yaml", "type: collection.insomnia.rest/5.0\nname: Deep\ncollection: [" + yaml_folders + "]\n");
    ASSERT_EQ(yaml.collections.size(), 1u);
    EXPECT_EQ(yaml.collections[0].folders, 56u);
    // A v5 export reports a cut as Hoppscotch does, with one note on the last folder kept, while
    // v4 names each item left out.
    EXPECT_THAT(warning_texts(yaml), ElementsAre("Y56: " + unsupported));

    std::string too_deep = R"({"name": "x", "folders": [], "requests": []})";
    // At two levels a folder, 200 folders nest more than 400 deep, so the text is refused in
    // parsing and never reaches the 56-folder rule.
    for (int level = 0; level < 200; ++level)
        too_deep = R"({"name": "L", "folders": [)" + too_deep + R"(], "requests": []})";
    auto refused = import_one("too-deep.json", too_deep);
    ASSERT_EQ(refused.skipped.size(), 1u);
    EXPECT_THAT(refused.skipped[0].reason, ::testing::StartsWith("Nested too deep: "));

    std::string yaml_too_deep = "{name: x}";
    for (int level = 0; level < 200; ++level)
        yaml_too_deep = "{name: L, children: [" + yaml_too_deep + "]}";
    auto refused_yaml = import_one(
        "too-deep.yaml", "type: collection.insomnia.rest/5.0\ncollection: [" + yaml_too_deep + "]\n");
    // The YAML refusal is also a skip with a reason, so the user sees why the file is absent from
    // the result.
    ASSERT_EQ(refused_yaml.skipped.size(), 1u);
    EXPECT_EQ(refused_yaml.skipped[0].reason, "Broken YAML: nested deeper than 127 levels");
}

TEST_F(ClientExportPipeline, AWriterErrorEndsTheExportAtOnce)
{
    {
        // The guard and the importer live in this inner block, so the lock is released before
        // count() reads the tables below.
        auto guard = db->lock();
        auto& connection = guard.value().connection();
        // The trigger makes the database itself refuse the second collection, which gives a real
        // write error in the middle of an export. ABORT undoes only the failing statement, so rows
        // written earlier stay.
        ASSERT_TRUE(connection
                        .exec("CREATE TRIGGER refuse_second BEFORE INSERT ON collections WHEN NEW.name = 'Second' "
                              "BEGIN SELECT RAISE(ABORT, 'refused here'); END")
                        .ok());
        auto importer = importers::new_importer(connection, Lang::En).release_value();
        // "Third" and "Env" are there to show that the import stops. Both would be valid, and
        // "Env", whose parent does not exist, would otherwise be kept as a separate environment.
        auto document = parse_json(R"({"_type": "export", "__export_format": 4, "resources": [
            {"_id": "w1", "_type": "workspace", "name": "First"}, {"_id": "w2", "_type": "workspace", "name": "Second"},
            {"_id": "w3", "_type": "workspace", "name": "Third"}, {"_id": "e", "_type": "environment", "parentId": "x", "name": "Env"}]})")
                            .release_value();
        // Calls the import function directly because the test needs the importer afterwards: its
        // report has to show what was done before the error.
        auto result = importers::import_insomnia_hoppscotch(
            importer, "three.json", document, importers::client_exports::ExportKind::InsomniaV4);
        ASSERT_TRUE(result.is_error());
        EXPECT_THAT(result.error().display(), ::testing::HasSubstr("refused here"));
        // Work finished before the error stays in the report and in the database: "First" is kept,
        // "Second" failed, and nothing after it was tried.
        ASSERT_EQ(importer.report.collections.size(), 1u);
        EXPECT_EQ(importer.report.collections[0].name, "First");
        EXPECT_TRUE(importer.report.environments.empty());
    }
    EXPECT_EQ(count("collections"), 1);
    // Global environments are left out of the count, so only ordinary ones, the kind this export
    // would have added, can make it fail.
    EXPECT_EQ(count("environments WHERE is_global = 0"), 0);
}

// The spaces around the name stay in the key, so " Dev " and "Dev" count as two different
// environments. The number is passed through as the second half of the pair.
TEST(EnvironmentNameKey, KeepsTheNameAsItIs)
{
    EXPECT_EQ(importers::environment_name_key(" Dev ", 7), (std::pair<std::string, int>("env:name: Dev ", 7)));
}

} // namespace
} // namespace lk::testing
