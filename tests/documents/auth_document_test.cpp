/*
 * Pins the exact JSON text of Auth and Scripts records and the rules for reading it back. Text
 * goes through parse_auth and parse_scripts, whose errors can show a line and column; values that
 * are already Json go through read_auth and read_scripts, whose messages are checked without a
 * position. The two routes differ on arrays: text may list the fields by position, while a Json
 * array is refused. Small helpers turn a record into a string so that whole texts can be compared.
 */
#include <gtest/gtest.h>

#include "documents/auth.h"

namespace lk::documents {
namespace {

// write_auth fills a string owned by the caller, so each call starts from an empty one and the
// result holds this record alone.
std::string written(const Auth& auth)
{
    std::string out;
    write_auth(auth, out);
    return out;
}

std::string written(const Scripts& scripts)
{
    std::string out;
    write_scripts(scripts, out);
    return out;
}

TEST(AuthDocument, WrittenExactlyAndReadBack)
{
    const char* default_auth =
        R"({"type":"inherit","bearerToken":"","basicUsername":"","basicPassword":"","apikeyKey":"","apikeyValue":"","apikeyIn":"header"})";
    // Comparing the whole string fixes the key order too, and shows that unset postmanType and
    // postmanRaw leave no key behind.
    EXPECT_EQ(written(new_auth("inherit")), default_auth);
    EXPECT_EQ(parse_auth(default_auth).value(), Auth {});

    Auth imported = new_auth("unsupported");
    imported.postman_type = "oauth2";
    imported.postman_raw = parse_json(R"({"type":"oauth2","z":1,"a":[1.5,{"n":null}]})").value();
    std::string text = written(imported);
    // The raw value has its keys in the order type, z, a; sorting them while parsing or writing
    // would fail here.
    EXPECT_TRUE(text.ends_with(
        R"("apikeyIn":"header","postmanType":"oauth2","postmanRaw":{"type":"oauth2","z":1,"a":[1.5,{"n":null}]}})"))
        << text;
    auto back = parse_auth(text);
    ASSERT_TRUE(back.ok()) << back.error().display();
    EXPECT_EQ(back.value(), imported);
    EXPECT_EQ(written(back.value()), text);

    // 1 and 1.0 are different records.
    Auth other = imported;
    other.postman_raw = parse_json(R"({"type":"oauth2","z":1.0,"a":[1.5,{"n":null}]})").value();
    EXPECT_FALSE(other == imported);

    Scripts scripts {.prerequest = "let a = 1;\nlet b = 2;", .test = ""};
    EXPECT_EQ(written(scripts), R"({"prerequest":"let a = 1;\nlet b = 2;","test":""})");
    EXPECT_EQ(parse_scripts(written(scripts)).value(), scripts);
}

TEST(AuthDocument, ReadingRules)
{
    struct Case {
        const char* text;
        const char* failure;
    };
    // Columns count from 1. In {"type":null} the null fills columns 9 to 12 and the error names
    // 12, its last character. A repeated key is reported at 19, the colon after it. Surplus input
    // is reported at its first character: "extra" starts at 54, after nine accepted positions.
    const Case failures[] = {
        {.text = R"({"type":null})", .failure = "invalid type: null, expected a string at line 1 column 12"},
        {.text = R"({"type":"a","type":"b"})", .failure = "duplicate field `type` at line 1 column 19"},
        {.text = R"("bearer")", .failure = "invalid type: string \"bearer\", expected struct Auth at line 1 column 8"},
        {.text = R"(["apikey","","","","X-Api-Key","v","query",null,null,"extra"])",
            .failure = "trailing characters at line 1 column 54"},
        {.text = R"({"type":"bearer"} {})", .failure = "trailing characters at line 1 column 19"},
        {.text = R"({"bearerToken":1})", .failure = "invalid type: integer `1`, expected a string at line 1 column 16"},
    };
    for (const auto& c : failures) {
        auto read = parse_auth(c.text);
        ASSERT_TRUE(read.is_error()) << c.text;
        EXPECT_EQ(read.error().display(), c.failure) << c.text;
    }

    // Keys match by exact case, so Type does not overwrite type, and the unknown extra is skipped
    // with its nested content.
    auto bearer = parse_auth(R"({"type":"bearer","Type":"basic","extra":{"x":[1]}})").value();
    EXPECT_EQ(bearer.type, "bearer");
    EXPECT_EQ(bearer.bearer_token, "");
    EXPECT_EQ(bearer.apikey_in, "header");

    auto positional = parse_auth(R"(["apikey","","","","X-Api-Key","secret","query"])").value();
    EXPECT_EQ(positional.type, "apikey");
    EXPECT_EQ(positional.apikey_key, "X-Api-Key");
    EXPECT_EQ(positional.apikey_in, "query");

    // Null counts as unset for these two optional keys, whereas a null type is an error. Writing
    // the record again then omits both keys.
    auto raw_null = parse_auth(R"({"type":"none","postmanType":null,"postmanRaw":null})").value();
    EXPECT_FALSE(raw_null.postman_type.has_value());
    EXPECT_FALSE(raw_null.postman_raw.has_value());
    EXPECT_EQ(written(raw_null).find("postman"), std::string::npos);

    EXPECT_EQ(parse_scripts(R"({"prerequest":"x"})").value(), (Scripts {.prerequest = "x", .test = ""}));
    EXPECT_EQ(parse_scripts("[\"p\",\"t\"]").value(), (Scripts {.prerequest = "p", .test = "t"}));
    // message holds the bare text, without the position that display adds.
    EXPECT_EQ(parse_scripts(R"({"test":null})").error().message, "invalid type: null, expected a string");
}

TEST(AuthDocument, FromCommandValues)
{
    struct Case {
        const char* json;
        const char* failure;
    };
    const Case cases[] = {
        {.json = R"({"type":null})", .failure = "invalid type: null, expected a string"},
        {.json = R"(["bearer"])", .failure = "invalid type: sequence, expected struct Auth"},
        {.json = R"(true)", .failure = "invalid type: boolean `true`, expected struct Auth"},
        {.json = R"({"apikeyIn":2.5})", .failure = "invalid type: floating point `2.5`, expected a string"},
    };
    for (const auto& c : cases) {
        auto read = read_auth(parse_json(c.json).value());
        ASSERT_TRUE(read.is_error()) << c.json;
        EXPECT_EQ(read.error().message, c.failure) << c.json;
    }
    EXPECT_EQ(read_auth(Json::object()).value(), new_auth("inherit"));
    auto bearer =
        read_auth(parse_json(R"({"type":"bearer","bearerToken":"t","extra":1,"postmanType":null})").value()).value();
    EXPECT_EQ(bearer.bearer_token, "t");
    EXPECT_FALSE(bearer.postman_type.has_value());
    // Key b stays ahead of a, so the free value keeps its order on this route as well.
    auto raw = read_auth(parse_json(R"({"postmanRaw":{"b":1,"a":2}})").value()).value();
    EXPECT_EQ(write_json(*raw.postman_raw), R"({"b":1,"a":2})");
    EXPECT_EQ(read_auth(parse_json(R"({"postmanRaw":"text"})").value()).value().postman_raw, Json("text"));
    EXPECT_EQ(read_scripts(parse_json(R"({"prerequest":"p"})").value()).value().test, "");
    EXPECT_EQ(read_scripts(Json(nullptr)).error().message, "invalid type: null, expected struct Scripts");
}

} // namespace
} // namespace lk::documents
