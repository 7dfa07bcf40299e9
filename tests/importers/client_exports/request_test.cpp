// Bodies, authorization, URLs, kept scripts and whole request items.
#include <gtest/gtest.h>

#include "importers/client_exports/authorization.h"
#include "importers/client_exports/import_source.h"
#include "importers/client_exports/request_body.h"
#include "importers/client_exports/request_items.h"
#include "importers/client_exports/request_url.h"

namespace lk::importers::client_exports {
namespace {

// Most cases run as V4. Hopp covers the places where field names or template syntax differ, and V5
// is used once, to show that saved responses are not read from that format.
constexpr auto V4 = ExportKind::InsomniaV4;
constexpr auto V5 = ExportKind::InsomniaV5;
constexpr auto Hopp = ExportKind::HoppscotchCollection;

// The text has to be valid JSON, because the result is unwrapped without a check. The word none
// that item_of returns for a skipped request therefore cannot be passed in here.
Json parsed(std::string_view text) { return parse_json(text).release_value(); }

// Writes each note as its kind, an @ and its text, followed by a space, in the order of recording.
// One string comparison then checks kinds, texts, order and count together, and the expected
// strings need that trailing space.
std::string note_list(const ConversionState& state)
{
    // Indexed by the numeric value of note.kind, so the names have to stand in the order of the
    // enum. A kind inserted there without a change here would show up under a wrong name, or read
    // past the end of the array.
    static constexpr const char* names[] = {
        "ScriptsKept", "TemplateExpressions", "FolderVariables", "FileAttachment", "UnsupportedItem", "TokenPrefix"};
    std::string out;
    for (const auto& note : state.notes)
        out += std::string(names[static_cast<int>(note.kind)]) + "@" + note.text + " ";
    return out;
}

TEST(ClientExportBodies, ModesByContentType)
{
    // The request field holds the whole request, not just its body, because body_to_postman looks
    // up the body key itself. The notes are in the form that note_list writes.
    struct Case {
        ExportKind kind;
        std::string request;
        std::string body; // "none" for no body
        std::string notes;
    };
    // The type is matched without outer spaces, letter case or parameters, so "
    // Multipart/Form-Data; boundary=x" is a form. Form params win over text: z=9 is dropped when p
    // is listed. In a=1&b=x+y&&c the empty pair disappears, the plus becomes a space and c gets an
    // empty value. GraphQL text is unpacked if it is JSON with a query; otherwise the whole text
    // becomes the query. Empty text makes a raw body when a type is given and no body without one.
    // Text that is not a string, such as 5, gives no body.
    const Case cases[] = {
        {V4, R"({"body": {"mimeType": "application/json; charset=utf-8", "text": "{\"a\": 1}"}})",
            R"({"mode":"raw","raw":"{\"a\": 1}","options":{"raw":{"language":"json"}}})", ""},
        {V4, R"({"body": {"mimeType": " Multipart/Form-Data; boundary=x", "params": [{"name": "a", "value": "1"},
            {"name": "f", "type": "file", "fileName": "/tmp/a.png", "contentType": "image/png"}]}})",
            R"({"mode":"formdata","formdata":[{"key":"a","value":"1","disabled":false,"description":"","type":"text"},)"
            R"({"key":"f","value":"","disabled":false,"description":"","type":"file","src":"/tmp/a.png","contentType":"image/png"}]})",
            "FileAttachment@r "},
        {Hopp, R"({"body": {"contentType": "multipart/form-data", "body": [{"key": "f", "value": []}]}})",
            R"({"mode":"formdata","formdata":[{"key":"f","value":"[]","disabled":false,"description":"","type":"file","src":""}]})",
            "FileAttachment@r "},
        {V4, R"({"body": {"mimeType": "multipart/form-data"}})", R"({"mode":"formdata","formdata":[]})", ""},
        {V4, R"({"body": {"mimeType": "application/x-www-form-urlencoded", "text": "a=1&b=x+y&&c"}})",
            R"({"mode":"urlencoded","urlencoded":[{"key":"a","value":"1"},{"key":"b","value":"x y"},{"key":"c","value":""}]})",
            ""},
        {V4,
            R"({"body": {"mimeType": "application/x-www-form-urlencoded", "text": "z=9", "params": [{"name": "p", "value": "{{ _.v }}"}]}})",
            R"({"mode":"urlencoded","urlencoded":[{"key":"p","value":"{{v}}","disabled":false,"description":""}]})",
            ""},
        {V4,
            R"({"body": {"mimeType": "application/graphql", "text": "{\"query\": \"{ a }\", \"variables\": {\"x\": 1}}"}})",
            R"({"mode":"graphql","graphql":{"query":"{ a }","variables":"{\"x\":1}"}})", ""},
        {V4, R"({"body": {"mimeType": "application/graphql", "text": "{ users { id } }"}})",
            R"({"mode":"graphql","graphql":{"query":"{ users { id } }","variables":""}})", ""},
        {V4, R"({"body": {"mimeType": "application/graphql", "text": "{\"variables\": null}"}})",
            R"({"mode":"graphql","graphql":{"query":"{\"variables\": null}","variables":""}})", ""},
        {V4, R"({"body": {"mimeType": "application/octet-stream", "fileName": "/data.bin"}})",
            R"({"mode":"file","file":{"src":"/data.bin"}})", "FileAttachment@r "},
        {V4, R"({"body": {"mimeType": "application/octet-stream", "text": "abc"}})",
            R"({"mode":"raw","raw":"abc","options":{"raw":{"language":"text"}}})", ""},
        {V4, R"({"body": {"mimeType": "binary"}})", R"({"mode":"file","file":{"src":""}})", "FileAttachment@r "},
        {V4, R"({"body": {"mimeType": "text/plain", "text": ""}})",
            R"({"mode":"raw","raw":"","options":{"raw":{"language":"text"}}})", ""},
        {V4, R"({"body": {"text": ""}})", "none", ""},
        {V4, R"({"body": {"mimeType": "text/plain", "text": 5}})", "none", ""},
        {V4, R"({"body": {"text": "hello"}})", R"({"mode":"raw","raw":"hello","options":{"raw":{"language":"text"}}})",
            ""},
        {Hopp, R"({"body": {"contentType": "application/json", "body": "{\"a\": \"<<x>>\"}"}})",
            R"({"mode":"raw","raw":"{\"a\": \"{{x}}\"}","options":{"raw":{"language":"json"}}})", ""},
        {V4, R"({"body": null})", "none", ""},
        {V4, R"({})", "none", ""},
    };
    // A new state for each case keeps the notes of one request out of the next comparison.
    for (const auto& c : cases) {
        ConversionState state(c.kind);
        // The last argument is the name that notes are filed under, which is why the expected ones
        // end in @r.
        auto converted = body_to_postman(state, parsed(c.request), "r");
        // The comparison is on the written text, so the order of the keys counts as well as their
        // values.
        EXPECT_EQ(converted.body ? write_json(*converted.body) : "none", c.body) << c.request;
        EXPECT_EQ(note_list(state), c.notes) << c.request;
    }
    ConversionState state(V4);
    // The content type comes back whole, parameters included, although the mode was chosen without
    // them. The generated Content-Type header depends on this to keep its charset.
    EXPECT_EQ(body_to_postman(
                  state, parsed(R"({"body": {"mimeType": "application/json; charset=utf-8", "text": "{}"}})"), "r")
                  .content_type,
        "application/json; charset=utf-8");
}

