// Files in other encodings, and files that give nothing: read through the whole
// import road into a real database, with newman as the judge of what a collection holds.
#include <gmock/gmock.h>

#include "importers/pipeline_fixture.h"
#include "testing/command_output.h"

namespace lk::testing {
namespace {

using ::testing::ElementsAre;

// A collection with names outside ASCII and beyond the Basic Multilingual Plane.
const std::string collection_text = R"({"info": {"name": "Заказы 📦",
    "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
  "item": [{"name": "Список 📦", "request": {"method": "GET", "url": "http://127.0.0.1:1/orders?q=ё"}},
           {"name": "Создать", "request": {"method": "POST", "url": "http://127.0.0.1:1/orders"}}]})";

// Expects valid UTF-8, as continuation bytes are taken without a check. Decodes each character to
// a code point, splits it into UTF-16 units, then writes the units as bytes behind a byte order
// mark in the chosen order.
std::string utf16(const std::string& utf8, bool little_endian)
{
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        char32_t code = 0;
        // The lead byte tells the length, and the mask below keeps its payload bits. For З, bytes
        // D0 97, the length is 2, D0 & 1F is 10, and adding the low six bits of 97 gives 417, all
        // in hex.
        int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        code = length == 1 ? byte : byte & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (code >= 0x10000) {
            // A code point beyond 16 bits needs a surrogate pair. For 📦, 1F4E6 less 10000 is F4E6:
            // its upper bits, 3D, give D83D and its lower ten, E6, give DCE6.
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : units) {
        char low = static_cast<char>(unit & 0xFF);
        char high = static_cast<char>(unit >> 8);
        // The bytes are placed by hand, so the byte order of the host has no influence. A string
        // built from the two chars keeps the zero byte that every ASCII character has in UTF-16.
        out += little_endian ? std::string {low, high} : std::string {high, low};
    }
    return out;
}

class EncodingsAndEmptyFiles : public PipelineFixture {
protected:
    // Gives each stored request as its name, a space and its URL, in rowid order. The statement is
    // declared after the guard, so it is destroyed before the lock is released.
    std::vector<std::string> stored_requests()
    {
        std::vector<std::string> out;
        auto guard = db->lock();
        auto statement = db::Statement::prepare(guard.value().connection(),
            "SELECT name || ' ' || json_extract(data, '$.url') FROM items WHERE kind = 'request' ORDER BY rowid");
        while (statement.value().step().value())
            out.push_back(statement.value().text(0));
        return out;
    }
};

TEST_F(EncodingsAndEmptyFiles, CollectionsWithAByteOrderMarkAreReadAsNewmanReadsThem)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"utf16le.json", utf16(collection_text, true)},
        {"utf16be.json", utf16(collection_text, false)},
        {"utf8bom.json", "\xEF\xBB\xBF" + collection_text},
    };
    // newman reads the little-endian file alone, and its answer serves for all three cases. The
    // script path is relative, so the test has to run from the directory that holds tests/.
    auto oracle = command_output("node tests/importers/peers/newman_items.mjs '" +
        write_file("newman.json", utf16(collection_text, true)).string() + "'");
    ASSERT_TRUE(oracle.has_value()) << "the peer is missing: npm ci in tests/";
    std::vector<std::string> newman_read;
    for (const auto& item : Json::parse(*oracle))
        newman_read.push_back(item["name"].get<std::string>() + " " + item["url"].get<std::string>());
    ASSERT_EQ(newman_read.size(), 2u) << *oracle;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so rows pile up: in the third case four are already there,
        // and they are cut off below before the comparison.
        auto before = stored_requests().size();
        auto report = report_of(
            importers::read_import_paths({write_file(c.name, c.bytes)}, Lang::En), importers::DirectMode {});
        ASSERT_EQ(report.collections.size(), 1u) << (report.skipped.empty() ? "" : report.skipped[0].reason);
        EXPECT_EQ(report.collections[0].name, "Заказы 📦");
        auto stored = stored_requests();
        stored.erase(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(stored.size(), newman_read.size());
        // newman percent-encodes the query it sends; the stored URL is as written.
        EXPECT_EQ(stored[0], "Список 📦 http://127.0.0.1:1/orders?q=ё");
        // ё is the two bytes D1 91 in UTF-8, hence %D1%91.
        EXPECT_EQ(newman_read[0], "Список 📦 http://127.0.0.1:1/orders?q=%D1%91");
        EXPECT_EQ(stored[1], newman_read[1]);
    }
}

