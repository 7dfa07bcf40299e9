/*
 * Checks what an import reports about input it refuses: which entries are skipped, in what order,
 * under which label and for what reason. The first test runs single files from a table, the others
 * use files on disk and archives made with ZipBuilder. Reasons are often compared only by their
 * beginning, because the rest may hold details of the particular failure. The fixture gives each
 * test a fresh database, which the cases of the table share.
 */
#include <filesystem>

#include "importers/pipeline_fixture.h"
#include "importers/zip_builder.h"

namespace lk::testing {
namespace {

using importers::FileRead;
using importers::ReadSources;

// One file and the expected end of its import. Cases fill it with designated initializers, which
// must follow the order of the fields here, so moving a field breaks the table. Fields left out
// take their defaults.
struct SkipCase {
    const char* name;
    std::string label;
    std::string bytes;
    // Hides the refusal of a file that is of no known kind, as for d/README. Broken JSON is
    // reported all the same.
    bool quiet = false;
    Lang lang = Lang::En;
    // The one skipped entry expected (a prefix of its reason), or none at all.
    std::optional<std::string> reason_prefix;
};

// Fills FileRead directly, so that a case can set the quiet flag itself.
ReadSources one_file(const SkipCase& c)
{
    ReadSources sources;
    sources.items.push_back(FileRead {c.label, c.bytes, c.quiet, std::nullopt});
    return sources;
}

class ReportTexts : public PipelineFixture { };

// An absent prefix only says that nothing was skipped. It covers files that are converted, such as
// the OpenAPI ones, as well as quiet files that are dropped without a word, and the test does not
// tell these apart.
TEST_F(ReportTexts, EveryRefusalOfOneFileIsReportedWithItsText)
{
    // This text is known as v1 by its schema address. The later v1 case has no info at all and is
    // known by its requests and order members.
    const std::string v1 =
        R"({"info":{"schema":"https://schema.getpostman.com/json/collection/v1.0.0/collection.json"},"item":[]})";
    const std::string openapi = R"({"openapi":"3.0.1","info":{"title":"t"},"paths":{}})";
    // Near-equal cases mark the borders between formats. Empty bytes are "Not a JSON, YAML or ZIP
    // file" as notes.txt but "Unrecognized import format" as x.yaml, so the name decides how a
    // text is read. The quiet "[1," in d/bad.json is reported while the quiet "a: [" in d/doc.yaml
    // is not. The environment file name matches in any letter case. For nesting, 127 levels are
    // allowed, so in a row of 10,000 opening brackets the one at column 128 is the first too deep.
    const SkipCase cases[] = {
        {.name = "empty text file", .label = "notes.txt", .bytes = "", .reason_prefix = "Not a JSON, YAML or ZIP file"},
        {.name = "bytes not UTF-8",
            .label = "image.png",
            .bytes = "\x89PNG\r\n\x1a\n\xff\xfe",
            .reason_prefix = "Not a JSON, YAML or ZIP file"},
        {.name = "quiet image", .label = "d/image.png", .bytes = "\x89PNG\xff", .quiet = true},
        {.name = "quiet readme", .label = "d/README", .bytes = "hello", .quiet = true},
        {.name = "broken JSON", .label = "bad.json", .bytes = "{\"a\":", .reason_prefix = "Broken JSON: "},
        {.name = "broken JSON when quiet",
            .label = "d/bad.json",
            .bytes = "[1,",
            .quiet = true,
            .reason_prefix = "Broken JSON: "},
        {.name = "binary Charles",
            .label = "s.chls",
            .bytes = "binary",
            .reason_prefix = "Binary Charles sessions must be exported from Charles as JSON (.chlsj) or HAR."},
        {.name = "env file not an object",
            .label = "HTTP-Client.Env.JSON",
            .bytes = "[1]",
            .reason_prefix = "Not environments of HTTP files"},
        {.name = "env file broken",
            .label = "d/http-client.env.json",
            .bytes = "{",
            .quiet = true,
            .reason_prefix = "Broken JSON: "},
        {.name = "Postman v1 by schema",
            .label = "v1.json",
            .bytes = v1,
            .reason_prefix =
                "Postman collection format v1 is not supported. Export it from Postman again as Collection v2.1."},
        {.name = "Postman v1 by shape",
            .label = "v1.json",
            .bytes = R"({"requests":[],"order":[]})",
            .reason_prefix = "Postman collection format v1 is not supported."},
        {.name = "old dump",
            .label = "dump.json",
            .bytes = R"({"collections":[],"version":1})",
            .reason_prefix = "Old Postman data dump (v1) is not supported. Export the data again in Postman: Settings "
                             "→ Data → Export Data."},
        {.name = "unknown object",
            .label = "x.json",
            .bytes = R"({"a":1})",
            .reason_prefix = "Unrecognized import format"},
        {.name = "unknown object, Russian",
            .label = "x.json",
            .bytes = R"({"a":1})",
            .lang = Lang::Ru,
            .reason_prefix = "Неизвестный формат импорта"},
        {.name = "empty array", .label = "a.json", .bytes = "[]", .reason_prefix = "Unrecognized import format"},
        {.name = "array of numbers",
            .label = "a.json",
            .bytes = "[1,2]",
            .reason_prefix = "Unrecognized import format"},
        {.name = "collection of booleans", .label = "c.json", .bytes = R"({"collection":{"a":true,"b":false}})"},
        {.name = "empty wrapped collection",
            .label = "c.json",
            .bytes = R"({"collection":{}})",
            .reason_prefix = "Unrecognized import format"},
        {.name = "Hoppscotch environment without v",
            .label = "h.json",
            .bytes = R"({"name":"e","variables":[]})",
            .reason_prefix = "Unrecognized import format"},
        {.name = "OpenAPI is converted", .label = "api.json", .bytes = openapi},
        {.name = "OpenAPI 2.x text is not OpenAPI",
            .label = "api.json",
            .bytes = R"({"openapi":"2.0"})",
            .reason_prefix = "Unrecognized import format"},
        {.name = "YAML of no known kind",
            .label = "doc.yaml",
            .bytes = "a: 1\n",
            .reason_prefix = "Unrecognized import format"},
        {.name = "empty YAML", .label = "x.yaml", .bytes = "", .reason_prefix = "Unrecognized import format"},
        {.name = "broken YAML", .label = "x.yml", .bytes = "a: [", .reason_prefix = "Broken YAML: "},
        {.name = "folder-format file",
            .label = "r.request.yaml",
            .bytes = "$kind: http-request\n",
            .reason_prefix = "A file of a Postman v3 collection: import the collection's folder "
                             "(postman/collections/<name>) or a .zip of it"},
        {.name = "YAML OpenAPI is converted", .label = "api.yaml", .bytes = "openapi: 3.1.0\ninfo: {title: t}\n"},
        {.name = "YAML with an unknown openapi and $kind",
            .label = "a.yaml",
            .bytes = "openapi: 2.0\n$kind: x\n",
            .reason_prefix = "A file of a Postman v3 collection"},
        {.name = "scalar values",
            .label = "v.yaml",
            .bytes = "values: 3\n",
            .reason_prefix = "Unrecognized import format"},
        {.name = "YAML that looks like JSON",
            .label = "api.yaml",
            .bytes = " {\"a\":1}",
            .reason_prefix = "Unrecognized import format"},
        {.name = "quiet YAML", .label = "d/doc.yaml", .bytes = "a: [", .quiet = true},
        // A pasted text has no name to tell its format: YAML is known by reading it.
        {.name = "pasted YAML of no known kind",
            .label = "Pasted text",
            .bytes = "a: 1\n",
            .reason_prefix = "Unrecognized import format"},
        {.name = "pasted OpenAPI YAML is converted",
            .label = "Pasted text",
            .bytes = "openapi: 3.0.0\ninfo: {title: t}\npaths: {}\n"},
        {.name = "pasted plain words",
            .label = "Pasted text",
            .bytes = "hello there",
            .reason_prefix = "Not a JSON, YAML or ZIP file"},
        // Valid JSON deeper than the reader goes is told as such, with where.
        {.name = "10,000 levels deep",
            .label = "deep.json",
            .bytes = std::string(10'000, '[') + std::string(10'000, ']'),
            .reason_prefix = "Nested too deep: values go more than 127 levels deep at line 1 column 128, and "
                             "Larkspire reads 127 at most"},
        {.name = "deep, Russian",
            .label = "deep.json",
            .bytes = std::string(200, '[') + std::string(200, ']'),
            .lang = Lang::Ru,
            .reason_prefix = "Слишком глубокая вложенность"},
        {.name = "not an archive after all",
            .label = "x.zip",
            .bytes = std::string("PK\x03\x04garbage", 11),
            .reason_prefix = "Cannot open the ZIP archive: "},
    };
    for (const auto& c : cases) {
        auto report = report_of(one_file(c), importers::PlanMode {}, c.lang);
        if (!c.reason_prefix) {
            // The message is evaluated only when the check fails, and then skipped has at least
            // one entry, so front() is valid.
            EXPECT_TRUE(report.skipped.empty()) << c.name << ": " << report.skipped.front().reason;
            continue;
        }
        // Guards the index 0 below. A wrong count ends the whole test here, and later cases do not
        // run.
        ASSERT_EQ(report.skipped.size(), 1u) << c.name;
        EXPECT_EQ(report.skipped[0].source, c.label) << c.name;
        EXPECT_TRUE(report.skipped[0].reason.starts_with(*c.reason_prefix))
            << c.name << ": " << report.skipped[0].reason;
    }
}

TEST_F(ReportTexts, FilesOnDiskThatCannotBeReadOrAreTooLarge)
{
    auto big = write_file("big.json", "");
    // Growing the file by resizing avoids writing all its bytes. One byte over the limit is the
    // smallest size that must be refused.
    std::filesystem::resize_file(big, importers::max_import_file_size + 1);
    // These two bytes are not valid UTF-8, so the file counts as binary.
    auto exact = write_file("folder/exact.bin", "\xff\xfe");
    auto inner_big = write_file("folder/big.json", "");
    std::filesystem::resize_file(inner_big, importers::max_import_file_size + 1);

    // Two files are named directly and two more are found through their folder. Only the named
    // ones are reported, in the order they were given, which is why two entries are expected and
    // not four.
    auto report = report_of(importers::read_import_paths({dir / "missing.json", big, dir / "folder"}, Lang::En));
    ASSERT_EQ(report.skipped.size(), 2u);
    EXPECT_EQ(report.skipped[0].source, "missing.json");
    EXPECT_EQ(report.skipped[0].reason, "Cannot read the file: No such file or directory");
    EXPECT_EQ(report.skipped[1].source, "big.json");
    // The size is spelled out in the text, so a change of max_import_file_size has to be followed
    // here.
    EXPECT_EQ(report.skipped[1].reason, "The file is larger than 256 MB");
    // Inside a folder the large file and the binary one leave no trace.

    auto russian = report_of(importers::read_import_paths({dir / "missing.json"}, Lang::Ru));
    ASSERT_EQ(russian.skipped.size(), 1u);
    EXPECT_TRUE(russian.skipped[0].reason.starts_with("Не удалось прочитать файл: ")) << russian.skipped[0].reason;
}

// Covers refusals at three stages: entries that are not unpacked, unpacked files that cannot be
// read, and an archive within an archive within an archive.
TEST_F(ReportTexts, ArchiveRefusalsAreReportedUnderTheEntryLabel)
{
    // outer.zip will hold inner.zip, which holds deep.zip. The first inner level is opened and the
    // second is refused.
    auto inner = ZipBuilder().add("deep.zip", ZipBuilder().add("x.json", "{}").bytes()).bytes();
    ZipBuilder archive;
    // A valid environment, which shows that the import goes on past the refused entries and that
    // the first of two entries with one name is kept.
    archive.add("docs/api.json", R"({"values":[{"key":"a","value":"1"}],"name":"E"})");
    archive.add("docs/bad.json", "{");
    archive.add("notes.txt", "just text");
    // The checksum does not match the data, so unpacking fails at the comparison.
    archive.add({.name = "crc.json", .data = "{}", .crc = 1234});
    // The data is one byte long but the header declares 300 MB, so the refusal rests on the
    // declared size alone.
    archive.add({.name = "huge.bin", .data = "x", .deflate = true, .declared_size = 300ull * 1024 * 1024});
    // The opposite lie: the header promises 10 bytes, while 4,098 come out of the compressed data.
    archive.add({.name = "liar.json", .data = std::string(4096, ' ') + "{}", .deflate = true, .declared_size = 10});
    archive.add("../evil.json", "{}");
    archive.add("/etc/evil.json", "{}");
    // Repeats the name of the first entry and is refused for that, although its content is valid
    // JSON.
    archive.add("docs/api.json", "{}");
    archive.add("inner.zip", inner);
    // This entry, the .DS_Store file and the directory leave no trace in the report, and neither
    // does notes.txt above.
    archive.add("__MACOSX/._x", "junk");
    archive.add("x/.DS_Store", "junk");
    archive.add("dir/", "");
    auto path = write_file("outer.zip", archive.bytes());

    auto report = report_of(importers::read_import_paths({path}, Lang::En));
    // Each reason is cut after its first colon, so "Not unpacked: the name is absolute..." is
    // compared as "Not unpacked:". A reason without a colon is kept whole.
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const auto& entry : report.skipped)
        skipped.emplace_back(entry.source,
            entry.reason.find(':') == std::string::npos ? entry.reason
                                                        : entry.reason.substr(0, entry.reason.find(':') + 1));
    // Joins the levels of a label, from the archive to the entry inside it.
    const std::string s = " \u203A ";
    // The order is part of the check. Entries refused while unpacking come first, in archive
    // order, and refusals from reading the contents follow, so docs/bad.json stands after
    // docs/api.json although it was added much earlier.
    EXPECT_EQ(skipped,
        (std::vector<std::pair<std::string, std::string>> {
            {"outer.zip" + s + "crc.json", "Cannot unpack:"},
            {"outer.zip" + s + "huge.bin", "The file is larger than 256 MB"},
            {"outer.zip" + s + "liar.json", "Cannot unpack:"},
            {"outer.zip" + s + "../evil.json", "Not unpacked:"},
            {"outer.zip" + s + "/etc/evil.json", "Not unpacked:"},
            {"outer.zip" + s + "docs/api.json", "Not unpacked:"},
            {"outer.zip" + s + "docs/bad.json", "Broken JSON:"},
            {"outer.zip" + s + "inner.zip" + s + "deep.zip", "Nested archives are not imported"},
        }));
    ASSERT_EQ(report.environments.size(), 1u);
    // The label is shared by both docs/api.json entries, one imported and one skipped.
    EXPECT_EQ(report.environments[0].source, "outer.zip" + s + "docs/api.json");
    // Index 3 is ../evil.json and index 5 the repeated name. Their full texts are compared here
    // because the list above holds them only up to the colon.
    EXPECT_EQ(report.skipped[3].reason, "Not unpacked: the name is absolute or leads out of the archive with \"..\"");
    EXPECT_EQ(report.skipped[5].reason, "Not unpacked: the archive holds another entry of this name");
}

TEST_F(ReportTexts, CodePage437NamesAreDecoded)
{
    // 0x82 is "é" in code page 437; the bytes are no UTF-8.
    auto archive = ZipBuilder().add("caf\x82.json", "{").bytes();
    // The content "{" is broken on purpose: it produces a skipped entry, and the decoded name is
    // read from its source.
    auto report = import_one("a.zip", archive);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].source, "a.zip \u203A caf\u00E9.json");
}

} // namespace
} // namespace lk::testing