TEST(ClientExportAuth, KindsAndSwitches)
{
    struct Case {
        ExportKind kind;
        std::string source;
        std::string auth; // "none" for no auth
    };
    // Each format has its own switch: Insomnia reads disabled, so authActive false has no effect
    // there. Basic, bearer and API key are rebuilt field by field, while the other types are
    // copied whole under the mapped name, as with iam to awsv4. Type names are matched exactly, so
    // Basic with a capital goes through as an unknown type. An API key goes to the query for
    // QUERY_PARAMS, but Query leaves it in the header. A missing result (inherit, an empty type,
    // no object) differs from noauth, which type none gives.
    const Case cases[] = {
        // Turned off: nothing is sent, the values stay.
        {V4, R"({"authentication": {"type": "basic", "disabled": true, "username": "u"}})",
            R"({"type":"noauth","basic":{"username":"u","password":""}})"},
        {Hopp, R"({"auth": {"authType": "bearer", "authActive": false, "token": "t"}})",
            R"({"type":"noauth","bearer":{"token":"t"}})"},
        {V4, R"({"authentication": {"type": "oauth2", "disabled": true, "clientId": "c"}})", R"({"type":"noauth"})"},
        {V4, R"({"authentication": {"type": "bearer", "authActive": false, "token": "{{ _.t }}"}})",
            R"({"type":"bearer","bearer":{"token":"{{t}}"}})"},
        {V4, R"({"authentication": {"type": "inherit"}})", "none"},
        {V4, R"({"authentication": {"type": ""}})", "none"},
        {V4, R"({"authentication": "basic"})", "none"},
        {V4, R"({"authentication": {"type": "Basic", "username": "u"}})",
            R"({"type":"Basic","Basic":{"type":"Basic","username":"u"}})"},
        {V4, R"({"authentication": {"type": "api-key", "key": "k", "value": "v", "addTo": "QUERY_PARAMS"}})",
            R"({"type":"apikey","apikey":{"key":"k","value":"v","in":"query"}})"},
        {V4, R"({"authentication": {"type": "apikey", "key": "k", "value": "v", "addTo": "Query"}})",
            R"({"type":"apikey","apikey":{"key":"k","value":"v","in":"header"}})"},
        {V4, R"({"authentication": {"type": "oauth-2", "grantType": "code"}})",
            R"({"type":"oauth2","oauth2":{"type":"oauth-2","grantType":"code"}})"},
        {V4, R"({"authentication": {"type": "iam", "region": "r"}})",
            R"({"type":"awsv4","awsv4":{"type":"iam","region":"r"}})"},
        {V4, R"({"authentication": {"type": "jwt-bearer"}})", R"({"type":"jwt","jwt":{"type":"jwt-bearer"}})"},
        {V4, R"({"authentication": {"type": "digest"}})", R"({"type":"digest","digest":{"type":"digest"}})"},
        {V4, R"({"authentication": {"type": "basic", "username": 7}})",
            R"({"type":"basic","basic":{"username":"7","password":""}})"},
        {V4, R"({"authentication": {"type": "none"}})", R"({"type":"noauth"})"},
        {Hopp, R"({"auth": {"authType": "basic", "username": "<<u>>", "password": "p"}})",
            R"({"type":"basic","basic":{"username":"{{u}}","password":"p"}})"},
    };
    for (const auto& c : cases) {
        auto auth = auth_to_postman(c.kind, parsed(c.source));
        EXPECT_EQ(auth ? write_json(*auth) : "none", c.auth) << c.source;
    }
}

