/*
 * Checks the two stages a plan passes before it can run. `read_load_plan` turns JSON into a
 * `LoadPlan` and refuses wrong types and missing keys; `validate_load_plan` then applies the
 * limits and gives back the schedule of the load. The tables change one part of a small valid plan
 * at a time, so a failure points at that part. A value may pass the first stage and fail the
 * second, which is why the validation tests insist that the plan was read.
 */
#include <gtest/gtest.h>

#include "load/load_plan.h"
#include "load/plan_validation.h"

namespace lk::load {
namespace {

// Holds only what the tests need for a plan that reads and is valid; each case adds to it or
// replaces a part. Dropping `id` or a request's `body` already makes the reading fail.
Json minimal_plan()
{
    return Json::parse(R"({"id":"run-1","model":"users","points":[[0,10],[60000,10]],
        "requests":[{"name":"Home","method":"get","url":"http://127.0.0.1:1/","body":{"kind":"none"}}]})");
}

// The plan is taken by value, so each call changes a copy. Assigning through a JSON pointer
// creates a missing last member, so `/thinkMs` can be set although the minimal plan has none.
Json with(Json plan, const std::string& pointer, Json value)
{
    plan[Json::json_pointer(pointer)] = std::move(value);
    return plan;
}

// Left-out keys end in one of two ways: plain numbers and flags get a value such as 0 or false,
// while optional settings stay empty, so that "not set" differs from zero.
TEST(LoadPlanReading, AMinimalPlanTakesEveryDefault)
{
    auto plan = read_load_plan(minimal_plan());
    ASSERT_TRUE(plan.ok()) << plan.error();
    const LoadPlan& p = plan.value();
    EXPECT_EQ(p.max_users, 0u);
    EXPECT_EQ(p.think_ms, 0u);
    EXPECT_FALSE(p.new_connection || p.cookies || p.once_per_user);
    EXPECT_FALSE(p.stop_on_errors || p.data || p.apdex_ms || p.passes_per_user || p.target);
    EXPECT_TRUE(p.variables.empty() && p.groups.empty() && p.scenarios.empty());
    EXPECT_TRUE(p.meta.is_null());
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_EQ(p.points[1], (LoadPoint {60000, 10}));
    const auto& options = p.requests[0].options;
    // The request's own `cookies` option is on by default, although the plan's `cookies` is off.
    EXPECT_TRUE(options.follow_redirects && options.verify_tls && options.cookies);
    EXPECT_EQ(options.max_redirects, 10u);
    EXPECT_EQ(options.http_version, "1.1");
}

// One change to the minimal plan: `pointer` says where and `value` is the JSON text put there.
struct ReadCase {
    const char* pointer;
    const char* value;
    const char* refusal; // a text the refusal holds; null: the plan reads
};

TEST(LoadPlanReading, ValuesAreReadOrRefusedNamingTheKey)
{
    // Null stands for "not set" only where a setting is optional: `stopOnErrors`, `data` and
    // `target` take it, `thinkMs`, `cookies` and `groups` refuse it. Counts must fit 32 bits
    // without a sign, so 4294967295 reads and 4294967296 does not. Unknown keys such as `profile`
    // are ignored. Reading checks form, not sense: zero passes per user and a row shorter than its
    // columns both read.
    const ReadCase cases[] {
        {"/stopOnErrors", "null", nullptr},
        {"/data", "null", nullptr},
        {"/apdexMs", "500", nullptr},
        {"/passesPerUser", "0", nullptr},
        {"/target", "null", nullptr},
        {"/maxUsers", "4294967295", nullptr},
        {"/model", R"({"rate":null})", nullptr},
        {"/profile", R"({"anything":[1,2]})", nullptr},
        {"/requests/0/options", R"({"timeoutMs":5000})", nullptr},
        {"/requests/0/body", R"({"kind":"none","text":"x"})", nullptr},
        {"/data", R"({"columns":["a","b"],"rows":[["1"]],"mode":"queue","atEnd":"stop"})", nullptr},
        {"/requests/0/body", R"({"kind":"multipart","parts":[{"name":"f","value":"v","filePath":"/x"}]})", nullptr},
        {"/thinkMs", "null", "`thinkMs`"},
        {"/cookies", "null", "`cookies`"},
        {"/groups", "null", "`groups`"},
        {"/thinkMs", "1.5", "`thinkMs`"},
        {"/thinkMs", "-1", "`thinkMs`"},
        {"/maxUsers", "4294967296", "`maxUsers`"},
        {"/passesPerUser", "4294967296", "`passesPerUser`"},
        {"/model", R"("Users")", "`model`"},
        {"/points", "[[0,1,2]]", "`points`"},
        {"/requests/0/body", R"({"text":"x"})", "`body`"},
        {"/requests/0/body", R"({"kind":"text"})", "`text`"},
        {"/requests/0/body", R"({"kind":"Text","text":"x"})", "`body`"},
        {"/requests/0/basic", R"({"username":"u"})", "`password`"},
        {"/data", R"({"columns":["a"],"rows":[[1]],"mode":"user","atEnd":"wrap"})", "`rows`"},
        {"/requests/0/checks", R"([{"kind":"header","name":"x","op":"matches"}])", "`op`"},
        {"/requests/0/checks", R"([{"kind":"header","name":"x","op":"exists","value":null}])", "`value`"},
        {"/requests/0/checks", R"([{"kind":"status"}])", "`ranges`"},
        {"/requests/0/extract", R"([{"name":"t","from":"json"}])", "`path`"},
    };
    for (const auto& c : cases) {
        auto plan = read_load_plan(with(minimal_plan(), c.pointer, Json::parse(c.value)));
        // For a plan that must read, the refusal text is only streamed when the check fails, so
        // `error()` is not asked of a good plan.
        if (!c.refusal) {
            EXPECT_TRUE(plan.ok()) << c.pointer << " " << c.value << ": " << plan.error();
            continue;
        }
        ASSERT_TRUE(plan.is_error()) << c.pointer << " " << c.value;
        // Only the key in backquotes is compared, which leaves the rest of the wording free to
        // change.
        EXPECT_NE(plan.error().find(c.refusal), std::string::npos) << c.pointer << ": " << plan.error();
    }
    // These two remove a key, which the table cannot express because it only sets values.
    Json without_body = minimal_plan();
    without_body["requests"][0].erase("body");
    EXPECT_TRUE(read_load_plan(without_body).is_error());
    Json without_id = minimal_plan();
    without_id.erase("id");
    EXPECT_EQ(read_load_plan(without_id).error(), "missing field `id`");
}

// The written form is compared with itself after another round: read, write, read and write must
// give the same text. The input text is no measure, since the writer has its own key order and
// fills in defaults.
TEST(LoadPlanReading, AWrittenPlanReadsBackTheSame)
{
    Json full = Json::parse(R"({"id":"r","model":"rate","points":[[0,5],[1000,5.5]],"maxUsers":7,"thinkMs":3,
        "newConnection":true,"stopOnErrors":0.5,"cookies":true,"variables":[["a","1"]],"apdexMs":250.5,
        "data":{"columns":["c"],"rows":[["x"]],"mode":"queue","atEnd":"stop"},
        "groups":[{"name":"g","first":0,"last":0}],"scenarios":[{"name":"s","share":2,"requests":[0]}],
        "pacingMs":9,"oncePerUser":true,"passesPerUser":4,"meta":{"name":"n","k":[1,null]},
        "target":{"collectionId":"c1","folderId":null},
        "requests":[{"name":"A","method":"POST","url":"http://h/{{x}}","headers":[{"key":"k","value":"v"}],
          "body":{"kind":"text","text":"hi"},"basic":{"username":"u","password":"p"},
          "checks":[{"kind":"status","ranges":[[200,299]]},{"kind":"time","maxMs":250},
            {"kind":"header","name":"h","op":"equals","value":"v"},{"kind":"json","path":"$.a","op":"contains"},
            {"kind":"body","pattern":"ok"}],
          "extract":[{"name":"t","from":"json","path":"$.t"}]}]})");
    auto plan = read_load_plan(full);
    ASSERT_TRUE(plan.ok()) << plan.error();
    std::string text = write_load_plan(plan.value());
    // The writer puts `requests` right after `id`, whereas the input has them last.
    EXPECT_EQ(text.find(R"({"id":"r","requests":[{"name":"A")"), 0u) << text;
    auto again = read_load_plan(Json::parse(text));
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(write_load_plan(again.value()), text);
    // `meta` is carried along as it came, nested null included.
    EXPECT_EQ(again.value().meta, full["meta"]);
    // Check 3 is the `json` one with `contains` and no value; the missing value reads as an empty
    // text.
    EXPECT_EQ(again.value().requests[0].checks[3].value, "");
}

