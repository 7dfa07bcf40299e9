/*
 * Fixes the stored form of a request: which keys are written, which are left out, how strings are
 * escaped, and which inputs are refused with which message. Records are written to text, read back
 * from that text and from its parsed value, and written again, and each step must agree. Tables of
 * inputs then drive the text reader, whose errors carry a position, and the value reader, whose
 * errors do not. The value table also runs through the argument type used by commands, which has
 * to give the same messages.
 */
#include <string>

#include <gtest/gtest.h>

#include "dispatch/json_arg.h"
#include "documents/request_data.h"

namespace lk::documents {
namespace {

// protocol and messages are absent because Http and an empty list are left out when written. Unset
// settings and the unset body file behave differently: their keys stay and hold null.
const char* const default_text =
    R"({"method":"GET","url":"","params":[],"pathVariables":[],"headers":[],)"
    R"("body":{"mode":"none","raw":"","language":"json","urlencoded":[],"formdata":[],"file":null,"graphqlQuery":"","graphqlVariables":""},)"
    R"("auth":{"type":"inherit","bearerToken":"","basicUsername":"","basicPassword":"","apikeyKey":"","apikeyValue":"","apikeyIn":"header"},)"
    R"("description":"","scripts":{"prerequest":"","test":""},)"
    R"("settings":{"followRedirects":null,"strictSsl":null,"disableBodyPruning":null,"disableCookies":null},"examples":0})";

// Gives each of the thirteen top-level fields a value other than its default, so a field dropped
// by the writer or by a reader breaks the round trip.
RequestData full_request()
{
    RequestData request;
    // Lower case has to survive the round trip: the document keeps the method as it was given.
    request.method = "post";
    request.url = "{{base}}/users/:userId?q=1";
    request.params = {
        {.key = "q", .value = "1"}, {.key = "off", .value = "", .enabled = false, .description = "unused"}};
    request.path_variables = {{.key = "userId", .value = "42"}};
    request.headers = {{.key = "Accept", .value = "application/json", .description = "what we take"}};
    request.body.mode = "formdata";
    request.body.raw = "{\"a\":1}";
    request.body.language = "text";
    request.body.urlencoded = {{.key = "a", .value = "b", .enabled = false}};
    // The first field relies on the default kind, the second sets kind, files and content type, so
    // both the omitted and the written form of the optional keys appear.
    request.body.formdata = {
        {.key = "note", .value = "hi"},
        {.key = "upload",
            .kind = "file",
            .files = {"/tmp/a.bin", "/tmp/b.bin"},
            .content_type = "image/png",
            .description = "two files"},
    };
    request.body.file = "/tmp/body.json";
    request.body.graphql_query = "{ users { id } }";
    request.body.graphql_variables = "{\"n\":1}";
    request.auth.type = "unsupported";
    request.auth.postman_type = "oauth2";
    // 1.0 stands beside 2 so that the number form is checked too: writing 1.0 as 1 would change
    // the record.
    request.auth.postman_raw =
        parse_json(R"({"type":"oauth2","oauth2":[{"key":"n","value":1.0},{"key":"m","value":2}]})").value();
    // Mixes a tab, a line break, two bytes outside ASCII, a slash, quotes and a control character;
    // OmittedKeysAndEscapes looks for their written forms.
    request.description = "tab\there\nline \xc3\xa9 / \"quoted\" \x01";
    request.scripts = {.prerequest = "pm.environment.set('a', 1);\nconsole.log('x');", .test = "pm.test('ok');"};
    // One setting stays unset among set ones, so code that confused unset with false would be
    // caught.
    request.settings = {
        .follow_redirects = false, .strict_ssl = true, .disable_body_pruning = std::nullopt, .disable_cookies = true};
    // This is the largest value an unsigned 32-bit field can hold; the reading table shows that
    // 4294967296 is refused.
    request.examples = 4294967295u;
    request.protocol = RequestProtocol::Websocket;
    request.messages = {
        {.name = "hello", .body = "{\"hi\":1}", .format = "json"}, {.name = "bin", .body = "00 ff", .format = "hex"}};
    return request;
}

TEST(RequestDocument, DefaultDocumentIsWrittenExactly)
{
    EXPECT_EQ(write_request_data(default_request_data()), default_text);
    EXPECT_EQ(default_body(), RequestData {}.body);
}

TEST(RequestDocument, OmittedKeysAndEscapes)
{
    std::string text = write_request_data(full_request());
    // Optional keys are decided row by row: q has no description and omits the key, off has one
    // and writes it. enabled appears in both rows, even when true.
    EXPECT_NE(
        text.find(
            R"("params":[{"key":"q","value":"1","enabled":true},{"key":"off","value":"","enabled":false,"description":"unused"}])"),
        std::string::npos);
    // A plain text field still writes kind and an empty files list; only contentType and
    // description are left out.
    EXPECT_NE(text.find(R"({"key":"note","value":"hi","kind":"text","files":[],"enabled":true})"), std::string::npos);
    EXPECT_NE(
        text.find(
            R"("files":["/tmp/a.bin","/tmp/b.bin"],"enabled":true,"contentType":"image/png","description":"two files"})"),
        std::string::npos);
    EXPECT_NE(text.find(R"("description":"tab\there\nline )"
                        "\xc3\xa9"
                        R"( / \"quoted\" \u0001")"),
        std::string::npos);
    EXPECT_NE(
        text.find(
            R"("apikeyIn":"header","postmanType":"oauth2","postmanRaw":{"type":"oauth2","oauth2":[{"key":"n","value":1.0},{"key":"m","value":2}]}})"),
        std::string::npos);
    EXPECT_NE(
        text.find(
            R"("settings":{"followRedirects":false,"strictSsl":true,"disableBodyPruning":null,"disableCookies":true},"examples":4294967295,"protocol":"websocket","messages":[{"name":"hello")"),
        std::string::npos);