// A folder has three possible answers: a ready Authorization value of its own, nothing, which also
// stops the value from above, or the value from above unchanged.
TEST(ClientExportAuth, FolderPrefixHandedDown)
{
    const std::optional<std::string> above = "Key up";
    // Each folder is asked with "Key up" arriving from its parent, so a result of "Key up" means
    // passed on and an empty one means stopped.
    auto value = [&](std::string_view folder) { return inherited_authorization_value(V4, parsed(folder), above); };
    // The prefix is trimmed and the token's template rewritten before the two are joined with one
    // space.
    EXPECT_EQ(
        value(R"({"authentication": {"type": "bearer", "prefix": " Token ", "token": "{{ _.t }}"}})"), "Token {{t}}");
    // A blank prefix calls for no special header, but the folder still has bearer auth of its own,
    // so the value from above must not reach its requests.
    EXPECT_EQ(value(R"({"authentication": {"type": "bearer", "prefix": "  ", "token": "t"}})"), std::nullopt);
    // Compared without case, this is the usual bearer scheme, which ordinary bearer auth can
    // express without a ready-made value.
    EXPECT_EQ(value(R"({"authentication": {"type": "bearer", "prefix": "BEARER", "token": "t"}})"), std::nullopt);
    // Auth that is switched off also stops the value from above; passing it on would send
    // credentials from a folder that turned them off.
    EXPECT_EQ(value(R"({"authentication": {"type": "bearer", "prefix": "Token", "disabled": true}})"), std::nullopt);
    EXPECT_EQ(value(R"({"authentication": {"type": "inherit"}})"), above);
    EXPECT_EQ(value(R"({"name": "no auth"})"), above);
    // For Hoppscotch the value from above comes back untouched, even though this folder has basic
    // auth of its own.
    EXPECT_EQ(inherited_authorization_value(Hopp, parsed(R"({"auth": {"authType": "basic"}})"), above), above);
}