struct ValidationCase {
    const char* change; // a JSON object merged into the minimal plan
    const char* failure; // null: valid
};

// Several rows break more than one rule, and the expected text shows which one is looked at first.
// Changing the order of the checks in `validate_load_plan` therefore breaks this test even if each
// rule stays the same.
TEST(LoadPlanValidation, TheFirstBrokenRuleDecides)
{
    // Limits are tried on both sides: 1000 users pass and 1000.5 do not; 86400000 ms, which is 24
    // x 3600 x 1000, passes and one more does not. Two points at the same time are valid and make
    // a step, as from 0 to 50 users at 1000 ms. Among scenarios, a wrong request in “b” is
    // reported before the zero share of “a”, so the requests are checked before that share.
    const ValidationCase cases[] {
        {R"({"requests":[],"points":[],"thinkMs":999999999})", "There are no requests to send"},
        {R"({"points":[[0,2000],[-1,5]]})", "A load test takes up to 1000 users"},
        {R"({"points":[[0,5],[-1,5]]})", "The plan of the load is not valid"},
        {R"({"points":[[0,-1],[10,5]]})", "The plan of the load is not valid"},
        {R"({"points":[[0,1000],[60000,1000]]})", nullptr},
        {R"({"points":[[0,1000.5],[60000,10]]})", "A load test takes up to 1000 users"},
        {R"({"model":"rate","points":[[0,50000],[60000,50000]]})", nullptr},
        {R"({"model":"rate","points":[[0,50001],[60000,1]]})", "A load test starts up to 50000 iterations a second"},
        {R"({"points":[[0,0],[1000,0],[1000,50],[60000,50]]})", nullptr},
        {R"({"points":[[0,10]]})", "A load test lasts up to a day"},
        {R"({"points":[[0,10],[86400000,10]]})", nullptr},
        {R"({"points":[[0,10],[86400001,10]]})", "A load test lasts up to a day"},
        {R"({"model":"rate","passesPerUser":0})", "Choose from 1 to 10000 passes per user"},
        {R"({"passesPerUser":10000})", nullptr},
        {R"({"passesPerUser":10001})", "Choose from 1 to 10000 passes per user"},
        {R"({"model":"rate","oncePerUser":true})", "A pass limit requires a fixed number of users"},
        {R"({"oncePerUser":true,"points":[[0,10],[60000,20]]})", "A pass limit requires a fixed number of users"},
        {R"({"oncePerUser":true,"points":[[0,2.5],[60000,2.5]]})", "A pass limit requires a fixed number of users"},
        {R"({"oncePerUser":true,"points":[[0,0],[60000,0]]})", "A pass limit requires a fixed number of users"},
        {R"({"oncePerUser":true,"points":[]})", "A pass limit requires a fixed number of users"},
        {R"({"thinkMs":600000,"pacingMs":3600000})", nullptr},
        {R"({"thinkMs":600001,"pacingMs":3600001})", "The pause after a request is up to 10 minutes"},
        {R"({"pacingMs":3600001})", "An iteration takes up to an hour"},
        {R"({"stopOnErrors":1})", nullptr},
        {R"({"stopOnErrors":0})", "The share of errors that stops the run is from 0 to 100 %"},
        {R"({"stopOnErrors":1.5})", "The share of errors that stops the run is from 0 to 100 %"},
        {R"({"data":{"columns":["a"],"rows":[],"mode":"user","atEnd":"wrap"}})", "The data has no rows"},
        {R"({"groups":[{"name":"g","first":0,"last":0}]})", nullptr},
        {R"({"groups":[{"name":"g","first":0,"last":1}]})",
            "The transaction “g” is not a range of the requests of the test"},
        {R"({"scenarios":[{"name":"a","share":0,"requests":[0]},{"name":"b","share":1,"requests":[0,1]}]})",
            "The scenario “b” has none of the requests of the test"},
        {R"({"scenarios":[{"name":"a","share":1,"requests":[0]},{"name":"b","share":0,"requests":[0]}]})",
            "The share of the scenario “b” is more than 0"},
    };
    for (const auto& c : cases) {
        Json json = minimal_plan();
        // `update` replaces top-level keys as a whole: a row with `"points":[]` leaves no points
        // at all, and keys the row does not name keep their minimal values.
        json.update(Json::parse(c.change));
        auto plan = read_load_plan(json);
        // Each row has to pass the reading stage; otherwise its refusal would say nothing about
        // validation.
        ASSERT_TRUE(plan.ok()) << c.change << ": " << plan.error();
        auto schedule = validate_load_plan(plan.value());
        // A plan that wrongly passes is compared as the text "valid", so the failure message shows
        // both what was expected and what happened.
        if (c.failure)
            EXPECT_EQ(schedule.is_error() ? schedule.error() : "valid", c.failure) << c.change;
        else
            EXPECT_TRUE(schedule.ok()) << c.change << ": " << schedule.error();
    }
}

// A curve whose first point lies at 5000 ms gets a point at 0 with the same level, so the load is
// 10 from the beginning and not undefined for five seconds. A curve that already starts at 0 gets
// no second point there.
TEST(LoadPlanValidation, TheScheduleStartsAtTimeZero)
{
    Json json = minimal_plan();
    json["points"] = Json::parse("[[5000,10],[60000,20]]");
    auto schedule = validate_load_plan(read_load_plan(json).value());
    ASSERT_TRUE(schedule.ok());
    EXPECT_EQ(schedule.value(), (std::vector<LoadPoint> {{0, 10}, {5000, 10}, {60000, 20}}));
    auto same = validate_load_plan(read_load_plan(minimal_plan()).value());
    EXPECT_EQ(same.value(), (std::vector<LoadPoint> {{0, 10}, {60000, 10}}));
}

} // namespace
} // namespace lk::load