    // protocol and messages are omitted independently of each other. This record ends with
    // protocol and has no messages key; the next one has messages but no protocol key.
    RequestData websocket_alone;
    websocket_alone.protocol = RequestProtocol::Websocket;
    std::string ws = write_request_data(websocket_alone);
    EXPECT_TRUE(ws.ends_with(R"("examples":0,"protocol":"websocket"})")) << ws;

    RequestData http_with_messages;
    http_with_messages.messages = {{.body = "b"}};
    std::string http = write_request_data(http_with_messages);
    EXPECT_TRUE(http.ends_with(R"("examples":0,"messages":[{"name":"","body":"b","format":""}]})")) << http;
}

TEST(RequestDocument, EveryDocumentReadsBackToItself)
{
    RequestData websocket_alone;
    websocket_alone.protocol = RequestProtocol::Websocket;
    RequestData http_with_messages;
    http_with_messages.messages = {{.name = "a"}, {.name = "b"}, {.name = "c"}};
    RequestData unset_and_empty;
    unset_and_empty.settings.strict_ssl = false;
    unset_and_empty.body.formdata = {{.key = "k", .content_type = "", .description = ""}};
    // The free value need not be an object: a bare string is kept as it is, even with no
    // postman_type beside it.
    unset_and_empty.auth.postman_raw = Json("a string");

    const RequestData documents[] = {
        default_request_data(), full_request(), websocket_alone, http_with_messages, unset_and_empty};
    // Two properties are checked for each record: reading gives back an equal record, and writing
    // that record gives the same text, so loading and saving an unchanged document does not alter
    // it.
    for (const auto& document : documents) {
        std::string text = write_request_data(document);
        auto read = parse_request_data(text);
        ASSERT_TRUE(read.ok()) << text << ": " << read.error().display();
        EXPECT_EQ(read.value(), document) << text;
        EXPECT_EQ(write_request_data(read.value()), text);
        // The page hands the same document as a parsed value.
        auto from_value = read_request_data(parse_json(text).value());
        ASSERT_TRUE(from_value.ok()) << from_value.error().message;
        EXPECT_EQ(from_value.value(), document);
    }
}

// A row with failure set must fail with exactly that display text. When written and failure are
// both null, the text only has to read successfully; the values such rows produce are examined in
// ReadValuesTakeTheirDefaults.
struct ReadCase {
    const char* text;
    const char* written; // the document read, written again; null when reading fails
    const char* failure = nullptr;
};

TEST(RequestDocument, StoredTextReadsByTheDocumentRules)
{
    // Type errors name the last character of the bad value: in {"url":null} the null fills columns
    // 8 to 11, so 11 is reported. A null protocol is the exception, reported at 13, where the null
    // begins. The long array has thirteen accepted positions, so its fourteenth item, starting at
    // column 47, counts as trailing. A cut-off object names its last column, 10.
    const ReadCase cases[] = {
        {.text = "{}", .written = default_text},
        {.text = " [ ] ", .written = default_text},
        {.text = R"({"a":1,"b":[{"c":null}],"URL":"x"})", .written = default_text},
        {.text = R"({"params":[{"key":"k"}],"body":{"formdata":[{"key":"f"}],"file":null}})", .written = nullptr},
        {.text = R"(["POST","http://x",[["k","v"]]])", .written = nullptr},
        {.text = R"({"settings":{"strictSsl":false}})", .written = nullptr},
        {.text = R"({"protocol":{"websocket":null}})", .written = nullptr},
        {.text = R"({"examples":4294967295})", .written = nullptr},
        {.text = R"({"url":null})",
            .written = nullptr,
            .failure = "invalid type: null, expected a string at line 1 column 11"},
        {.text = R"({"method":"GET","method":"POST"})",
            .written = nullptr,
            .failure = "duplicate field `method` at line 1 column 25"},
        {.text = R"({"examples":-1})",
            .written = nullptr,
            .failure = "invalid value: integer `-1`, expected u32 at line 1 column 14"},
        {.text = R"({"examples":4294967296})",
            .written = nullptr,
            .failure = "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
        {.text = R"({"examples":2.0})",
            .written = nullptr,
            .failure = "invalid type: floating point `2.0`, expected u32 at line 1 column 15"},
        {.text = R"({"body":{"formdata":[{"files":null}]}})",
            .written = nullptr,
            .failure = "invalid type: null, expected a sequence at line 1 column 34"},
        {.text = R"({"body":{"file":5}})",
            .written = nullptr,
            .failure = "invalid type: integer `5`, expected a string at line 1 column 17"},
        {.text = R"({"params":[null]})",
            .written = nullptr,
            .failure = "invalid type: null, expected struct KeyValue at line 1 column 15"},
        {.text = R"({"params":[{"enabled":1}]})",
            .written = nullptr,
            .failure = "invalid type: integer `1`, expected a boolean at line 1 column 23"},
        {.text = R"({"settings":{"strictSsl":"true"}})",
            .written = nullptr,
            .failure = "invalid type: string \"true\", expected a boolean at line 1 column 31"},
        {.text = R"({"settings":1})",
            .written = nullptr,
            .failure = "invalid type: integer `1`, expected struct RequestSettings at line 1 column 13"},
        {.text = R"({"protocol":"WebSocket"})",
            .written = nullptr,
            .failure = "unknown variant `WebSocket`, expected `http` or `websocket` at line 1 column 23"},
        {.text = R"({"protocol":"ws"})",
            .written = nullptr,
            .failure = "unknown variant `ws`, expected `http` or `websocket` at line 1 column 16"},
        {.text = R"({"protocol":null})", .written = nullptr, .failure = "expected value at line 1 column 13"},
        {.text = R"({"messages":null})",
            .written = nullptr,
            .failure = "invalid type: null, expected a sequence at line 1 column 16"},
        {.text = R"({"messages":[1]})",
            .written = nullptr,
            .failure = "invalid type: integer `1`, expected struct SavedMessage at line 1 column 14"},
        {.text = R"({"messages":[{"name":null}]})",
            .written = nullptr,
            .failure = "invalid type: null, expected a string at line 1 column 25"},
        {.text = R"({"auth":"x"})",
            .written = nullptr,
            .failure = "invalid type: string \"x\", expected struct Auth at line 1 column 11"},
        {.text = R"("GET")",
            .written = nullptr,
            .failure = "invalid type: string \"GET\", expected struct RequestData at line 1 column 5"},
        {.text = "{}\n x", .written = nullptr, .failure = "trailing characters at line 2 column 2"},
        {.text = R"(["GET","",[],[],[],{},{},"",{},{},0,"http",[],"extra"])",
            .written = nullptr,
            .failure = "trailing characters at line 1 column 47"},
        {.text = R"({"url":"a")", .written = nullptr, .failure = "EOF while parsing an object at line 1 column 10"},
        {.text = "{\"url\":\"a\tb\"}",
            .written = nullptr,
            .failure = "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 10"},
    };
    for (const auto& c : cases) {
        auto read = parse_request_data(c.text);
        if (c.failure) {
            ASSERT_TRUE(read.is_error()) << c.text;
            EXPECT_EQ(read.error().display(), c.failure) << c.text;
            // A failed read has no value to write, so the checks below must not run for this row.
            continue;
        }
        ASSERT_TRUE(read.ok()) << c.text << ": " << read.error().display();
        if (c.written) {
            EXPECT_EQ(write_request_data(read.value()), c.written) << c.text;
        }
    }
}

TEST(RequestDocument, ReadValuesTakeTheirDefaults)
{
    // Keys missing from list items take the defaults of the item, not of the request: enabled
    // becomes true and kind becomes text. A null file means the same as a missing one.
    auto fields = parse_request_data(
        R"({"params":[{"key":"k"}],"body":{"formdata":[{"key":"f"}],"file":null},"messages":[{"body":"b"}]})")
                      .value();
    EXPECT_TRUE(fields.params[0].enabled);
    EXPECT_EQ(fields.body.formdata[0].kind, "text");
    EXPECT_TRUE(fields.body.formdata[0].enabled);
    EXPECT_TRUE(fields.body.formdata[0].files.empty());
    EXPECT_FALSE(fields.body.file.has_value());
    EXPECT_EQ(fields.messages[0], (SavedMessage {.name = "", .body = "b", .format = ""}));

    // An array fills fields in the order they are written, here method, url and params, and may
    // stop early. The inner ["k","v"] fills key and value in the same way.
    auto positional = parse_request_data(R"(["POST","http://x",[["k","v"]]])").value();
    EXPECT_EQ(positional.method, "POST");
    EXPECT_EQ(positional.params, (std::vector<KeyValue> {{.key = "k", .value = "v"}}));

    auto settings = parse_request_data(R"({"settings":{"strictSsl":false}})").value();
    EXPECT_EQ(settings.settings, (RequestSettings {.strict_ssl = false}));
    // Setting one option does not remove the others from the text: the three unset ones are
    // written as null.
    EXPECT_NE(
        write_request_data(settings).find(
            R"("settings":{"followRedirects":null,"strictSsl":false,"disableBodyPruning":null,"disableCookies":null})"),
        std::string::npos);

    // A variant may be given as a one-key object holding null as well as by its plain name.
    EXPECT_EQ(parse_request_data(R"({"protocol":{"websocket":null}})").value().protocol, RequestProtocol::Websocket);
    EXPECT_EQ(parse_request_data(R"({"examples":4294967295})").value().examples, 4294967295u);
}

TEST(RequestDocument, NestingLimitCountsTheDocumentButNotUnknownKeys)
{
    // Document (1), auth (2), then the free value: 125 more levels make 127.
    auto with_raw = [](int levels) {
        // The text before the first bracket is 22 characters long, which the expected column below
        // depends on. The count must not be negative, since it is cast to an unsigned length.
        return "{\"auth\":{\"postmanRaw\":" + std::string(static_cast<std::size_t>(levels), '[') +
            std::string(static_cast<std::size_t>(levels), ']') + "}}";
    };
    EXPECT_TRUE(parse_request_data(with_raw(125)).ok());
    // 126 brackets after the two objects reach depth 128, one past the limit of 127. The last
    // opening bracket sits at column 22 + 126 = 148, which is where the error points.
    auto too_deep = parse_request_data(with_raw(126));
    ASSERT_TRUE(too_deep.is_error());
    EXPECT_EQ(too_deep.error().display(), "recursion limit exceeded at line 1 column 148");

    // The 1000 levels under an unknown key are far past the limit but are skipped without
    // counting. url comes after them, so reading it shows that the skip stopped at the matching
    // bracket and normal reading went on.
    std::string deep = "{\"extra\":" + std::string(1000, '[') + std::string(1000, ']') + ",\"url\":\"u\"}";
    auto skipped = parse_request_data(deep);
    ASSERT_TRUE(skipped.ok()) << skipped.error().display();
    EXPECT_EQ(skipped.value().url, "u");
}

// failure is the complete message. It has no position, because a parsed value no longer knows
// where it stood in a text.
struct ValueCase {
    const char* json;
    const char* failure;
};

TEST(RequestDocument, CommandValuesFailWithoutPosition)
{
    // Most wording matches the text reader, but arrays in place of records are refused: body given
    // as [] fails here, and so does a top-level [], which as text reads as a default request. A
    // protocol object must have exactly one key, so naming both variants is an error even with
    // null contents.
    const ValueCase cases[] = {
        {.json = R"({"url":null})", .failure = "invalid type: null, expected a string"},
        {.json = R"({"examples":-1})", .failure = "invalid value: integer `-1`, expected u32"},
        {.json = R"({"examples":2.0})", .failure = "invalid type: floating point `2.0`, expected u32"},
        {.json = R"({"examples":"2"})", .failure = "invalid type: string \"2\", expected u32"},
        {.json = R"({"params":null})", .failure = "invalid type: null, expected a sequence"},
        {.json = R"({"params":[null]})", .failure = "invalid type: null, expected struct KeyValue"},
        {.json = R"({"params":[{"enabled":1}]})", .failure = "invalid type: integer `1`, expected a boolean"},
        {.json = R"({"params":[{"enabled":"false"}]})",
            .failure = "invalid type: string \"false\", expected a boolean"},
        {.json = R"({"body":{"formdata":[{"files":null}]}})", .failure = "invalid type: null, expected a sequence"},
        {.json = R"({"body":[]})", .failure = "invalid type: sequence, expected struct Body"},
        {.json = R"({"auth":null})", .failure = "invalid type: null, expected struct Auth"},
        {.json = R"({"auth":{"type":null}})", .failure = "invalid type: null, expected a string"},
        {.json = R"({"settings":{"strictSsl":"false"}})",
            .failure = "invalid type: string \"false\", expected a boolean"},
        {.json = R"({"protocol":"Http"})", .failure = "unknown variant `Http`, expected `http` or `websocket`"},
        {.json = R"({"protocol":5})", .failure = "invalid type: integer `5`, expected string or map"},
        {.json = R"({"protocol":{"http":null,"websocket":null}})",
            .failure = "invalid value: map, expected map with a single key"},
        {.json = R"({"messages":{}})", .failure = "invalid type: map, expected a sequence"},
        {.json = R"({"messages":[null]})", .failure = "invalid type: null, expected struct SavedMessage"},
        {.json = R"([])", .failure = "invalid type: sequence, expected struct RequestData"},
        {.json = R"("x")", .failure = "invalid type: string \"x\", expected struct RequestData"},
    };
    for (const auto& c : cases) {
        auto read = read_request_data(parse_json(c.json).value());
        ASSERT_TRUE(read.is_error()) << c.json;
        EXPECT_EQ(read.error().message, c.failure) << c.json;
        // Commands take the same reader as their argument type.
        auto arg = dispatch::JsonArg<RequestData>::read(parse_json(c.json).value());
        ASSERT_TRUE(arg.is_error());
        EXPECT_EQ(arg.error().message, c.failure);
    }

    // Unknown keys are skipped on this route too: URL does not set url, and disabled does not
    // switch enabled off. Null for the optional postmanType reads as unset.
    auto lenient = read_request_data(parse_json(
        R"({"method":"post","URL":"x","params":[{"key":"a","disabled":true}],"auth":{"postmanType":null},"protocol":"websocket","body":{"formdata":[{"key":"k"}]}})")
                                         .value());
    ASSERT_TRUE(lenient.ok()) << lenient.error().message;
    EXPECT_EQ(lenient.value().method, "post");
    EXPECT_EQ(lenient.value().url, "");
    EXPECT_TRUE(lenient.value().params[0].enabled);
    EXPECT_FALSE(lenient.value().auth.postman_type.has_value());
    EXPECT_EQ(lenient.value().protocol, RequestProtocol::Websocket);
    EXPECT_EQ(lenient.value().body.formdata[0], (FormField {.key = "k"}));

    // The parts of a request can be read on their own through read_json_value, with the same
    // defaults and messages as inside a whole request.
    EXPECT_EQ(read_json_value<std::vector<KeyValue>>(parse_json(R"([{"key":"a"}])").value()).value().size(), 1u);
    EXPECT_EQ(read_json_value<std::vector<FormField>>(parse_json("null").value()).error().message,
        "invalid type: null, expected a sequence");
    EXPECT_EQ(read_json_value<Body>(parse_json(R"({"file":null})").value()).value(), default_body());
    EXPECT_EQ(read_json_value<RequestProtocol>(Json("websocket")).value(), RequestProtocol::Websocket);
    EXPECT_EQ(read_json_value<std::vector<SavedMessage>>(parse_json(R"([{"name":"n"}])").value()).value()[0].name, "n");
    // Null reads as unset for a setting, so strictSsl compares equal to one that was left out,
    // while false is kept as a real choice.
    EXPECT_EQ(
        read_json_value<RequestSettings>(parse_json(R"({"strictSsl":null,"followRedirects":false})").value()).value(),
        (RequestSettings {.follow_redirects = false}));
    // Variant names match by exact case, so HTTP is not taken for http.
    EXPECT_TRUE(read_json_value<RequestProtocol>(Json("HTTP")).is_error());
}

} // namespace
} // namespace lk::documents