TEST(ClientExportUrls, RawAndQuery)
{
    struct Case {
        std::string request;
        std::string url;
    };
    // Empty pairs and a bare ? or # at the end are dropped, and parameters go before the fragment.
    // A listed parameter already in the URL is not added again, but matching is one for one: with
    // x=1 in the URL and two listed, the second is appended, giving x=1&x=1. The matched row stays
    // as the URL gave it, without the description. An empty value is written as a bare k, which
    // does not match k= in the URL, so both stay. Disabled or nameless parameters keep their row
    // but stay out of raw. Names and values are percent-encoded in raw only.
    const Case cases[] = {
        {R"({"url": "/p?x=1&&y=2#top"})",
            R"({"raw":"/p?x=1&y=2#top","query":[{"key":"x","value":"1"},{"key":"y","value":"2"}],"variable":[]})"},
        {R"({"url": "/p?"})", R"({"raw":"/p","query":[],"variable":[]})"},
        {R"({"url": "/p#"})", R"({"raw":"/p","query":[],"variable":[]})"},
        {R"({})", R"({"raw":"","query":[],"variable":[]})"},
        {R"({"url": "/p?x=1", "parameters": [{"name": "x", "value": "1", "description": "d"}]})",
            R"({"raw":"/p?x=1","query":[{"key":"x","value":"1"}],"variable":[]})"},
        {R"({"url": "/p?x=1", "parameters": [{"name": "x", "value": "1"}, {"name": "x", "value": "1"}]})",
            R"({"raw":"/p?x=1&x=1","query":[{"key":"x","value":"1"},{"key":"x","value":"1","disabled":false,"description":""}],"variable":[]})"},
        {R"({"url": "/p", "parameters": [{"name": "a&b", "value": "c#d"}]})",
            R"({"raw":"/p?a%26b=c%23d","query":[{"key":"a&b","value":"c#d","disabled":false,"description":""}],"variable":[]})"},
        {R"({"url": "/p?k=", "parameters": [{"name": "k", "value": ""}]})",
            R"({"raw":"/p?k=&k","query":[{"key":"k","value":""},{"key":"k","value":"","disabled":false,"description":""}],"variable":[]})"},
        {R"({"url": "/p", "parameters": [{"name": "off", "value": "1", "disabled": true}, {"name": "", "value": "v"}]})",
            R"({"raw":"/p","query":[{"key":"off","value":"1","disabled":true,"description":""},{"key":"","value":"v","disabled":false,"description":""}],"variable":[]})"},
        {R"({"url": "{{ _.base }}/p#sec", "parameters": [{"name": "q", "value": "1"}], "pathParameters": [{"name": "id", "value": "7"}]})",
            R"({"raw":"{{base}}/p?q=1#sec","query":[{"key":"q","value":"1","disabled":false,"description":""}],"variable":[{"key":"id","value":"7","disabled":false,"description":""}]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_json(build_request_url(V4, parsed(c.request))), c.url) << c.request;
    // Hoppscotch names the same parts endpoint and params. Comparing raw alone is enough to show
    // that both were read and the template rewritten.
    EXPECT_EQ(build_request_url(Hopp,
                  parsed(R"({"endpoint": "<<b>>/x", "params": [{"key": "a", "value": "1", "active": true}]})"))["raw"],
        "{{b}}/x?a=1");
}

TEST(ClientExportScripts, KeptTextsAndFolderData)
{
    struct Case {
        std::string source;
        FolderData folder_data;
        std::string kept;
        std::string notes;
    };
    // The presence of a key decides, not its content: a null afterResponseScript hides testScript,
    // and a null scripts.preRequest hides preRequestScript. Blank scripts are left out, but a kept
    // one is stored character for character, leading line breaks included. Folder data is taken
    // with FolderData::Keep and only when not empty, so {} and [] leave neither data nor a note.
    // When both kinds are present, the script note comes before the folder one.
    const Case cases[] = {
        {R"({"scripts": {"preRequest": "  ", "afterResponse": "x();"}})", FolderData::Skip,
            R"({"afterResponse":"x();"})", "ScriptsKept@n "},
        {R"({"afterResponseScript": "a();", "testScript": "t();"})", FolderData::Skip, R"({"afterResponse":"a();"})",
            "ScriptsKept@n "},
        {R"({"testScript": "t();"})", FolderData::Skip, R"({"afterResponse":"t();"})", "ScriptsKept@n "},
        {R"({"afterResponseScript": null, "testScript": "t();"})", FolderData::Skip, "{}", ""},
        {R"({"scripts": {"preRequest": null}, "preRequestScript": "p();"})", FolderData::Skip, "{}", ""},
        {R"({"preRequestScript": "\n\nrun();"})", FolderData::Skip, R"({"preRequest":"\n\nrun();"})", "ScriptsKept@n "},
        {R"({"environment": {}, "variables": []})", FolderData::Keep, "{}", ""},
        {R"({"environment": {"a": 1}})", FolderData::Keep, R"({"environment":{"a":1}})", "FolderVariables@n "},
        {R"({"environment": {"a": 1}})", FolderData::Skip, "{}", ""},
        {R"({"preRequestScript": "p();", "kvPairData": [1]})", FolderData::Keep,
            R"({"preRequest":"p();","kvPairData":[1]})", "ScriptsKept@n FolderVariables@n "},
    };
    for (const auto& c : cases) {
        ConversionState state(V4);
        // This call also records the notes, so it has to come before note_list reads the state.
        EXPECT_EQ(write_json(collect_import_source(state, parsed(c.source), "n", c.folder_data)), c.kept) << c.source;
        EXPECT_EQ(note_list(state), c.notes) << c.source;
    }
}

// Converts one request with a state of its own and returns its text, or none when the converter
// skips it. Inherited headers and authorization are empty unless a test passes them.
std::string item_of(
    ExportKind kind, std::string_view request, const Inherited& inherited = {}, std::string* notes = nullptr)
{
    ConversionState state(kind);
    auto item = request_to_item(state, parsed(request), inherited);
    // Copied whether or not an item came out, since a skipped request is explained by its note
    // alone.
    if (notes)
        *notes = note_list(state);
    return item ? write_json(*item) : "none";
}

TEST(ClientExportRequests, SkippedRequestsAreNoted)
{
    // Requests are skipped for a missing or empty method, for the types graphql, grpc and
    // websocket, and for having a reflectionApi key at all, even with a null value.
    for (const char* request :
        {R"({"name": "r", "url": "/x"})", R"({"name": "r", "method": ""})",
            R"({"name": "r", "method": "GET", "type": "graphql"})", R"({"name": "r", "method": "GET", "type": "grpc"})",
            R"({"name": "r", "method": "GET", "type": "websocket"})",
            R"({"name": "r", "method": "GET", "reflectionApi": null})"}) {
        std::string notes;
        EXPECT_EQ(item_of(V4, request, {}, &notes), "none") << request;
        EXPECT_EQ(notes, "UnsupportedItem@r ") << request;
    }
    std::string notes;
    // A request that is not even an object is still noted, under the fallback name HTTP.
    item_of(V4, "5", {}, &notes);
    EXPECT_EQ(notes, "UnsupportedItem@HTTP ");
    // The type is compared with case, so GraphQL does not count as the unsupported graphql and the
    // request is converted.
    EXPECT_NE(item_of(V4, R"({"method": "GET", "type": "GraphQL"})"), "none");
}

TEST(ClientExportRequests, WholeItem)
{
    // The smallest item: a blank name falls back to HTTP, and the header list and description are
    // written even when empty, while body, auth, scripts and settings are left out.
    EXPECT_EQ(item_of(V4, R"({"name": " ", "method": "GET"})"),
        R"({"name":"HTTP","request":{"method":"GET","url":{"raw":"","query":[],"variable":[]},"header":[],"description":""}})");
    std::string notes;
    // One request that makes the steps meet: a disabled header, a prefixed token, a template tag,
    // a script, and old and new settings side by side.
    auto item = item_of(V4, R"({"name": "r", "method": "get", "url": "{{ _.h }}/{% uuid %}",
        "headers": [{"name": "Content-Type", "value": "x", "disabled": true}],
        "body": {"mimeType": "application/json", "text": "{}"}, "description": "d",
        "authentication": {"type": "bearer", "prefix": "Token", "token": "{{ _.t }}"},
        "scripts": {"preRequest": "p();"}, "settings": {"followRedirects": "global", "cookies": {"send": false}},
        "settingFollowRedirects": "on"})",
        {}, &notes);
    // The disabled Content-Type does not count as set, so a second, enabled one is added from the
    // body. The prefixed token becomes a header, and auth has to turn into noauth so that it does
    // not supply an Authorization of its own. The script is kept twice: as written, and as an
    // event with each line commented out. The nested followRedirects value global adds no setting
    // and still hides the older "on". Postman drops the body of a GET unless disableBodyPruning is
    // set.
    EXPECT_EQ(item,
        R"({"name":"r","request":{"method":"get","url":{"raw":"{{h}}/{% uuid %}","query":[],"variable":[]},)"
        R"("header":[{"key":"Content-Type","value":"x","disabled":true,"description":""},{"key":"Content-Type","value":"application/json"},)"
        R"({"key":"Authorization","value":"Token {{t}}"}],"description":"d","body":{"mode":"raw","raw":"{}","options":{"raw":{"language":"json"}}},)"
        R"("auth":{"type":"noauth"}},"_larkspire_import_source":{"preRequest":"p();"},)"
        R"("event":[{"listen":"prerequest","script":{"type":"text/javascript","exec":["// Imported from Insomnia and )"
        R"(commented out so that it does not run: review it, adapt it to pm.*, then remove the \"// \" before each )"
        R"(line.","// p();"]}}],)"
        R"("protocolProfileBehavior":{"disableBodyPruning":true,"disableCookies":true}})");
    // The order follows the steps of the conversion, so reordering them changes this string even
    // if the item stays the same.
    EXPECT_EQ(notes, "TokenPrefix@r ScriptsKept@r TemplateExpressions@r ");
}

