/*
 * Checks how cookies are normalised, replaced, expired and deleted through the commands. Some
 * cookies are saved by command and pass the normalising; others are written straight into the
 * table by store(), which lets a test choose the creation time, an expiry in the past or a domain
 * that is not normalised. Results are read both from the answers and from the table, because
 * listing also deletes rows and an answer alone would not show that.
 */
#include <gtest/gtest.h>

#include "support/clock.h"
#include "workspace_fixture.h"

namespace lk {
namespace {

class Cookies : public testing::WorkspaceFixture {
protected:
    // Builds a cookie with every field the command requires, so a test can spoil a single one. It
    // sets httpOnly to true, where store() writes 0 for the flags, and this shows which of the two
    // wrote a row last.
    static Json cookie(const std::string& domain, const std::string& path, const std::string& name,
        bool subdomains = false, std::int64_t expires = 0)
    {
        return {{"domain", domain}, {"includeSubdomains", subdomains}, {"path", path}, {"secure", false},
            {"expires", expires}, {"name", name}, {"value", "v"}, {"httpOnly", true}};
    }

    // The values are given by position, so their order has to follow the columns of the table. The
    // texts are placed in the statement as they are and must not contain a single quote.
    void store(const std::string& domain, const std::string& path, const std::string& name, std::int64_t expires = 0,
        std::int64_t created = 1)
    {
        exec("INSERT INTO cookies VALUES ('" + domain + "', 0, '" + path + "', 0, " + std::to_string(expires) + ", '" +
            name + "', 'v', 0, " + std::to_string(created) + ")");
    }