TEST_F(EncodingsAndEmptyFiles, AnHttpFileInUtf16InAFolder)
{
    write_file("api/orders.http", utf16("GET http://127.0.0.1:1/заказы\n", true));
    auto report = report_of(importers::read_import_paths({dir / "api"}, Lang::En));
    ASSERT_EQ(report.collections.size(), 1u);
    // The request has no name in the file, so its method and path serve as one.
    EXPECT_EQ(stored_requests(), (std::vector<std::string> {"GET /заказы http://127.0.0.1:1/заказы"}));
}

TEST_F(EncodingsAndEmptyFiles, FilesThatGiveNothingSaySo)
{
    struct Case {
        const char* name;
        std::string bytes;
        Lang lang;
        std::vector<std::string> warnings;
    };
    const std::string schema = R"("schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json")";
    const Case cases[] = {
        {"items.json",
            R"({"info": {"name": "Misspelt", )" + schema +
                R"(}, "items": [{"name": "a", "request": "http://h/a"}, {"name": "b", "request": "http://h/b"}]})",
            Lang::En,
            {"Misspelt: The collection has “items” where the format has “item”: its 2 element(s) were not read"}},
        {"items-ru.json", R"({"info": {"name": "Misspelt", )" + schema + R"(}, "items": []})", Lang::Ru,
            {"Misspelt: В коллекции «items» вместо «item» этого формата: её элементы (0) не прочитаны"}},
        {"none.json", R"({"info": {"name": "Bare", )" + schema + "}}", Lang::En,
            {"Bare: The collection has no “item” list, so no requests or folders were read"}},
        {"bare.http", "GET\n", Lang::En,
            {"bare: Lines with a method but no URL, so no request was made of them: GET (line 1)",
                "bare: No request found in: bare"}},
        {"bare-ru.http", "# a note\n\nPOST\n", Lang::Ru,
            {"bare-ru: Строки с методом, но без адреса, — запросы из них не созданы: POST (строка 3)",
                "bare-ru: Не найдено ни одного запроса в: bare-ru"}},
        {"empty.http", "# only a comment\n", Lang::En, {"empty: No request found in: empty"}},
        {"kept.json", R"({"info": {"name": "Empty but right", )" + schema + R"(}, "item": []})", Lang::En, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = report_of(
            importers::read_import_paths({write_file(c.name, c.bytes)}, c.lang), importers::DirectMode {}, c.lang);
        // A file that gives no request still makes a collection, and its name is the location in
        // the warnings.
        ASSERT_EQ(report.collections.size(), 1u);
        EXPECT_EQ(report.collections[0].requests, 0u);
        EXPECT_EQ(warning_texts(report), c.warnings);
    }
}

TEST_F(EncodingsAndEmptyFiles, AFolderOfHttpFilesNamesTheFileThatGaveNothing)
{
    write_file("api/users.http", "GET http://127.0.0.1:1/users\n");
    write_file("api/sub/todo.http", "GET\n");
    auto report = report_of(importers::read_import_paths({dir / "api"}, Lang::En));
    ASSERT_EQ(report.collections.size(), 1u);
    EXPECT_EQ(report.collections[0].requests, 1u);
    // The file is named by its path in the folder without the extension, while the location is the
    // collection, named after the folder. ElementsAre also fixes order and count, so users.http
    // must raise nothing.
    EXPECT_THAT(warning_texts(report),
        ElementsAre("api: Lines with a method but no URL, so no request was made of them: GET (line 1)",
            "api: No request found in: sub/todo"));
}

} // namespace
} // namespace lk::testing
