// .http files through the whole import road into a real database.
#include <algorithm>

#include <gmock/gmock.h>

#include "importers/pipeline_fixture.h"
#include "importers/zip_builder.h"

namespace lk::testing {
namespace {

class HttpFilePipeline : public PipelineFixture {
protected:
    // Joins name and count, as in "Auth: Digest x1", so that one list comparison checks both along
    // with their order.
    static std::vector<std::string> feature_texts(const importers::ImportReport& report)
    {
        std::vector<std::string> texts;
        for (const auto& feature : report.unsupported)
            texts.push_back(feature.feature + " x" + std::to_string(feature.count));
        return texts;
    }

    // Requests whose stored data holds the text.
    std::int64_t requests_holding(const std::string& text)
    {
        // The argument continues a SQL statement after its FROM, and the text is pasted into a
        // quoted literal, so it must not hold a single quote. instr gives 0 when the text is
        // absent, hence the comparison.
        return count("items WHERE kind = 'request' AND instr(data, '" + text + "') > 0");
    }
};

// Three blocks that each leave traces: the first an unknown setting, an unknown dynamic variable,
// digest credentials and a response handler, the second a missing body file, and the third a
// request kind that is not imported.
const std::string notes_file = "@host = http://127.0.0.1\n"
                               "# @timeout 5\n"
                               "GET {{host}}/a?id={{$processEnv X}}\n"
                               "Authorization: Digest u\n"
                               "\n"
                               "> {% client.test(); %}\n"
                               "###\n"
                               "POST {{host}}/b\n"
                               "\n"
                               "< ./missing.json\n"
                               "###\n"
                               "GRAPHQL {{host}}/g\n";

TEST_F(HttpFilePipeline, FolderBecomesOneCollectionWithItsNotes)
{
    write_file("api/users.http", notes_file);
    write_file("api/sub/orders.rest", "GET {{host}}/orders\n\n{{login.response.body.id}}\n");
    auto report = report_of(importers::read_import_paths({dir / "api"}, Lang::En));
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].name, "api");
    EXPECT_EQ(report.collections[0].schema, ".http");
    // Two requests come from users.http and one from orders.rest. The GraphQL block is reported as
    // unsupported and gives no request.
    EXPECT_EQ(report.collections[0].requests, 3u);
    EXPECT_EQ(count("items WHERE kind = 'request'"), 3);
    // The last entry comes from orders.rest and the others from users.http: the notes of the
    // folder's files are gathered into one report.
    EXPECT_EQ(feature_texts(report),
        (std::vector<std::string> {"Auth: Digest x1", "Requests: GraphQL x1", "Response handlers of HTTP files x1",
            "Values from the responses of other requests x1"}));
    // A superset is enough, so further warnings would not fail the test. The missing body is named
    // here because the folder of the file is known and could be looked into.
    EXPECT_THAT(warning_texts(report),
        ::testing::IsSupersetOf({"api: Dynamic variables Larkspire does not have stay as written: {{$processEnv X}}",
            "api: Settings of requests that Larkspire does not take: @timeout",
            "api: Bodies from files that are not there: ./missing.json"}));
    // The subfolder and the item made of users.http are siblings, and the count is 1 only if sub
    // sorts before users.
    EXPECT_EQ(
        count("items WHERE kind = 'folder' AND name = 'sub' AND sort < (SELECT sort FROM items WHERE name = 'users')"),
        1);
}

TEST_F(HttpFilePipeline, NotesInRussian)
{
    // The curl block becomes an unsupported feature and the GET still gives a collection. Its body
    // path is relative to a folder that is not known, so the warning gives a count instead of a
    // file name.
    auto report = import_one("one.http", "curl https://h\n###\nGET https://h/a\n\n< ./body.txt\n", Lang::Ru);
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(feature_texts(report), (std::vector<std::string> {"Команды cURL в HTTP-файлах x1"}));
    EXPECT_THAT(warning_texts(report),
        ::testing::Contains(std::string {
            "one: Тела из файлов с путями от файла, папка которого неизвестна: 1. Выберите файлы в Larkspire"}));
}

// A file beside the archive must not be taken for the body an archived .http file names.
TEST_F(HttpFilePipeline, ArchivedFileGetsNoFolderOnDisk)
{
    // A decoy with the very name the archived request uses, placed in the folder of the archive.
    write_file("body.json", "{\"secret\": \"beside the archive\"}");
    auto archive = ZipBuilder().add("requests.http", "POST https://h/a\n\n< ./body.json\n").bytes();
    auto path = write_file("requests.zip", archive);
    auto report = report_of(importers::read_import_paths({path}, Lang::En));
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_THAT(warning_texts(report),
        ::testing::Contains(
            std::string {"requests: Bodies from files with paths relative to a file whose folder is unknown: 1. "
                         "Choose the files in Larkspire"}));
    // "Not there" would mean that a folder on disk had been searched, which must not happen for an
    // archived file.
    EXPECT_THAT(warning_texts(report), ::testing::Not(::testing::Contains(::testing::HasSubstr("not there"))));
    // The path stays as written in the archive. The next check shows that it was not joined with
    // the archive's folder.
    EXPECT_EQ(requests_holding("./body.json"), 1);
    EXPECT_EQ(requests_holding((dir / "body.json").string()), 0);
}

TEST_F(HttpFilePipeline, BodyFileBesideTheFileIsResolved)
{
    write_file("here/body.json", "{}");
    // The import is given the file itself, not its folder, and must still take the folder of the
    // file as the base of ./body.json.
    auto path = write_file("here/one.http", "POST https://h/a\n\n< ./body.json\n");
    auto report = report_of(importers::read_import_paths({path}, Lang::En));
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_THAT(warning_texts(report), ::testing::Not(::testing::Contains(::testing::HasSubstr("not there"))));
    // The added quotes make the match cover a whole JSON string, so the stored path has to be
    // exactly the full one, with no "./" left inside it.
    EXPECT_EQ(requests_holding("\"" + (dir / "here/body.json").string() + "\""), 1);
}

TEST_F(HttpFilePipeline, FoldersTooDeepAreReported)
{
    write_file("api/top.http", "GET https://h/top");
    // Counting api itself, deep.http lies in the eighth folder, one past the limit of 7 that the
    // message names.
    write_file("api/1/2/3/4/5/6/7/deep.http", "GET https://h/deep");
    auto report = report_of(importers::read_import_paths({dir / "api"}, Lang::En));
    ASSERT_EQ(report.collections.size(), 1u);
    // The folder that is too deep is skipped and reported, but it does not stop top.http from
    // being imported.
    EXPECT_EQ(report.collections[0].requests, 1u);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].reason, "Folders nested more than 7 deep are not read");
}

} // namespace
} // namespace lk::testing
