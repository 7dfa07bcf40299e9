/*
 * Runs Postman items, given as JSON text, through the conversion to request documents and checks
 * the result by value. The tests go through one helper that parses the text, calls the conversion
 * and hands back the request together with the notes and the file count that the conversion fills
 * through references. No state passes from one call to the next, so the cases can be moved or
 * changed on their own. Much of the input is odd on purpose, with wrong JSON kinds, missing keys
 * or two sources for one value, to fix which source wins and what is dropped.
 */
#include <gtest/gtest.h>

#include "postman/item_conversion.h"
#include "recorded_notes.h"

namespace lk::postman {
namespace {

using documents::KeyValue;
using documents::RequestData;

// The request is the conversion's return value; the notes and the file count are filled through
// references, so a test can look at the three together.
struct Converted {
    RequestData request;
    RecordedNotes notes;
    std::uint64_t files = 0;
};

Converted convert(std::string_view item_text)
{
    Converted out;
    auto item = parse_json(item_text);
    // A non-fatal check, since gtest's ASSERT macros need a function that returns void. The text
    // is printed because a typo in a raw string is otherwise hard to place.
    EXPECT_TRUE(item.ok()) << item_text;
    out.request = postman_item_to_request(out.notes, item.value(), {"C", "r"}, out.files);
    return out;
}

// Reduces rows to their keys in order, for tests where the set and order of rows matter but the
// values do not.
std::vector<std::string> keys(const std::vector<KeyValue>& rows)
{
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.key);
    return out;
}

TEST(ItemConversion, ItemWithoutRequestStillTakesItemParts)
{
    // The response entries are plain numbers and still count as three examples, so the count is
    // the length of the list and not of its valid objects. The script text is a bare string here,
    // not a list of lines.
    auto c = convert(R"({"request":null,"description":"d","response":[1,2,3],
        "event":[{"listen":"test","script":{"exec":"t"}}]})");
    EXPECT_EQ(c.request.method, "GET");
    EXPECT_EQ(c.request.url, "");
    EXPECT_EQ(c.request.auth.type, "inherit");
    EXPECT_EQ(c.request.description, "d");
    EXPECT_EQ(c.request.scripts.test, "t");
    EXPECT_EQ(c.request.examples, 3u);
    // Comparing the whole list also proves that nothing else was warned about.
    EXPECT_EQ(c.notes.warnings, std::vector<std::string> {"The request has no data; created an empty GET request"});
}

TEST(ItemConversion, RequestAsText)
{
    auto c = convert(R"({"request":"{{host}}/x?a=1&b","response":{}})");
    EXPECT_EQ(c.request.url, "{{host}}/x?a=1&b");
    // The rows come from the query of the text: "a=1" gives a key and a value, while "b" has no
    // equals sign and gets an empty value.
    EXPECT_EQ(c.request.params, (std::vector<KeyValue> {{.key = "a", .value = "1"}, {.key = "b"}}));
    EXPECT_EQ(c.request.body.mode, "none");
    // A response that is an object and not a list counts as no examples.
    EXPECT_EQ(c.request.examples, 0u);
}

TEST(ItemConversion, Methods)
{
    // The method is trimmed and put in upper case. What is blank after trimming, or not a string,
    // falls back to GET instead of becoming "" or "5".
    EXPECT_EQ(convert(R"({"request":{"method":" patch "}})").request.method, "PATCH");
    EXPECT_EQ(convert(R"({"request":{"method":"  "}})").request.method, "GET");
    EXPECT_EQ(convert(R"({"request":{"method":5}})").request.method, "GET");
}

