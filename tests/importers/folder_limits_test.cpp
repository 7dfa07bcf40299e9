// What a chosen folder may make the import read: nothing through links that lead
// out of it, and no more than the import's budget, which archives share.
#include <gmock/gmock.h>

#include "importers/pipeline_fixture.h"
#include "importers/zip_builder.h"

namespace lk::testing {
namespace {

namespace fs = std::filesystem;

class FolderLimits : public PipelineFixture {
protected:
    // Joins each entry into one line, so that a whole list is compared at once, its order and
    // length included.
    static std::vector<std::string> skipped(const importers::ImportReport& report)
    {
        std::vector<std::string> out;
        for (const auto& entry : report.skipped)
            out.push_back(entry.source + ": " + entry.reason);
        return out;
    }

    static std::vector<std::string> environment_sources(const importers::ImportReport& report)
    {
        std::vector<std::string> out;
        for (const auto& environment : report.environments)
            out.push_back(environment.source);
        return out;
    }

    // The padding is blanks after the JSON, which stays valid, so a file can be made large and
    // still hold one variable.
    static std::string environment(const std::string& name, std::size_t padding = 0)
    {
        return R"({"name": ")" + name + R"(", "values": [{"key": "k", "value": "v"}]})" + std::string(padding, ' ');
    }
};

TEST_F(FolderLimits, LinksOutOfTheChosenFolderAreNotFollowed)
{
    write_file("root/env.json", environment("Own"));
    write_file("root/inside/deeper.json", environment("Deeper"));
    write_file("root/api.http", "GET http://127.0.0.1:1/a\n");
    write_file("outside/secret.json", environment("Outside"));
    write_file("outside/secret.http", "GET http://127.0.0.1:1/secret\n");
    fs::create_directory_symlink("/etc", dir / "root/etc");
    fs::create_directory_symlink(dir / "outside", dir / "root/out");
    fs::create_symlink(dir / "outside/secret.json", dir / "root/secret.json");
    fs::create_directory_symlink(dir / "root/inside", dir / "root/mirror"); // inside: read once
    // mirror and loop both stay within root, so neither is reported, and the files they lead to
    // appear once, under their real paths. Following loop blindly would bring the walk back to
    // root without end.
    fs::create_directory_symlink(dir / "root", dir / "root/inside/loop");

    auto report = report_of(importers::read_import_paths({dir / "root"}, Lang::En));
    const std::string link = "Not read: a link that leads out of the chosen folder";
    EXPECT_EQ(skipped(report),
        (std::vector<std::string> {"root/etc: " + link, "root/out: " + link, "root/secret.json: " + link}));
    EXPECT_EQ(environment_sources(report), (std::vector<std::string> {"root/env.json", "root/inside/deeper.json"}));
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].requests, 1u);
    EXPECT_EQ(count("environments WHERE name IN ('Outside')"), 0);
    EXPECT_EQ(count("items WHERE kind = 'request'"), 1);

    // inside is the chosen folder now, so the same loop link, quiet before, leads out of it to its
    // parent and is reported. A link is judged against the folder that was chosen.
    auto only_links = report_of(importers::read_import_paths({dir / "root/inside"}, Lang::Ru));
    EXPECT_EQ(skipped(only_links),
        (std::vector<std::string> {"inside/loop: Не прочитано: ссылка ведёт за пределы выбранной папки"}));
}

TEST_F(FolderLimits, FoldersAndArchivesShareOneBudget)
{
    struct Case {
        const char* name;
        importers::ArchiveBudget budget;
        Lang lang;
        std::vector<std::string> read;
        std::vector<std::string> skipped;
    };
    const std::size_t megabytes = 3u << 20;
    // Each file is a little over 3 MB, as the padding comes on top of the JSON.
    for (const char* name : {"a", "b", "c", "d", "e"})
        write_file(std::string("big/") + name + ".json", environment(name, megabytes));
    auto archive = write_file("more.zip", ZipBuilder().add("z.json", environment("z")).bytes());
    // With 8 MB, a and b take about 6 and c would pass the limit; with 4 MB, b already does; with
    // three entries, d is one too many. Once a limit is hit the archive is refused as well, even
    // where the tiny z.json would fit in the bytes left over. The default budget lets all six
    // files through.
    const Case cases[] = {
        {"bytes", {8u << 20, 50'000}, Lang::En, {"big/a.json", "big/b.json"},
            {"big/c.json: Not read, nor the files after it: the folders of this import hold more than 8 MB in all",
                "more.zip: Not unpacked: the archives of this import hold more than 8 MB in all"}},
        {"entries", {1u << 30, 3}, Lang::En, {"big/a.json", "big/b.json", "big/c.json"},
            {"big/d.json: Not read, nor the files after it: the folders of this import hold more than 3 files in all",
                "more.zip: Not unpacked: the archives of this import hold more than 3 entries in all"}},
        {"bytes in Russian", {4u << 20, 50'000}, Lang::Ru, {"big/a.json"},
            {"big/b.json: Не прочитан, как и файлы после него: в папках этого импорта больше 4 МБ в сумме",
                "more.zip: Не распаковано: в архивах этого импорта больше 4 МБ в сумме"}},
        {"enough for all", {}, Lang::En,
            {"big/a.json", "big/b.json", "big/c.json", "big/d.json", "big/e.json", "more.zip \u203A z.json"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder comes before the archive in the list, so big draws on the shared budget
        // first. Both calls get the same budget and language, so that they work to one limit and
        // word their messages alike.
        auto sources = importers::read_import_paths({dir / "big", archive}, c.lang, c.budget);
        auto report = report_of(sources, importers::DirectMode {}, c.lang, c.budget);
        EXPECT_EQ(environment_sources(report), c.read);
        EXPECT_EQ(skipped(report), c.skipped);
    }
}

} // namespace
} // namespace lk::testing