TEST(ClientExportRequests, HeadersAndAuthorizationFromFolders)
{
    // The first member holds the folders' header rows, already in converted form; the second is
    // the Authorization value that inherited_authorization_value would hand down.
    Inherited inherited {
        {parsed(R"({"key": "Accept", "value": "a", "disabled": false, "description": ""})")}, "Token up"};
    // Header names match without case, so accept replaces the inherited Accept. With no auth of
    // its own, the request also gets the folder's Authorization value as a header.
    EXPECT_EQ(parsed(item_of(V4, R"({"method": "GET", "headers": [{"name": "accept", "value": "b"}]})",
                  inherited))["request"]["header"]
                  .dump(),
        R"([{"key":"accept","value":"b","disabled":false,"description":""},{"key":"Authorization","value":"Token up"}])");
    auto own_basic = parsed(
        item_of(V4, R"({"method": "GET", "authentication": {"type": "basic", "username": "u"}})", inherited));
    // The one header left is the inherited Accept. Auth of the request's own shuts out the
    // folder's Authorization value, which would otherwise compete with basic.
    EXPECT_EQ(own_basic["request"]["header"].size(), 1u);
    EXPECT_EQ(own_basic["request"]["auth"]["type"], "basic");
    // The prefix bEaReR is just the usual scheme in another case, so the token stays in auth and
    // no header is written.
    auto plain = parsed(
        item_of(V4, R"({"method": "GET", "authentication": {"type": "bearer", "prefix": "bEaReR", "token": "t"}})"));
    EXPECT_EQ(plain["request"]["auth"].dump(), R"({"type":"bearer","bearer":{"token":"t"}})");
    EXPECT_TRUE(plain["request"]["header"].empty());
    auto kept_header = parsed(
        item_of(V4, R"({"method": "GET", "headers": [{"name": "authorization", "value": "mine"}]})", inherited));
    // Accept and the request's own authorization header, with no third one generated. Auth is
    // still noauth, so the header that was typed in is what counts.
    EXPECT_EQ(kept_header["request"]["header"].size(), 2u);
    EXPECT_EQ(kept_header["request"]["auth"].dump(), R"({"type":"noauth"})");
}