TEST(ItemConversion, UrlObjects)
{
    auto raw = convert(R"({"request":{"url":{"raw":"{{base}}/users/:id","variable":[{"key":"id","value":"7"}]}}})");
    EXPECT_EQ(raw.request.path_variables, (std::vector<KeyValue> {{.key = "id", .value = "7"}}));

    // Without "raw" the URL is built from its parts: host pieces joined by dots, then the port,
    // then path segments given as strings or as objects with a "value". The disabled b is left out
    // of the URL but keeps its row in params, and c, having no value, is written without an equals
    // sign.
    auto parts = convert(R"({"request":{"url":{"protocol":"https","host":["{{h1}}","{{h2}}"],"port":"8443",
        "path":["v1",{"value":":id"}],"query":[{"key":"a","value":"1"},{"key":"b","disabled":true},{"key":"c"}],
        "hash":"top"}}})");
    EXPECT_EQ(parts.request.url, "https://{{h1}}.{{h2}}:8443/v1/:id?a=1&c#top");
    EXPECT_EQ(keys(parts.request.params), (std::vector<std::string> {"a", "b", "c"}));
    EXPECT_FALSE(parts.request.params[1].enabled);
    EXPECT_EQ(keys(parts.request.path_variables), std::vector<std::string> {"id"});

    // With both forms present, the URL is taken from "raw" and the rows from the query list, so
    // the two may differ: x=1 stays in the URL while params holds y.
    auto query = convert(R"({"request":{"url":{"raw":"{{base}}/p?x=1","query":[{"key":"y","value":"2"}]}}})");
    EXPECT_EQ(query.request.url, "{{base}}/p?x=1");
    EXPECT_EQ(keys(query.request.params), std::vector<std::string> {"y"});

    // An empty "raw" still counts as given, so the host is not used to build a URL.
    EXPECT_EQ(convert(R"({"request":{"url":{"raw":"","host":"h"}}})").request.url, "");

    // Variables inside segments as the page reads them: after a character no name holds.
    auto segments = convert(
        R"({"request":{"url":"{{scheme}}://{{host}}:3000/a/:b-c/:d.e/:/:f_1/:x...:y/12:30/:n:undo"}})");
    // ":d.e" ends at the dot and gives d, while ":b-c" keeps its hyphen. The colon in "12:30"
    // follows a digit and the one before "undo" follows the n, so neither starts a variable. The
    // port and the bare "/:/" give no row either.
    EXPECT_EQ(keys(segments.request.path_variables), (std::vector<std::string> {"b-c", "d", "f_1", "x", "y", "n"}));
}

TEST(ItemConversion, RawBodyLanguage)
{
    // The Content-Type header wins over the language option: the option says JSON, yet the body
    // becomes xml.
    auto xml = convert(R"({"request":{"header":[{"key":"Content-Type","value":"application/xhtml+xml"}],
        "body":{"mode":"raw","raw":"<a/>","options":{"raw":{"language":"JSON"}}}}})");
    EXPECT_EQ(xml.request.body.language, "xml");
    auto named = convert(R"({"request":{"body":{"mode":"raw","raw":"x","options":{"raw":{"language":"html"}}}}})");
    EXPECT_EQ(named.request.body.language, "html");
    // A raw body given as an object is written out as indented JSON, but its language stays
    // "text"; it is not inferred from the content.
    auto object = convert(R"({"request":{"body":{"mode":"raw","raw":{"a":1}}}})");
    EXPECT_EQ(object.request.body.raw, "{\n  \"a\": 1\n}");
    EXPECT_EQ(object.request.body.language, "text");
    auto modeless = convert(R"({"request":{"body":{"raw":"x"}}})");
    EXPECT_EQ(modeless.request.body.mode, "raw");
    EXPECT_EQ(modeless.request.body.raw, "x");
}

TEST(ItemConversion, UnsupportedAndDisabledBodies)
{
    auto binary = convert(R"({"request":{"body":{"mode":"binary","disabled":true}}})");
    EXPECT_EQ(binary.request.body.mode, "none");
    // One warning and not two: for an unsupported mode, the note about a body turned off is not
    // added as well.
    EXPECT_EQ(binary.notes.warnings,
        std::vector<std::string> {"Body mode \"binary\" is not supported; the body is kept but not sent"});

    auto off = convert(
        R"({"request":{"body":{"mode":"urlencoded","urlencoded":[{"key":"k","value":"v"}],"disabled":true}}})");
    // Turning a body off changes the mode alone. The rows stay, so the content is not lost.
    EXPECT_EQ(off.request.body.mode, "none");
    EXPECT_EQ(off.request.body.urlencoded.size(), 1u);
    EXPECT_EQ(
        off.notes.warnings, std::vector<std::string> {"The body was turned off in Postman; it is kept but not sent"});
}

