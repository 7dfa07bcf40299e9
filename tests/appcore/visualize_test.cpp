/*
 * Drives the visualization_page command and the function that answers lkviz addresses, with one
 * TestApp per test so that both work on the same Pages state. A test stores HTML through keep,
 * gets an id back, puts that id into an address for serve, and compares status, headers and body.
 * The cases cover the form of the id, how many pages stay kept, how an address is taken apart, and
 * what a poisoned store or a missing argument gives.
 */
#include <gtest/gtest.h>

#include "testing/test_app.h"
#include "visualize/pages.h"
#include "visualize/scheme_response.h"

namespace lk {
namespace {

using testing::TestApp;

// Compared as one exact string, so a changed directive, a new order or a lost space fails the
// header test.
constexpr const char* policy =
    "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval' https:; style-src 'unsafe-inline' https:; "
    "img-src data: blob: https:; font-src data: https:; media-src data: blob: https:; connect-src 'none'; "
    "frame-src 'none'; form-action 'none'; base-uri 'none'";

std::string keep(TestApp& app, const std::string& html)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    auto outcome = app.call("visualization_page", Json {{"html", html}});
    EXPECT_TRUE(outcome.ok) << outcome.failure_text();
    return outcome.value.get<std::string>();
}

visualize::SchemeResponse serve(TestApp& app, const std::string& address)
{
    return visualize::serve_visualization(*app.app().states().get<visualize::Pages>(), address);
}

void expect_not_kept(const visualize::SchemeResponse& response)
{
    EXPECT_EQ(response.status, 404);
    // Stops here before headers[0] is read from an empty list. ASSERT leaves only this helper, and
    // the calling test goes on.
    ASSERT_EQ(response.headers.size(), 1u);
    EXPECT_EQ(response.headers[0].first, "content-type");
    EXPECT_EQ(response.headers[0].second, "text/plain; charset=utf-8");
    EXPECT_EQ(response.body, "This visualization is no longer kept.");
}

TEST(Visualize, IdsAreSimpleUuidV4)
{
    TestApp app;
    auto a = keep(app, "<p>same</p>");
    auto b = keep(app, "<p>same</p>");
    EXPECT_NE(a, b);
    // Each id is 32 lowercase hex digits without hyphens. Index 12 holds the version digit and
    // index 16 the variant, which is one of 8, 9, a or b. Equal HTML still gets two ids, and both
    // are served.
    for (const auto& id : {a, b}) {
        ASSERT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(id[12], '4');
        EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos);
        EXPECT_EQ(serve(app, "lkviz://localhost/" + id).body, "<p>same</p>");
    }
}

TEST(Visualize, KeptPageHasThePolicyHeaders)
{
    TestApp app;
    auto id = keep(app, "<h1>Chart</h1>");
    // Served twice, because reading a page must not use it up.
    for (int i = 0; i < 2; ++i) {
        auto response = serve(app, "lkviz://localhost/" + id);
        EXPECT_EQ(response.status, 200);
        std::vector<std::pair<std::string, std::string>> headers = {
            {"content-type", "text/html; charset=utf-8"},
            {"content-security-policy", policy},
            {"cache-control", "no-store"},
            {"x-content-type-options", "nosniff"},
            {"referrer-policy", "no-referrer"},
        };
        EXPECT_EQ(response.headers, headers);
        EXPECT_EQ(response.body, "<h1>Chart</h1>");
    }
    // An empty page is still a kept page: it answers 200 with all five headers, not 404.
    auto empty = keep(app, "");
    auto response = serve(app, "lkviz://localhost/" + empty);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.size(), 5u);
    EXPECT_EQ(response.body, "");
}

TEST(Visualize, SixteenKeptOldestDropped)
{
    TestApp app;
    std::vector<std::string> ids;
    // Seventeen pages for sixteen places: page 0 goes, pages 1 to 16 stay. One more page then
    // pushes out ids[1] and leaves ids[2].
    for (int i = 0; i < 17; ++i)
        ids.push_back(keep(app, "page " + std::to_string(i)));
    expect_not_kept(serve(app, "lkviz://localhost/" + ids[0]));
    for (int i = 1; i < 17; ++i)
        EXPECT_EQ(serve(app, "lkviz://localhost/" + ids[i]).body, "page " + std::to_string(i));
    keep(app, "page 17");
    expect_not_kept(serve(app, "lkviz://localhost/" + ids[1]));
    EXPECT_EQ(serve(app, "lkviz://localhost/" + ids[2]).status, 200);
}

TEST(Visualize, AddressForms)
{
    TestApp app;
    auto id = keep(app, "x");
    std::string upper = id;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string address;
        int status;
    };
    // Extra leading slashes, an empty host, a query and a fragment do not matter. A trailing
    // slash, upper case or an encoded blank makes the name differ from the id. The last address
    // has the form of an id but was not handed out here.
    const Case cases[] = {
        {"lkviz://localhost/" + id, 200},
        {"lkviz://localhost///" + id, 200},
        {"lkviz://localhost/" + id + "?theme=dark&x=1", 200},
        {"lkviz://localhost/" + id + "#top", 200},
        {"lkviz:///" + id, 200},
        {"lkviz://localhost/" + id + "/", 404},
        {"lkviz://localhost/" + upper, 404},
        {"lkviz://localhost/%20" + id, 404},
        {"lkviz://localhost/", 404},
        {"lkviz://localhost", 404},
        {"lkviz://localhost/?" + id, 404},
        {"lkviz://localhost/00000000000040008000000000000000", 404},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serve(app, c.address).status, c.status) << c.address;
}

TEST(Visualize, PoisonedPagesKeepNothingButAnswerAnId)
{
    TestApp app;
    auto before = keep(app, "kept");
    // After this the command still succeeds with an id of the usual length, but neither the new
    // page nor the one kept earlier can be served.
    app.app().states().get<visualize::Pages>()->poison();
    auto id = keep(app, "dropped");
    EXPECT_EQ(id.size(), 32u);
    expect_not_kept(serve(app, "lkviz://localhost/" + id));
    expect_not_kept(serve(app, "lkviz://localhost/" + before));
}

TEST(Visualize, MissingHtmlIsAnArgumentError)
{
    TestApp app;
    auto outcome = app.call("visualization_page", Json::object());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure_text(),
        "invalid args `html` for command `visualization_page`: command visualization_page missing required key html");
}

} // namespace
} // namespace lk
