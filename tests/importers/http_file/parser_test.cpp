// .http texts to collection documents: a table of files and the items and notes they give.
#include <gtest/gtest.h>

#include "importers/http_file/http_file_parser.h"
#include "importers/http_file/notes_summary.h"

namespace lk::testing {
namespace {

using namespace importers::http_file;

// One row of the table: an .http text, the JSON of the collection's items it must give, where
// GET_A may stand for a whole request, and the line notes_summary must return.
struct FileCase {
    // Tests of the suite are numbered by row, so this title, printed by PrintTo, is what tells a
    // failing row apart.
    const char* title;
    const char* text;
    const char* items;
    const char* notes;
};

// Builds the JSON of one item by joining text, without escaping. The header is a complete JSON
// array, and the tail lands after the url inside the request object, so a tail that is not empty
// has to start with a comma.
std::string request(const std::string& name, const std::string& method, const std::string& url,
    const std::string& header = "[]", const std::string& tail = "")
{
    return R"({"name":")" + name + R"(","request":{"method":")" + method + R"(","header":)" + header + R"(,"url":")" +
        url + "\"" + tail + "}}";
}

const std::string get_a = request("GET /a", "GET", "https://h/a");

// "GET_A" in a table row stands for the request of GET https://h/a.
std::string with_get_a(std::string text)
{
    // The search starts from the beginning after each replacement. It ends because the inserted
    // JSON holds "GET /a" and "GET", but not "GET_A".
    for (auto at = text.find("GET_A"); at != std::string::npos; at = text.find("GET_A"))
        text.replace(at, 5, get_a);
    return text;
}

class HttpFileCases : public ::testing::TestWithParam<FileCase> { };

TEST_P(HttpFileCases, ItemsAndNotes)
{
    // The source has no folder names, so its items land at the top of the collection, and no place
    // on disk, so a body file with a relative path is counted under unknown_folder.
    auto parsed = parse_http_file({HttpFileSource {{}, GetParam().text, std::nullopt}}, "c");
    // Comparing parsed JSON makes the spacing of the table rows irrelevant, and the items really
    // produced are printed on a mismatch.
    EXPECT_EQ(parsed.collection["item"], Json::parse(with_get_a(GetParam().items)))
        << write_json(parsed.collection["item"]);
    EXPECT_EQ(notes_summary(parsed.notes), GetParam().notes);
}

// Several rows pin what is dropped and what survives. In "url holding the version text" just the
// last HTTP/2 goes and HTTP/x stays in the url. In the lower-case row the block gives no request,
// yet its timeout is still noted. A ### inside a script block does not start a new request. Of two
// readable Basic credentials the later wins, {{user}} over first, while the encoded one stays a
// header. A setting without a value, such as a bare @name, leaves the earlier name "named"
// standing and is noted itself.
INSTANTIATE_TEST_SUITE_P(Cases, HttpFileCases,
    ::testing::Values(FileCase {"bom", "\xEF\xBB\xBFGET https://h/a\r\n", "[GET_A]", ""},
        FileCase {"version", "GET https://h/a HTTP/1.1", "[GET_A]", ""},
        FileCase {"url holding the version text", "GET https://h/a HTTP/x HTTP/2",
            R"([{"name":"GET /a HTTP/x","request":{"method":"GET","header":[],"url":"https://h/a HTTP/x"}}])", ""},
        FileCase {"url alone", "https://h/a\n###\nhttps://h/a HTTP/1.1\n###\nhttps://h/a later\n", "[GET_A,GET_A]", ""},
        FileCase {"lower-case method and method without url dropped with their settings",
            "# @name lost\n# @timeout 5\nget https://h/a\nPOST\n###\nGET https://h/a", "[GET_A]", "settings=timeout"},
        FileCase {"query continuation lines", "GET https://h/a\n  ?x=1\n  &y=2\nAccept: */*\n&z: 3\n",
            R"([{"name":"GET /a","request":{"method":"GET","header":[{"key":"Accept","value":"*/*"},{"key":"&z","value":"3"}],"url":"https://h/a?x=1&y=2"}}])",
            ""},
        FileCase {"comments and lines without colon in headers", "GET https://h/a\n# c\n// c\nnot a header\nX: 1\n",
            R"([{"name":"GET /a","request":{"method":"GET","header":[{"key":"X","value":"1"}],"url":"https://h/a"}}])",
            ""},
        FileCase {"body trimmed of blank lines", "POST https://h/a\n\n\n\n  one\n\n  two  \n three\n\n\n",
            R"([{"name":"POST /a","request":{"method":"POST","header":[],"url":"https://h/a","body":{"mode":"raw","raw":"  one\n\n  two\n three","options":{"raw":{"language":"text"}}}}}])",
            ""},
        FileCase {"body file then an ordinary line", "POST https://h/a\n\n< ./x.json\n< ./y.json\n",
            R"([{"name":"POST /a","request":{"method":"POST","header":[],"url":"https://h/a","body":{"mode":"file","file":{"src":"./x.json"}}}}])",
            "unknown_folder=1"},
        FileCase {"handler with a script block",
            "GET https://h/a\n\n> {%\n  client.test();\n###\n%}\nignored\n> ./more.js\n", "[GET_A]", "handlers=2"},
        FileCase {"pre-request script and the names of a block", "< {%\n request.x();\n%}\n### sep\nGET https://h/a\n",
            R"([{"name":"sep","request":{"method":"GET","header":[],"url":"https://h/a"}}])", "scripts=1"},
        FileCase {"settings",
            "### sep\n# @name first\n// @name = named\n# @name\n# @no-redirect\n# @no-cookie-jar yes\n# @\nGET "
            "https://h/a\n# @name late\n",
            R"([{"name":"named","request":{"method":"GET","header":[],"url":"https://h/a"},"protocolProfileBehavior":{"followRedirects":false,"disableCookies":true}}])",
            "settings=name"},
        FileCase {"kinds that are not imported",
            "GRAPHQL https://h/g\n###\nGRAPHQL https://h/g\n###\nGRPC h:1/s\n###\ncurl https://h\n###\nWEBSOCKET\n",
            "[]", "kind:GraphQL=2 kind:gRPC=1 curl=1"},
        FileCase {"name from the method and path",
            "POST {{base}}/users?x=1\n###\nGET https://h\n###\nPUT https://h/p/q?z",
            R"([{"name":"POST {{base}}/users","request":{"method":"POST","header":[],"url":"{{base}}/users?x=1"}},
                {"name":"GET /","request":{"method":"GET","header":[],"url":"https://h"}},
                {"name":"PUT /p/q","request":{"method":"PUT","header":[],"url":"https://h/p/q?z"}}])",
            ""},
        FileCase {"basic and digest credentials",
            "GET https://h/a\nAuthorization: Basic first pw\nauthorization: basic {{user}}:{{$uuid}}\nAuthorization: "
            "Basic dXNlcjpwdw==\nAuthorization:  Digest u p\n",
            R"([{"name":"GET /a","request":{"method":"GET","header":[{"key":"Authorization","value":"Basic dXNlcjpwdw=="},{"key":"Authorization","value":"Digest u p"}],"url":"https://h/a",
                "auth":{"type":"basic","basic":[{"key":"username","value":"{{user}}","type":"string"},{"key":"password","value":"{{$guid}}","type":"string"}]}}}])",
            "digest=1"},
        FileCase {"basic with a space", "GET https://h/a\nAuthorization: Basic  me   my secret \n",
            R"([{"name":"GET /a","request":{"method":"GET","header":[],"url":"https://h/a",
                "auth":{"type":"basic","basic":[{"key":"username","value":"me","type":"string"},{"key":"password","value":"my secret","type":"string"}]}}}])",
            ""}));

TEST(HttpFileDocument, VariablesAndFolders)
{
    // The first two sources share the folder api and both define host and id, while the third has
    // no folder. @1bad starts with a digit and is expected to give no variable.
    auto parsed = parse_http_file({HttpFileSource {{"api", "users"},
                                       "@host = https://h\n@1bad = x\n@id={{$uuid}}\nGET {{host}}/u\n", std::nullopt},
                                      HttpFileSource {{"api", "orders"},
                                          "@host = https://other\n@id = {{ $uuid }}\nGET {{host}}/o\n", std::nullopt},
                                      HttpFileSource {{}, "GET https://h/a", std::nullopt}},
        "Files");
    EXPECT_EQ(parsed.collection,
        Json::parse(with_get_a(
            R"({"info":{"name":"Files","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
        "item":[{"name":"api","item":[{"name":"users","item":[{"name":"GET {{host}}/u","request":{"method":"GET","header":[],"url":"{{host}}/u"}}]},
                                      {"name":"orders","item":[{"name":"GET {{host}}/o","request":{"method":"GET","header":[],"url":"{{host}}/o"}}]}]},
                GET_A],
        "variable":[{"key":"host","value":"https://h"},{"key":"id","value":"{{$guid}}"}]})")));
    // Just host conflicts. The two ids are written {{$uuid}} and {{ $uuid }}, but both convert to
    // {{$guid}}, so they count as the same value.
    EXPECT_EQ(notes_summary(parsed.notes), "conflicts=host");
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FileCase. Without it a failing row would be shown as the raw bytes of its pointers.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.title; }

} // namespace

} // namespace lk::testing