TEST(ItemConversion, FormFieldsAndFileReferences)
{
    // Covers a src list with a number in it, an empty list, a src on a text field, and an entry
    // that is no object and so gets no row.
    auto c = convert(R"({"request":{"body":{"mode":"formdata","formdata":[
        {"key":"f","type":"file","src":["/a",3,"/b"],"value":"v"},
        {"key":"g","type":"file","src":[]},
        {"key":"t","value":"x","src":"/c","disabled":true},
        "skipped"]}}})");
    const auto& fields = c.request.body.formdata;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].kind, "file");
    // A file field drops its "value"; the paths are what counts.
    EXPECT_EQ(fields[0].value, "");
    EXPECT_EQ(fields[0].files, (std::vector<std::string> {"/a", "/b"}));
    EXPECT_EQ(fields[2].kind, "text");
    EXPECT_EQ(fields[2].files, std::vector<std::string> {"/c"});
    EXPECT_FALSE(fields[2].enabled);
    // Counted by field and not by path: f holds two paths and adds one, while g, without paths,
    // and t, a disabled text field, add nothing.
    EXPECT_EQ(c.files, 1u);

    auto file = convert(R"({"request":{"body":{"mode":"file","file":{"src":""}}}})");
    EXPECT_EQ(file.request.body.file, "");
    // An empty src in file mode still counts as a file reference, and the body holds an empty path
    // rather than no path.
    EXPECT_EQ(file.files, 1u);
}

TEST(ItemConversion, WebsocketExtension)
{
    // The extension overrides the ordinary request: POST becomes WS and the raw body gives way to
    // the default one. A message that is no object becomes a default message instead of being
    // skipped, so positions in the list stay the same.
    auto c = convert(R"({"request":{"method":"POST","body":{"mode":"raw","raw":"x"}},
        "_larkspire":{"protocol":"websocket","messages":[{"name":"n","body":"b","format":"json"},5]}})");
    EXPECT_EQ(c.request.method, "WS");
    EXPECT_EQ(c.request.protocol, documents::RequestProtocol::Websocket);
    EXPECT_EQ(c.request.body, documents::default_body());
    ASSERT_EQ(c.request.messages.size(), 2u);
    EXPECT_EQ(c.request.messages[0], (documents::SavedMessage {"n", "b", "json"}));
    EXPECT_EQ(c.request.messages[1], documents::SavedMessage {});

    // The protocol name is matched by exact case, so "WebSocket" leaves a plain HTTP request.
    auto other = convert(R"({"request":{},"_larkspire":{"protocol":"WebSocket"}})");
    EXPECT_EQ(other.request.protocol, documents::RequestProtocol::Http);
}

TEST(ItemConversion, SettingsAndKeptSettings)
{
    auto c = convert(R"({"request":{},"protocolProfileBehavior":{"followRedirects":false,"strictSSL":"yes",
        "maxRedirects":3,"insecureHTTPParser":true}})");
    EXPECT_EQ(c.request.settings.follow_redirects, false);
    // A known setting with a value that is not a boolean stays unset, and it is not listed among
    // the kept keys below either.
    EXPECT_EQ(c.request.settings.strict_ssl, std::nullopt);
    EXPECT_EQ(c.notes.kept_settings_requests, 1u);
    EXPECT_EQ(c.notes.kept_setting_keys, (std::set<std::string> {"insecureHTTPParser", "maxRedirects"}));
}

} // namespace
} // namespace lk::postman
