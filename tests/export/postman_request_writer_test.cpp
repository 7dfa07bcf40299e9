/*
 * Checks how request data is written into a Postman item, either a fresh one or one that still
 * holds kept JSON. The writer edits the item in place, so the tests watch two things: what the
 * request data produces, and which kept keys survive and in what position. Most comparisons are on
 * serialized text, which makes key order part of the expectation. Auth is also tested on its own,
 * because it may yield no object at all.
 */
#include <functional>

#include <gtest/gtest.h>

#include "export/postman_request_writer.h"

namespace lk::exporting {
namespace {

using documents::RequestData;

Json parsed(const char* text) { return parse_json(text).release_value(); }

// Sets the URL text alone. Parameter rows are separate data and are not derived from it here, so a
// test about queries fills in both.
RequestData request(const std::string& url)
{
    auto data = documents::default_request_data();
    data.url = url;
    return data;
}

// Here kept is the JSON the item holds before writing, and "{}" stands for an item with no
// history. The same object is changed and then serialized.
std::string item_text(const char* kept, const RequestData& data, const char* name = "R")
{
    Json item = parsed(kept);
    postman_request_json(item, name, data);
    return write_json(item);
}

TEST(PostmanRequestWriter, FreshItems)
{
    EXPECT_EQ(item_text("{}", request("{{baseUrl}}/users")),
        R"({"name":"R","request":{"method":"GET","header":[],"url":{"raw":"{{baseUrl}}/users","host":["{{baseUrl}}"],)"
        R"("path":["users"]}}})");

    auto full = request("https://me@api.x.io:8080/a/b/?q=1#frag");
    full.method = "post";
    full.params = {{.key = "q", .value = "1"}, {.key = "off", .value = "", .enabled = false, .description = "d"}};
    full.path_variables = {{.key = "id", .value = "7", .description = "the id"}};
    full.headers = {{.key = "Accept", .value = "*/*"}};
    full.body.mode = "raw";
    full.body.raw = "{}";
    full.auth = documents::new_auth("none");
    full.description = "about";
    full.settings.strict_ssl = false;
    // The host is split at dots without taking off the user part, hence "me@api". The slash before
    // "?" leaves an empty last path segment. The query array follows the parameter rows rather
    // than the URL, so the disabled row "off" appears although the URL lacks it. The method keeps
    // its lower case.
    EXPECT_EQ(item_text("{}", full),
        R"({"name":"R","request":{"auth":{"type":"noauth"},"method":"post",)"
        R"("header":[{"key":"Accept","value":"*/*","type":"text"}],)"
        R"("body":{"mode":"raw","raw":"{}","options":{"raw":{"language":"json"}}},)"
        R"("url":{"raw":"https://me@api.x.io:8080/a/b/?q=1#frag","protocol":"https","host":["me@api","x","io"],)"
        R"("port":"8080","path":["a","b",""],"query":[{"key":"q","value":"1"},)"
        R"({"key":"off","value":"","disabled":true,"description":"d"}],)"
        R"("variable":[{"key":"id","value":"7","description":"the id"}],"hash":"frag"},)"
        R"("description":"about"},"protocolProfileBehavior":{"strictSSL":false}})");
}

TEST(PostmanRequestWriter, UrlAuthorities)
{
    struct Case {
        const char* url;
        const char* written; // the url object without "raw"
    };
    const Case cases[] = {
        {"localhost:{{port}}/a", R"({"host":["localhost:{{port}}"],"path":["a"]})"},
        {"{{host}}:{{port}}/a", R"({"host":["{{host}}"],"port":"{{port}}","path":["a"]})"},
        {"http://[::1]:8080/x", R"({"protocol":"http","host":["[::1]"],"port":"8080","path":["x"]})"},
        {"x.io/a#", R"({"host":["x","io"],"path":["a"]})"},
        {"x.io", R"({"host":["x","io"]})"},
        {"://x.io/", R"({"protocol":"","host":["x","io"],"path":[""]})"},
        {":8080/a", R"({"port":"8080","path":["a"]})"},
        {"a/b://c", R"({"host":["a"],"path":["b:","","c"]})"},
        {"x..io", R"({"host":["x","","io"]})"},
    };
    for (const auto& c : cases) {
        Json item = Json::object();
        postman_request_json(item, "n", request(c.url));
        Json url = item["request"]["url"];
        // The raw text only repeats the input, so it is dropped to compare the split parts.
        url.erase("raw");
        EXPECT_EQ(write_json(url), c.written) << c.url;
    }
}

// A parameter typed without "=" is written with a null value so that runners send
// it the same way; disabled rows are not in the URL and do not count.
TEST(PostmanRequestWriter, ValuelessQueryParameters)
{
    auto data = request("x.io/a?flag&empty=&k=v&&last#flag");
    data.params = {{.key = "flag", .value = ""}, {.key = "empty", .value = ""},
        {.key = "off", .value = "", .enabled = false}, {.key = "k", .value = "v"}, {.key = "last", .value = ""}};
    Json item = Json::object();
    postman_request_json(item, "n", data);
    // The fragment is cut off first, then the pieces "flag", "empty=", "k=v" and "last" pair in
    // order with the four enabled rows, and the empty piece between "&&" is skipped. "flag" and
    // "last" have no "=" and become null, while "empty=" keeps its empty string.
    EXPECT_EQ(write_json(item["request"]["url"]["query"]),
        R"([{"key":"flag","value":null},{"key":"empty","value":""},{"key":"off","value":"","disabled":true},)"
        R"({"key":"k","value":"v"},{"key":"last","value":null}])");

    // The rows and the URL out of step: nothing is guessed.
    auto other = request("x.io/a?b");
    other.params = {{.key = "a", .value = ""}};
    // The item still holds the query of the first call, and none of those rows may remain. The URL
    // piece "b" does not match the row "a", so the value stays an empty string.
    postman_request_json(item, "n", other);
    EXPECT_EQ(write_json(item["request"]["url"]["query"]), R"([{"key":"a","value":""}])");
}

TEST(PostmanRequestWriter, KeptJsonStaysInPlace)
{
    struct Case {
        const char* name;
        const char* kept;
        std::function<void(RequestData&)> change;
        const char* written;
    };
    // Kept keys survive where the body mode still uses them: "x" and "y" stay in the raw options
    // and "k" stays on the form row "f". A file body without a file loses both "z" and the
    // options. The form row "t" turns from file to text and drops its "src", and "n" has no file,
    // so its old "src" becomes null. "f" had a list and keeps one, even for a single file.
    const Case cases[] = {
        {"raw body keeps mode and options in place",
            R"({"request":{"body":{"mode":"raw","raw":"old","options":{"raw":{"language":"xml","x":1},"y":2}}}})",
            [](RequestData& d) {
                d.body.mode = "raw";
                d.body.raw = "new";
                d.body.language = "text";
            },
            R"({"mode":"raw","options":{"raw":{"language":"text","x":1},"y":2},"raw":"new"})"},
        {"mode none removes the body", R"({"request":{"body":{"mode":"raw","raw":"x"}}})", [](RequestData&) {}, "null"},
        {"file body without file", R"({"request":{"body":{"mode":"file","file":{"src":"a","z":1},"options":{}}}})",
            [](RequestData& d) { d.body.mode = "file"; }, R"({"mode":"file","file":{"src":null}})"},
        {"graphql variables stay text", "{}",
            [](RequestData& d) {
                d.body.mode = "graphql";
                d.body.graphql_query = "{a}";
                d.body.graphql_variables = R"({"v":1})";
            },
            R"({"mode":"graphql","graphql":{"query":"{a}","variables":"{\"v\":1}"}})"},
        {"form rows",
            R"({"request":{"body":{"mode":"formdata","formdata":[{"key":"f","type":"file","src":["a"],"k":1},)"
            R"({"key":"t","type":"file","src":"x"},{"key":"n","type":"file","src":"q"}]}}})",
            [](RequestData& d) {
                d.body.mode = "formdata";
                d.body.formdata = {{.key = "f", .kind = "file", .files = {"b"}},
                    {.key = "t", .value = "v", .kind = "text", .content_type = "text/plain"},
                    {.key = "n", .kind = "file", .enabled = false}, {.key = "m", .kind = "file", .files = {"1", "2"}}};
            },
            R"({"mode":"formdata","formdata":[{"key":"f","type":"file","src":["b"],"k":1},)"
            R"({"key":"t","type":"text","value":"v","contentType":"text/plain"},)"
            R"({"key":"n","type":"file","src":null,"disabled":true},{"key":"m","type":"file","src":["1","2"]}]})"},
    };
    for (const auto& c : cases) {
        Json item = parsed(c.kept);
        auto data = request("x.io");
        c.change(data);
        postman_request_json(item, "n", data);
        auto body = item["request"].find("body");
        // A missing body is shown as "null", so that the case where mode none removes it fits the
        // same table.
        EXPECT_EQ(body == item["request"].end() ? "null" : write_json(*body), c.written) << c.name;
    }
}

TEST(PostmanRequestWriter, HeaderRowsItemKeysAndSettings)
{
    auto data = request("x.io");
    data.headers = {{.key = "Same", .value = ""}, {.key = "Renamed", .value = "v"}};
    data.description = "";
    Json item = parsed(
        R"({"id":"keep","name":"old","event":[1],"request":{"header":[{"key":"Same","value":null,)"
        R"("extra":true},{"key":"Old","value":"v","type":"x"}],"description":{"content":"c","type":"md"},)"
        R"("url":{"raw":"y","query":[],"other":5}},"protocolProfileBehavior":{"strictSSL":true}})");
    postman_request_json(item, "new", data);
    // The "Same" header is left untouched, because its kept null matches the empty value of the
    // row. "Renamed" differs from the kept "Old", so it is written anew and its type "x" becomes
    // "text". The empty description, the empty query and the default settings remove their kept
    // counterparts. The method was not in the kept request, so it goes at the end.
    EXPECT_EQ(write_json(item),
        R"({"id":"keep","name":"new","event":[1],"request":{"header":[{"key":"Same","value":null,"extra":true},)"
        R"({"key":"Renamed","value":"v","type":"text"}],"url":{"raw":"x.io","host":["x","io"],"other":5},)"
        R"("method":"GET"}})");

    Json described = parsed(R"({"request":{"description":{"content":"c","type":"md"}}})");
    data.description = "new text";
    data.settings.follow_redirects = true;
    postman_request_json(described, "n", data);
    // A description kept as an object takes the new text in "content" and keeps its type.
    EXPECT_EQ(write_json(described["request"]["description"]), R"({"content":"new text","type":"md"})");
    EXPECT_EQ(write_json(described["protocolProfileBehavior"]), R"({"followRedirects":true})");
}

TEST(PostmanRequestWriter, AuthObjects)
{
    auto auth = documents::new_auth("none");
    EXPECT_EQ(write_json(*postman_auth_json(auth, false)), R"({"type":"noauth"})");
    // With the second argument true, an auth of "none" gives no object instead of "noauth".
    EXPECT_FALSE(postman_auth_json(auth, true).has_value());
    auth = documents::new_auth("apikey");
    auth.apikey_key = "k";
    // The rows have a fixed order, with value before key and password before username, and fields
    // left empty are still written.
    EXPECT_EQ(write_json(*postman_auth_json(auth, false)),
        R"({"type":"apikey","apikey":[{"key":"value","value":"","type":"string"},)"
        R"({"key":"key","value":"k","type":"string"},{"key":"in","value":"header","type":"string"}]})");
    auth = documents::new_auth("basic");
    EXPECT_EQ(write_json(*postman_auth_json(auth, false)),
        R"({"type":"basic","basic":[{"key":"password","value":"","type":"string"},)"
        R"({"key":"username","value":"","type":"string"}]})");
    auth = documents::new_auth("unsupported");
    // An unsupported auth can be written only from its kept JSON, which then comes back unchanged.
    EXPECT_FALSE(postman_auth_json(auth, false).has_value());
    auth.postman_raw = parsed(R"({"type":"oauth2","oauth2":[]})");
    EXPECT_EQ(write_json(*postman_auth_json(auth, false)), R"({"type":"oauth2","oauth2":[]})");
    EXPECT_FALSE(postman_auth_json(documents::new_auth("inherit"), false).has_value());

    // No auth written leaves a kept one alone.
    Json item = parsed(R"({"request":{"auth":{"type":"kept"}}})");
    postman_request_json(item, "n", request("x"));
    EXPECT_EQ(write_json(item["request"]["auth"]), R"({"type":"kept"})");
}

} // namespace
} // namespace lk::exporting
