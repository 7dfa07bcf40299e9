/*
 * Checks the pieces that turn a document back into a v3 folder: file names, kept files, numbers,
 * auth and scripts. Earlier YAML acts as a second input throughout. It can preserve a file stem,
 * foreign keys or scripts of another protocol, but only while it still fits the current data and
 * can be loaded. Results are compared as emitted YAML where key order matters.
 */
#include <gtest/gtest.h>

#include "postman/v3_file_names.h"
#include "postman/v3_folder_writer.h"
#include "postman/v3_request_writer.h"
#include "postman/v3_auth_scripts_writer.h"
#include "yaml/yaml_emitter.h"
#include "yaml/yaml_loader.h"

namespace lk::postman {
namespace {

TEST(V3FileNames, SanitizeAndUnique)
{
    EXPECT_EQ(sanitize_file_name("a/b:c"), "a-b-c");
    // Spaces and dots are stripped from both ends, so a name of dots alone has nothing left and
    // becomes Untitled.
    EXPECT_EQ(sanitize_file_name("  .name. "), "name");
    EXPECT_EQ(sanitize_file_name("..."), "Untitled");
    EXPECT_EQ(sanitize_file_name(".."), "Untitled");
    EXPECT_EQ(sanitize_file_name(std::string("a\0b", 3)), "a-b");
    std::string long_name;
    for (int i = 0; i < 200; ++i)
        long_name += "ж";
    // The limit counts bytes. Each letter takes two in UTF-8, so the 400 bytes are cut to 240,
    // which is 120 whole letters.
    EXPECT_EQ(sanitize_file_name(long_name).size(), 240u);
    // Each call records its result in this set, so the order of the calls decides the numbers.
    // Comparison ignores case while the returned stem keeps its own: LOGIN gets (3) because login
    // (2) is already taken.
    std::set<std::string> taken;
    EXPECT_EQ(unique_file_stem("Login", taken), "Login");
    EXPECT_EQ(unique_file_stem("login", taken), "login (2)");
    EXPECT_EQ(unique_file_stem("LOGIN", taken), "LOGIN (3)");
    // Lower-casing İ gives i followed by U+0307, so the next spelling collides with it although
    // the bytes differ.
    EXPECT_EQ(unique_file_stem("İ", taken), "İ");
    EXPECT_EQ(unique_file_stem("i\u0307", taken), "i\u0307 (2)");
}

TEST(V3FileNames, KeptStemsWhileTheNameStays)
{
    auto kept = yaml::load_yaml("name: Users\n").release_value();
    // The old stem holds while the name equals the one in the kept YAML. Once renamed to People,
    // the file follows the new name.
    EXPECT_EQ(v3_file_stem("Users", std::string("my users"), &kept), "my users");
    EXPECT_EQ(v3_file_stem("People", std::string("my users"), &kept), "People");
    EXPECT_EQ(v3_file_stem("x/y", std::string("x-y"), nullptr), "x-y");
    EXPECT_EQ(v3_file_stem("x/y", std::nullopt, nullptr), "x-y");
}

TEST(V3Writer, KeptFilesNeverLeaveTheFolder)
{
    V3Files files;
    // A path that is absolute, climbs out or contains a NUL is dropped silently, so just the last
    // of these entries arrives.
    for (const char* path :
        {"../outside.request.yaml", "/etc/x.request.yaml", "a/../../b.request.yaml", "ok.request.yaml"})
        keep_v3_file(files, Json {{"file", path}, {"yaml", "x"}});
    keep_v3_file(files, Json {{"file", std::string("n\0ul.request.yaml", 17)}, {"yaml", "x"}});
    ASSERT_EQ(files.entries.size(), 1u);
    EXPECT_EQ(files.entries[0].path, "ok.request.yaml");
}

TEST(V3Writer, DeepKeptDataCountsAsAbsent)
{
    // The nesting of 100,000 levels is well-formed but too deep for the parsers. Both must answer
    // with "no value" instead of recursing until the stack runs out.
    std::string deep_json = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_TRUE(parse_raw_json(deep_json).is_null());
    Json kept = {{"yaml", "a: " + deep_json + "\n"}};
    EXPECT_FALSE(kept_v3_yaml(&kept).has_value());
}

TEST(V3Writer, NumbersAuthAndScripts)
{
    EXPECT_EQ(format_yaml_number(3000).text, "3000");
    EXPECT_EQ(format_yaml_number(2.5).text, "2.5");
    // Large whole numbers are written out without an exponent, and 0.1 keeps its short form
    // without binary rounding digits.
    EXPECT_EQ(format_yaml_number(1e20).text, "100000000000000000000");
    EXPECT_EQ(format_yaml_number(0.1).text, "0.1");

    auto kept = yaml::load_yaml(
        "auth:\n  type: inherit\n  note: mine\nscripts:\n  - type: grpc:beforeRequest\n    code: g\n"
        "  - type: http:beforeRequest\n    code: same\n    language: other\n")
                    .release_value();
    // Inherited auth is normally not written at all. Here the kept block says inherit as well, so
    // it is written again together with its extra key note.
    auto inherit = v3_auth_yaml(documents::new_auth("inherit"), &kept);
    ASSERT_TRUE(inherit.has_value());
    EXPECT_EQ(yaml::emit_yaml(*inherit), "type: inherit\nnote: mine\n");
    EXPECT_FALSE(v3_auth_yaml(documents::new_auth("inherit"), nullptr).has_value());
    // Type names are case-sensitive, so the capital makes this one unknown and nothing is written.
    EXPECT_FALSE(v3_auth_yaml(documents::new_auth("Basic"), nullptr).has_value());
    auto hawk = documents::new_auth("unsupported");
    hawk.postman_type = "hawk";
    // A raw value that is no object offers no credentials, yet the type must survive with an empty
    // list.
    hawk.postman_raw = Json("not an object");
    EXPECT_EQ(yaml::emit_yaml(*v3_auth_yaml(hawk, nullptr)), "type: hawk\ncredentials: []\n");

    // The first script runs before the request, the second after the response. The first has the
    // same code as its kept entry and so retains language other, while the new one gets
    // text/javascript. The gRPC entry belongs to another prefix and is carried over behind the
    // HTTP ones.
    auto scripts = v3_scripts_yaml({"same", "t"}, ScriptPrefix::Http, kept.find("scripts"));
    EXPECT_EQ(yaml::emit_yaml(*scripts),
        "- type: http:beforeRequest\n  code: same\n  language: other\n"
        "- type: http:afterResponse\n  code: t\n  language: text/javascript\n"
        "- type: grpc:beforeRequest\n  code: g\n");
    EXPECT_FALSE(v3_scripts_yaml({}, ScriptPrefix::None, nullptr).has_value());
}

} // namespace
} // namespace lk::postman
