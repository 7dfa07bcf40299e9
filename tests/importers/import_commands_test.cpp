/*
 * Drives the import commands through the application and checks how an import that meets a stored
 * collection waits for decisions. A first import answers with a report, while a repeated one with
 * changes answers with a merge plan and a token. That token is then either applied, which writes
 * the content the plan was made from, or discarded, and it cannot be used again. The last test
 * works on the store of waiting imports directly, to check its limits on count, size and age.
 */
#include <fstream>

#include "commands/workspace_fixture.h"
#include "importers/pending_imports.h"

namespace lk::testing {
namespace {

// Both versions carry the id p-1, by which the second import recognises the stored collection.
// They differ just in the url of List, so a plan between them holds one changed item.
const std::string version_one =
    R"({"info":{"_postman_id":"p-1","name":"Shop","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
  "item":[{"name":"List","request":{"method":"GET","url":"https://api.test/items"}}]})";
const std::string version_two =
    R"({"info":{"_postman_id":"p-1","name":"Shop","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
  "item":[{"name":"List","request":{"method":"GET","url":"https://api.test/items?all=1"}}]})";

class ImportCommands : public WorkspaceFixture {
protected:
    // Opening the stream empties an existing file, so writing the same name again replaces its
    // content. The temporary stream closes at the end of the statement, before an import reads the
    // file.
    std::string write(const std::string& name, const std::string& text)
    {
        auto path = app.dir() / name;
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(ImportCommands, APlanIsAppliedFromTheContentItWasMadeFrom)
{
    auto path = write("shop.json", version_one);
    auto first = ok("import_paths", {{"paths", {path}}});
    ASSERT_TRUE(first.contains("report")) << first.dump();
    EXPECT_EQ(first["report"]["collections"][0]["requests"], 1);

    write("shop.json", version_two);
    auto second = ok("import_paths", {{"paths", {path}}});
    ASSERT_TRUE(second.contains("merge")) << second.dump();
    auto token = second["merge"]["token"].get<std::string>();
    // A token is the text of a version 4 UUID: 36 characters, with the version digit at index 14,
    // after 8 digits, a hyphen, 4 digits and another hyphen.
    EXPECT_EQ(token.size(), 36u);
    EXPECT_EQ(token[14], '4');
    auto plan = second["merge"]["plans"][0];
    EXPECT_EQ(plan["key"], "p-1");
    EXPECT_EQ(plan["items"][0]["status"], "changed");

    // The file changes again after the review: the apply writes what was reviewed.
    write("shop.json", R"({"info":{"_postman_id":"p-1","name":"Shop"},"item":[]})");
    // The choice "new" takes the incoming version of the item, and asCopy false merges into the
    // stored collection instead of adding a second one.
    Json decision = {
        {"key", "p-1"}, {"asCopy", false}, {"choices", {{plan["items"][0]["key"].get<std::string>(), "new"}}}};
    auto report = ok("import_apply", {{"token", token}, {"decisions", Json::array({decision})}});
    EXPECT_EQ(report["collections"][0]["merge"]["updated"], 1) << report.dump();
    // By now the file on disk has no items, so this url can only come from the content kept with
    // the plan.
    EXPECT_EQ(count("items WHERE url = 'https://api.test/items?all=1'"), 1);
    EXPECT_EQ(count("collections"), 1);

    // Applying used the token up, so a second apply finds nothing waiting.
    EXPECT_EQ(fails("import_apply", {{"token", token}, {"decisions", Json::array()}}),
        "This import is no longer waiting: start it again.");
}

TEST_F(ImportCommands, PastedTextDiscardAndArgumentErrors)
{
    auto first = ok("import_text", {{"text", version_one}});
    EXPECT_EQ(first["report"]["collections"][0]["source"], "Pasted text");
    auto second = ok("import_text", {{"text", version_two}});
    auto token = second["merge"]["token"].get<std::string>();
    // A discard answers with null. The later call with an unknown token does the same, so
    // discarding twice is no error.
    EXPECT_EQ(ok("import_discard", {{"token", token}}), Json());
    EXPECT_EQ(fails("import_apply", {{"token", token}, {"decisions", Json::array()}}),
        "This import is no longer waiting: start it again.");
    EXPECT_EQ(ok("import_discard", {{"token", "unknown"}}), Json());
    auto empty = ok("import_paths", {{"paths", Json::array()}});
    // Comparing the whole text pins the field names, their order and the empty lists that a report
    // without documents still carries.
    EXPECT_EQ(empty.dump(),
        R"({"report":{"collections":[],"environments":[],"skipped":[],"unsupported":[],"warnings":[],"warningsTruncated":0,"documents":0}})");
    // The token is unknown too, but the error is about the decision: the arguments are read before
    // the token is looked up.
    auto bad = fails("import_apply", {{"token", "t"}, {"decisions", Json::array({Json {{"asCopy", true}}})}});
    EXPECT_NE(bad.find("missing field `key`"), std::string::npos) << bad;
}

TEST_F(ImportCommands, APlanRollsBackTheWholeRunAndTheApplyWritesBoth)
{
    // Stores Shop first, so that version_two in the next run has something to merge with.
    ok("import_text", {{"text", version_one}});
    const std::string other =
        R"({"info":{"name":"Other","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},"item":[]})";
    auto first = write("other.json", other);
    auto second = write("shop.json", version_two);
    auto answer = ok("import_paths", {{"paths", {first, second}}});
    ASSERT_TRUE(answer.contains("merge")) << answer.dump();
    // Just Shop needs a decision. Other is new, but it waits along with the run it belongs to.
    EXPECT_EQ(answer["merge"]["plans"].size(), 1u);
    EXPECT_EQ(count("collections WHERE name = 'Other'"), 0); // nothing of the run stays while it waits
    // The decision gives nothing but the key, so asCopy and choices may be left out. Other needs
    // no decision to be written.
    auto report = ok(
        "import_apply", {{"token", answer["merge"]["token"]}, {"decisions", Json::array({Json {{"key", "p-1"}}})}});
    EXPECT_EQ(report["collections"].size(), 2u) << report.dump();
    EXPECT_EQ(count("collections WHERE name = 'Other'"), 1);
    EXPECT_EQ(count("collections WHERE name = 'Shop'"), 1);

    bool progress = false;
    // One event whose done equals its total is enough, and events of other names are ignored.
    for (const auto& event : app.shell().events())
        progress = progress || (event.name == "import-progress" && event.payload["done"] == event.payload["total"]);
    EXPECT_TRUE(progress) << "a finished run tells the page so";
}