TEST(ClientExportRequests, ContentTypeHeaderOnlyWhereTheBodyNeedsIt)
{
    struct Case {
        std::string mime_type;
        bool header;
    };
    // The charset has to survive into the header, so the full type is compared below and not just
    // its first part.
    const Case cases[] = {
        {"application/json", true},
        {"text/plain; charset=utf-8", true},
        {"multipart/form-data", false},
        // The boundary of a form comes from the send, never from the export.
        {" Multipart/Form-Data; boundary=x", false},
        {"application/graphql", false},
        {"application/GraphQL; charset=utf-8", false},
        {"binary", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The type is pasted into JSON text as it stands, so a case must not contain quotes or
        // backslashes. No headers are given, which means that any header counted below was
        // generated from the body.
        auto item = parsed(
            item_of(V4, R"({"method": "POST", "body": {"mimeType": ")" + c.mime_type + R"(", "text": "x"}})"));
        EXPECT_EQ(item["request"]["header"].size(), c.header ? 1u : 0u) << c.mime_type;
        // Without this condition the lookup would index into an empty list for the cases that
        // expect no header.
        if (c.header) {
            EXPECT_EQ(
                item["request"]["header"][0].dump(), R"({"key":"Content-Type","value":")" + c.mime_type + R"("})");
        }
    }
}

TEST(ClientExportRequests, HoppscotchExamplesAndSettings)
{
    auto item = parsed(item_of(Hopp, R"({"name": "r", "method": "POST", "endpoint": "<<u>>",
        "responses": {"ok": {"name": "OK", "code": 200, "body": "b"}}, "settingFollowRedirects": "off"})"));
    EXPECT_EQ(item["protocolProfileBehavior"].dump(), R"({"followRedirects":false})");
    // An assertion that ends the test, because the lines after it read the first element.
    ASSERT_EQ(item["response"].size(), 1u);
    // The example carries the finished request, with its template already rewritten, and not the
    // source from the export.
    EXPECT_EQ(item["response"][0]["originalRequest"], item["request"]);
    EXPECT_EQ(item["response"][0]["name"], "OK");
    // An Insomnia request with a responses key gets no examples, since that key is read for
    // Hoppscotch.
    EXPECT_FALSE(parsed(item_of(V5, R"({"method": "GET", "responses": {"ok": {}}})")).contains("response"));
}

} // namespace
} // namespace lk::importers::client_exports
