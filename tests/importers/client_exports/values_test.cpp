// The value-level pieces of the Insomnia and Hoppscotch conversion.
#include <gtest/gtest.h>

#include "importers/client_exports/environment_values.h"
#include "importers/client_exports/key_values.h"
#include "importers/client_exports/templates.h"

namespace lk::importers::client_exports {
namespace {

constexpr auto V4 = ExportKind::InsomniaV4;
constexpr auto Hopp = ExportKind::HoppscotchCollection;

// As the result is unwrapped at once, each test text has to be valid JSON.
Json parsed(std::string_view text) { return parse_json(text).release_value(); }

// Joins rows as key=value with a space after each. Both are read as strings, so a number that the
// conversion failed to turn into text would make the test throw instead of passing.
std::string keys_and_values(const std::vector<Json>& rows)
{
    std::string out;
    for (const auto& row : rows)
        out += row["key"].get<std::string>() + "=" + row["value"].get<std::string>() + " ";
    return out;
}

TEST(ClientExportTemplates, RewriteEachSyntaxOnly)
{
    struct Case {
        ExportKind kind;
        std::string text;
        std::string expected;
    };
    // For Insomnia, outer spaces and a leading _. are removed, Unicode spaces included, and dotted
    // names survive whole. Names with inner spaces, filters, brackets and {% %} tags stay as they
    // are, since a plain variable cannot stand for them. Hoppscotch allows inner spaces in a name
    // but not a <, and turns << >> into {{ }} while leaving <<>> alone. Neither syntax is touched
    // in an export of the other kind.
    const Case cases[] = {
        {V4, "{{ _.base_url }}/users", "{{base_url}}/users"},
        {V4, "{{base_url}}", "{{base_url}}"},
        {V4, "{{ $timestamp }}", "{{$timestamp}}"},
        {V4, "{{ _.user.name }}", "{{user.name}}"},
        {V4, "{{ _.api.host }}:{{ _.port }}", "{{api.host}}:{{port}}"},
        {V4, "{{ _.a b }}", "{{ _.a b }}"},
        {V4, "{{ x | upper }}", "{{ x | upper }}"},
        {V4, "{% now 'iso' %}", "{% now 'iso' %}"},
        {V4, "{{ _['my var'] }}", "{{ _['my var'] }}"},
        {V4, "<<token>>", "<<token>>"},
        {V4, "{{\u00a0_.имя\u3000}}", "{{имя}}"},
        {Hopp, "<<baseUrl>>/x", "{{baseUrl}}/x"},
        {Hopp, "<< token >>", "{{token}}"},
        {Hopp, "<<  user name  >>", "{{user name}}"},
        {Hopp, "<<a<b>>", "<<a<b>>"},
        {Hopp, "<<>>", "<<>>"},
        {Hopp, "<< >>", "{{ }}"},
        {Hopp, "{{ _.x }}", "{{ _.x }}"},
        {Hopp, "<<a>><<b>>", "{{a}}{{b}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewrite_template(c.kind, c.text), c.expected) << c.text;
}

TEST(ClientExportValues, KeyValueEntries)
{
    struct Case {
        std::string entry;
        std::string expected;
    };
    // The presence of key decides, so a null key gives an empty one and name is not tried. Either
    // switch can disable a row: active false does it despite disabled false, and disabled true
    // does it despite active true. An entry that is not an object still gives an empty, enabled
    // row.
    const Case cases[] = {
        {R"({"name": "h", "value": "{{ _.v }}"})", R"({"key":"h","value":"{{v}}","disabled":false,"description":""})"},
        {R"({"key": null, "name": "n"})", R"({"key":"","value":"","disabled":false,"description":""})"},
        {R"({"name": "n", "value": 5})", R"({"key":"n","value":"5","disabled":false,"description":""})"},
        {R"({"disabled": false, "active": false})", R"({"key":"","value":"","disabled":true,"description":""})"},
        {R"({"disabled": true, "active": true})", R"({"key":"","value":"","disabled":true,"description":""})"},
        {R"({"meta": {"description": "d"}})", R"({"key":"","value":"","disabled":false,"description":"d"})"},
        {R"("text")", R"({"key":"","value":"","disabled":false,"description":""})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_json(key_value_entry(V4, parsed(c.entry))), c.expected) << c.entry;
    // A list that is not an array counts as empty, even when it is an object.
    EXPECT_TRUE(convert_pair_list(V4, parsed(R"({"headers": {}})"), "headers").empty());
    EXPECT_TRUE(convert_pair_list(V4, parsed(R"({"headers": "x"})"), "headers").empty());
    // One row for each element, whatever its type, so the numbers 1 and 2 are counted along with
    // the empty object.
    EXPECT_EQ(convert_pair_list(V4, parsed(R"({"headers": [1, {}, 2]})"), "headers").size(), 3u);
}

TEST(ClientExportValues, UrlencodedPairs)
{
    // The empty piece between && is skipped, while c without an equals sign becomes a pair with an
    // empty value. Plus and %21 are decoded, and templates are rewritten.
    EXPECT_EQ(keys_and_values(urlencoded_pairs(Hopp, "a=1&b=&c&&d=x+y%21&e=<<v>>")), "a=1 b= c= d=x y! e={{v}} ");
}

TEST(ClientExportValues, InheritedEntriesGiveWayToEnabledOwnOnes)
{
    std::vector<Json> inherited {parsed(R"({"key": "Accept", "value": "a"})"),
        parsed(R"({"key": "X-Id", "value": "i"})"), parsed(R"({"key": "Ä", "value": "u"})")};
    std::vector<Json> own {parsed(R"({"key": "accept", "value": "b"})"),
        parsed(R"({"key": "X-Id", "value": "j", "disabled": true})"), parsed(R"({"key": "ä", "value": "l"})")};
    // Inherited rows come first, less those that an enabled row of the same name replaces. Accept
    // gives way to accept, X-Id stays because the own one is disabled, and Ä stays because case is
    // ignored for ASCII letters only.
    EXPECT_EQ(keys_and_values(merge_inherited_headers(inherited, own)), "X-Id=i Ä=u accept=b X-Id=j ä=l ");
}

TEST(ClientExportValues, SavedResponseAsExample)
{
    auto item = parsed(R"({"name": "r", "request": {"method": "GET"}})");
    auto example = saved_response_to_example(
        Hopp, parsed(R"({"name": " ", "code": "200", "headers": [{"key": "a", "value": "<<b>>"}]})"), item);
    // A blank name becomes Response, the code keeps its type as text, and a missing status or body
    // is written as null. The request is copied from the item given, so that has to be built
    // first.
    EXPECT_EQ(write_json(example),
        R"({"name":"Response","header":[{"key":"a","value":"{{b}}","disabled":false,"description":""}],"code":"200","status":null,"body":null,"originalRequest":{"method":"GET"}})");
    auto with_both = parsed(R"({"responses": {}, "responseExamples": {"a": {}}})");
    // An empty responses object still hides responseExamples, as the key is present.
    EXPECT_TRUE(responses_to_examples(Hopp, with_both, item).empty());
    EXPECT_EQ(responses_to_examples(Hopp, parsed(R"({"responseExamples": {"a": {}}})"), item).size(), 1u);
    // Saved responses may be an array as well as an object keyed by name; each element gives an
    // example.
    EXPECT_EQ(responses_to_examples(Hopp, parsed(R"({"responses": [{}, {}]})"), item).size(), 2u);
}

TEST(ClientExportValues, BearerPrefix)
{
    EXPECT_EQ(bearer_prefix(parsed(R"({"type": "bearer", "prefix": " Token "})")), "Token");
    EXPECT_EQ(bearer_prefix(parsed(R"({"type": "bearer", "prefix": "  "})")), std::nullopt);
    EXPECT_EQ(bearer_prefix(parsed(R"({"type": "bearer", "prefix": "Token", "disabled": true})")), std::nullopt);
    // The type is matched with case here, unlike the bearer scheme in a prefix.
    EXPECT_EQ(bearer_prefix(parsed(R"({"type": "Bearer", "prefix": "Token"})")), std::nullopt);
    EXPECT_EQ(bearer_prefix(Json(nullptr)), std::nullopt);
}

TEST(ClientExportResources, NamesIdsAndOrder)
{
    EXPECT_EQ(resource_name(parsed(R"({"name": "  Alpha "})"), "F"), "Alpha");
    EXPECT_EQ(resource_name(parsed(R"({"name": " "})"), "F"), "F");
    EXPECT_EQ(resource_name(parsed(R"({"name": 5})"), "F"), "F");
    EXPECT_EQ(resource_name(Json(3), "F"), "F");
    // An empty meta.id is still a string and wins over _id; the next case shows that a number is
    // passed over in favour of _ref_id.
    EXPECT_EQ(resource_id(parsed(R"({"meta": {"id": ""}, "_id": "x"})")), "");
    EXPECT_EQ(resource_id(parsed(R"({"_id": 5, "_ref_id": "r"})")), "r");
    EXPECT_EQ(resource_id(Json(3)), "");

    auto resources = parsed(
        R"([{"n": 1, "metaSortKey": 20}, {"n": 2, "metaSortKey": -5}, {"n": 3}, {"n": 4, "metaSortKey": 20},
        {"n": 5, "metaSortKey": 1000.5}, {"n": 6, "metaSortKey": 999}, {"n": 7, "metaSortKey": "5"}, {"n": 8, "metaSortKey": -0.0},
        {"n": 9, "metaSortKey": 0}])");
    // These point into resources, which must stay alive and unchanged while the list is in use.
    std::vector<const Json*> list;
    for (const auto& resource : resources)
        list.push_back(&resource);
    sort_by_meta_sort_key(list);
    std::string order;
    // Each n is a single digit, so the joined text can be read back without separators.
    for (const auto* resource : list)
        order += std::to_string((*resource)["n"].get<int>());
    // A missing key and the text "5" both rank as 0, so 3, 7 and 9 tie and keep their input order,
    // as do 1 and 4 at 20. Number 8 comes before them because -0.0 sorts below 0.
    EXPECT_EQ(order, "283791465");
}

TEST(ClientExportEnvironments, TableRows)
{
    auto environment = parsed(R"({"kvPairData": [{"name": "host", "value": 8080, "enabled": false},
        {"name": "a", "isConfidential": true}, {"name": "b", "type": "secret"}, {"name": "c", "type": "Secret"}, 7]})");
    // Both enabled and disabled are written, always as opposites. A row is secret through
    // isConfidential or the exact type secret; Secret with a capital stays default. The number 7
    // still takes up an empty row.
    EXPECT_EQ(write_json(Json(insomnia_environment_variables(V4, environment))),
        R"([{"key":"host","value":"8080","enabled":false,"disabled":true,"type":"default"},)"
        R"({"key":"a","value":"","enabled":true,"disabled":false,"type":"secret"},)"
        R"({"key":"b","value":"","enabled":true,"disabled":false,"type":"secret"},)"
        R"({"key":"c","value":"","enabled":true,"disabled":false,"type":"default"},)"
        R"({"key":"","value":"","enabled":true,"disabled":false,"type":"default"}])");
    // An empty table does not count as the source of values, so data is read instead.
    EXPECT_EQ(
        keys_and_values(insomnia_environment_variables(V4, parsed(R"({"kvPairData": [], "data": {"a": 1}})"))), "a=1 ");
}

// Works like keys_and_values but marks secret rows, so one string shows both the values and which
// of them are hidden.
std::string flattened(std::string_view environment)
{
    std::string out;
    for (const auto& row : insomnia_environment_variables(V4, parsed(environment)))
        out += row["key"].get<std::string>() + (row["type"] == "secret" ? "(secret)" : "") + "=" +
            row["value"].get<std::string>() + " ";
    return out;
}

TEST(ClientExportEnvironments, DataFlattenedWithSecrets)
{
    // An object is kept as compact JSON under its own key and also opened into dotted keys, so
    // both {{a}} and {{a.b}} find a value.
    EXPECT_EQ(flattened(R"({"data": {"a": {"b": 1, "c": {"d": "x"}}, "e": "{{ _.a.b }}"}})"),
        R"(a={"b":1,"c":{"d":"x"}} a.b=1 a.c={"d":"x"} a.c.d=x e={{a.b}} )");
    // Listed full keys and listed names both keep a value secret.
    EXPECT_EQ(flattened(R"({"data": {"auth": {"user": "u", "pass": "p"}}, "confidentialKeys": ["auth.pass"]})"),
        R"(auth={"user":"u","pass":"p"} auth.user=u auth.pass(secret)=p )");
    // The bare name token matches the last part of auth.token, so a secret can be listed without
    // its path.
    EXPECT_EQ(flattened(R"({"data": {"auth": {"token": "t"}}, "confidentialKeys": ["token"]})"),
        R"(auth={"token":"t"} auth.token(secret)=t )");
    // Listing the parent marks the whole object and stops it from being opened, as auth.token
    // would otherwise appear as a plain row. The 5 in the list is ignored.
    EXPECT_EQ(flattened(R"({"data": {"auth": {"token": "t"}}, "confidentialKeys": ["auth", 5]})"),
        R"(auth(secret)={"token":"t"} )");
    // The literal key a.b and the path a.b are the same variable: the later value 2 replaces 1, in
    // the place where the first one stood.
    EXPECT_EQ(flattened(R"({"data": {"a.b": 1, "a": {"b": 2}}})"), R"(a.b=2 a={"b":2} )");
    EXPECT_EQ(flattened(R"({"data": []})"), "");
}

TEST(ClientExportEnvironments, MergeAndHoppscotchValues)
{
    std::vector<Json> base {parsed(R"({"key": "x", "value": "1"})"), parsed(R"({"key": "y", "value": "2"})")};
    std::vector<Json> own {parsed(R"({"key": "y", "value": "3"})"), parsed(R"({"key": "z", "value": "4"})")};
    // An own value replaces the base one in its place, so y stays second, and new keys go to the
    // end.
    EXPECT_EQ(keys_and_values(merge_variable_lists(base, own)), "x=1 y=3 z=4 ");

    auto document = parsed(R"({"variables": [{"key": "a", "currentValue": "", "initialValue": "i", "value": "v"},
        {"key": "b", "initialValue": null, "value": "v"}, {"key": "c", "value": "<<host>>"},
        {"key": "d", "value": "s", "secret": true}, {"key": "e", "value": "s", "secret": "true"}]})");
    auto variables = hoppscotch_variables(Hopp, document);
    // An empty currentValue gives way to initialValue, but an initialValue that is present counts
    // even when null: b comes out empty and not as v. The plain value is used when neither is
    // there, as for c.
    EXPECT_EQ(keys_and_values(variables), "a=i b= c={{host}} d=s e=s ");
    EXPECT_EQ(variables[3]["type"], "secret");
    // Only the boolean true makes a value secret; the text "true" does not.
    EXPECT_EQ(variables[4]["type"], "default");
    EXPECT_TRUE(hoppscotch_variables(Hopp, parsed(R"({"variables": []})")).empty());
}

TEST(ClientExportEnvironments, StableIds)
{
    ConversionState state(V4);
    // The id __internal is not used for the result, so one is built from the collection name and
    // the environment's own, Work/Base. That stays the same from one import to the next as long as
    // neither is renamed.
    push_insomnia_environment(state, parsed(R"({"_id": "__internal", "name": "Base"})"), {}, "Work");
    // The single underscore is used as a real id. The rows passed in come from a base environment
    // and are placed before the environment's own data.
    push_insomnia_environment(state, parsed(R"({"_id": "_", "name": "Base", "data": {"y": "3"}})"),
        {parsed(R"({"key": "x", "value": "1"})")}, "Work");
    ASSERT_EQ(state.environments.size(), 2u);
    // The values key is written even when there is nothing to store.
    EXPECT_EQ(
        write_json(state.environments[0]), R"({"name":"Base","id":"insomnia-environment:name:Work/Base","values":[]})");
    EXPECT_EQ(state.environments[1]["id"], "insomnia-environment:_");
    EXPECT_EQ(keys_and_values(state.environments[1]["values"].get<std::vector<Json>>()), "x=1 y=3 ");
}

} // namespace
} // namespace lk::importers::client_exports