TEST(PendingImportsBounds, RefusedImportsAreFailuresNotTokens)
{
    importers::PendingImports pending({.max_entries = 2, .max_bytes = 100, .lifetime_ms = 60'000});
    // Sets just the stated size and holds no content, which is enough because the limit goes by
    // this number.
    auto sized = [](std::uint64_t bytes) {
        importers::PendingImport import;
        import.sources.bytes = bytes;
        return import;
    };
    auto a = pending.keep(sized(60), Lang::En);
    ASSERT_TRUE(a.ok());
    // 60 bytes are already held, so 50 more would make 110, over the limit of 100. The message
    // shows the limit in whole megabytes, which turns 100 bytes into 0 MB.
    auto too_large = pending.keep(sized(50), Lang::En);
    ASSERT_TRUE(too_large.is_error());
    EXPECT_EQ(too_large.error().text,
        "Cannot keep the import for your decisions: the files of the import are larger than 0 MB");
    // 70 bytes are now held in two entries. The refused import took up neither bytes nor a place.
    ASSERT_TRUE(pending.keep(sized(10), Lang::En).ok());
    // One more byte would fit, so this refusal comes from the limit of two entries. The language
    // passed to keep decides the language of the message.
    auto too_many = pending.keep(sized(1), Lang::Ru);
    ASSERT_TRUE(too_many.is_error());
    EXPECT_EQ(too_many.error().text,
        "Не удалось сохранить импорт до вашего решения: Решения ждут уже 2 импортов: примените или отмените один из "
        "них");
    EXPECT_TRUE(pending.take(a.value()).has_value());
    // The first take handed the import over and removed it.
    EXPECT_FALSE(pending.take(a.value()).has_value());

    // With a lifetime of 0 keeping still succeeds and gives a token, but the import has expired by
    // the time it is taken.
    importers::PendingImports expiring({.max_entries = 2, .max_bytes = 100, .lifetime_ms = 0});
    auto gone = expiring.keep(sized(1), Lang::En);
    ASSERT_TRUE(gone.ok());
    EXPECT_FALSE(expiring.take(gone.value()).has_value());
}

} // namespace
} // namespace lk::testing