    // Joins domain, path and name without separators, as in "D.com/d". It goes through
    // cookies_list, so a call also purges expired rows.
    std::vector<std::string> domains()
    {
        std::vector<std::string> out;
        for (const auto& row : ok("cookies_list"))
            out.push_back(
                row["domain"].get<std::string>() + row["path"].get<std::string>() + row["name"].get<std::string>());
        return out;
    }
};

TEST_F(Cookies, SaveNormalises)
{
    struct Case {
        Json cookie;
        const char* domain;
        const char* path;
        const char* name;
    };
    // Blanks at both ends go first, Unicode ones included, then the leading dots, and one dot is
    // put back if subdomains are included: " \t..ExAmple.COM" with a no-break space after it
    // becomes "example.com" and then ".example.com". A path that does not start with a slash turns
    // into "/", and a dot at the end of the domain stays.
    const Case cases[] = {
        {cookie(" \t..ExAmple.COM\u00a0", "/", "a", true), ".example.com", "/", "a"},
        {cookie("..Example.com", "/", "b", false), "example.com", "/", "b"},
        {cookie("example.com", "api", "c"), "example.com", "/", "c"},
        {cookie("example.com", "  /api/v1 \u3000", "d"), "example.com", "/api/v1", "d"},
        {cookie("example.com", "", " e\u2003"), "example.com", "/", "e"},
        {cookie("example.com.", "/", "f"), "example.com.", "/", "f"},
    };
    for (const auto& c : cases) {
        auto saved = ok("cookie_save", {{"cookie", c.cookie}});
        EXPECT_EQ(saved["domain"], c.domain) << c.cookie.dump();
        EXPECT_EQ(saved["path"], c.path) << c.cookie.dump();
        EXPECT_EQ(saved["name"], c.name) << c.cookie.dump();
        EXPECT_EQ(saved["value"], "v");
        EXPECT_EQ(saved["httpOnly"], true);
    }
    EXPECT_EQ(write_json(ok("cookies_list")[0]),
        R"({"domain":".example.com","includeSubdomains":true,"path":"/","secure":false,"expires":0,"name":"a","value":"v","httpOnly":true})");
    // The six names differ, so no case overwrites the row of another.
    EXPECT_EQ(count("cookies"), 6);
}

TEST_F(Cookies, SaveRefusesEmptyDomainOrNameAndWritesNothing)
{
    // The check comes after the normalising: "..." has no domain left once its dots are gone, and
    // a name of blanks is empty.
    for (const auto& bad : {cookie("...", "/", "a"), cookie("example.com", "/", "   "), cookie(" ", "/", "a")})
        EXPECT_EQ(fails("cookie_save", {{"cookie", bad}}), "A cookie needs a domain and a name");
    Json missing = cookie("d.com", "/", "a");
    missing.erase("httpOnly");
    EXPECT_EQ(fails("cookie_save", {{"cookie", missing}}),
        "invalid args `cookie` for command `cookie_save`: missing field `httpOnly`");
    Json fraction = cookie("d.com", "/", "a");
    // A fraction is refused and not rounded to a whole second.
    fraction["expires"] = 1.5;
    EXPECT_EQ(fails("cookie_save", {{"cookie", fraction}}),
        "invalid args `cookie` for command `cookie_save`: invalid type: floating point `1.5`, expected i64");
    EXPECT_EQ(count("cookies"), 0);
}

TEST_F(Cookies, SaveWithOriginalReplacesExactlyThatKey)
{
    // The creation times 5 and 7 tell these rows apart from one another and from rows saved by the
    // command.
    store("d.com", "/", "old", 0, 5);
    store("d.com", "/", "other", 0, 7);
    // An original that matches no row deletes nothing.
    ok("cookie_save",
        {{"cookie", cookie("d.com", "/", "fresh")}, {"original", {{"domain", "x"}, {"path", "/"}, {"name", "y"}}}});
    EXPECT_EQ(count("cookies"), 3);
    // Renaming leaves just the new row.
    ok("cookie_save",
        {{"cookie", cookie("d.com", "/", "renamed")},
            {"original", {{"domain", "d.com"}, {"path", "/"}, {"name", "old"}}}});
    EXPECT_EQ(count("cookies WHERE name = 'old'"), 0);
    EXPECT_EQ(count("cookies WHERE name = 'renamed'"), 1);
    // Landing on another stored key overwrites it and keeps its created_at.
    ok("cookie_save", {{"cookie", cookie("d.com", "/", "other")}, {"original", nullptr}});
    // The 7 comes from the stored row and the 1 in http_only from the new cookie, so the row was
    // updated and not deleted and inserted again.
    EXPECT_EQ(scalar_text("SELECT created_at FROM cookies WHERE name = 'other'"), "7");
    EXPECT_EQ(scalar_text("SELECT http_only FROM cookies WHERE name = 'other'"), "1");
    // "other", "fresh" and "renamed" are left.
    EXPECT_EQ(count("cookies"), 3);
}

TEST_F(Cookies, ListPurgesOnlyExpired)
{
    // Expiry is in seconds while the clock gives milliseconds.
    std::int64_t now = now_unix_ms() / 1000;
    store("a.com", "/", "never", 0);
    store("a.com", "/", "negative", -5);
    // A cookie that expires in the current second already counts as expired, whereas 0 and
    // negative values mean that it does not expire.
    store("a.com", "/", "now", now);
    store("a.com", "/", "later", now + 60);
    store("a.com", "/", "past", now - 60);
    auto listed = domains();
    EXPECT_EQ(listed.size(), 3u);
    // Counted in the table, to show that listing deletes expired rows and does not merely hide
    // them.
    EXPECT_EQ(count("cookies WHERE name IN ('now', 'past')"), 0);
    EXPECT_EQ(count("cookies WHERE name IN ('never', 'negative', 'later')"), 3);
}

TEST_F(Cookies, DeleteAndClearMatchAsDescribed)
{
    store("d.com", "/", "a");
    store(".d.com", "/", "b");
    store("sub.d.com", "/", "c");
    store("D.com", "/", "d");
    // "b" is stored under ".d.com", and deletion compares the domain exactly, so nothing goes.
    ok("cookie_delete", {{"domain", "d.com"}, {"path", "/"}, {"name", "b"}});
    EXPECT_EQ(count("cookies"), 4);
    // Clearing is wider: the leading dots are dropped and the rows of "d.com" and ".d.com" both
    // go. A subdomain stays, and so does "D.com", because letter case counts.
    ok("cookies_clear", {{"domain", "..d.com"}});
    EXPECT_EQ(domains(), (std::vector<std::string> {"D.com/d", "sub.d.com/c"}));
    EXPECT_TRUE(ok("cookies_clear", {{"domain", nullptr}}).is_null());
    EXPECT_EQ(ok("cookies_list"), Json::array());
    // Leaving the domain out works like null, and clearing or deleting where nothing matches is no
    // error.
    EXPECT_TRUE(ok("cookies_clear").is_null());
    EXPECT_TRUE(ok("cookie_delete", {{"domain", "x"}, {"path", "/"}, {"name", "y"}}).is_null());
}

} // namespace
} // namespace lk
