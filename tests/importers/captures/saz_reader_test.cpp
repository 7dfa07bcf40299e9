/*
 * Checks the reader of SAZ archives from file names up to finished entries, without real zip
 * files. ListArchive serves entries from memory, and saz_to_entries pairs the request and response
 * files of a session, sorts the sessions and converts them. The tests look at the resulting URLs,
 * bodies and responses, and at the two counters for skipped sessions and unreadable bodies. The
 * size limits are tested both through the whole reader and on read_saz_entry alone.
 */
#include <map>

#include <gtest/gtest.h>

#include "importers/captures/compress.h"
#include "importers/captures/saz_reader.h"

namespace lk::importers::captures {
namespace {

// An archive held as a list of named entries; an entry without bytes cannot be opened.
class ListArchive : public CaptureArchive {
public:
    // Names are not made unique, so a test can add the same one twice, as a zip file may.
    // Returning the archive allows chained calls.
    ListArchive& add(std::string name, std::optional<std::string> bytes = "")
    {
        m_entries.emplace_back(std::move(name), std::move(bytes));
        return *this;
    }
    std::uint64_t entry_count() const override { return m_entries.size(); }
    // No name is given for an entry that cannot be opened. declared_size and read use the bytes
    // unchecked, so they may be called only for an index that has a name here.
    std::optional<std::string> entry_name(std::uint64_t index) const override
    {
        return m_entries[index].second ? std::optional(m_entries[index].first) : std::nullopt;
    }
    std::optional<std::uint64_t> declared_size(std::uint64_t index) const override
    {
        return m_entries[index].second->size();
    }
    // An entry over the limit gives nothing at all, never a shortened text; one of exactly the
    // limit is returned.
    std::optional<std::string> read(std::uint64_t index, std::uint64_t limit) const override
    {
        const auto& bytes = *m_entries[index].second;
        return bytes.size() > limit ? std::nullopt : std::optional(bytes);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_entries;
};

std::string get(std::string path, std::string host = "h")
{
    return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

std::vector<std::string> urls(const CaptureEntries& out)
{
    std::vector<std::string> list;
    for (const auto& entry : out.entries)
        list.push_back(entry["request"]["url"]);
    return list;
}

TEST(SazReader, SessionFileNames)
{
    // The folder directly above the file must be "raw", in any case and with either slash. The
    // session is digits only, at least one, and is kept as text, so leading zeros are not lost.
    struct Case {
        const char* name;
        std::optional<std::string> session;
        SazPart part = SazPart::Request;
    } cases[] = {
        {"raw/1_c.txt", "1"},
        {"RAW\\12_C.TXT", "12"},
        {"a/Raw/7_s.txt", "7", SazPart::Response},
        {"raw/12_x_c.txt", std::nullopt},
        {"raw/_c.txt", std::nullopt},
        {"12_c.txt", std::nullopt},
        {"raw/1_m.xml", std::nullopt},
        {"other/1_c.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = saz_entry_name(c.name);
        ASSERT_EQ(parsed.has_value(), c.session.has_value()) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->session, *c.session) << c.name;
            EXPECT_EQ(parsed->part, c.part) << c.name;
        }
    }
}

TEST(SazReader, SessionsComeInNumberOrderAndIncompleteOnesCount)
{
    ListArchive archive;
    archive.add("raw/10_c.txt", get("/ten"))
        .add("raw/9_c.txt", get("/nine"))
        .add("raw/100_c.txt", get("/hundred"))
        .add("raw/1_c.txt", get("/old"))
        .add("raw/1_c.txt", get("/one"))
        .add("raw/01_c.txt", get("/zero-one"))
        .add("raw/1_s.txt", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhi")
        .add("raw/1_x.xml", "<x/>")
        .add("raw/2_s.txt", "HTTP/1.1 200 OK\r\n\r\n")
        .add("raw/3_c.txt", std::nullopt)
        .add("raw/4_c.txt", "CONNECT h:443 HTTP/1.1\r\n\r\n")
        .add("raw/5_c.txt", "GET\r\n\r\n")
        .add("raw/6_c.txt", "GET /no-host HTTP/1.1\r\n\r\n")
        .add("raw/7_c.txt", get("/tls", "h:443"))
        .add("raw/8_c.txt", "GET http://abs/x?y HTTP/1.1\r\n\r\n");
    auto out = saz_to_entries(archive);
    // Sessions sort by number, not by text, so 9 comes before 10 and 100. "01" and "1" are equal
    // as numbers yet stay two sessions. Port 443 in the Host header makes the URL https, and an
    // absolute target needs no Host.
    EXPECT_EQ(urls(out),
        (std::vector<std::string> {"http://h/zero-one", "http://h/one", "https://h:443/tls", "http://abs/x?y",
            "http://h/nine", "http://h/ten", "http://h/hundred"}));
    // The unopenable entry, session 2 without a request, CONNECT, a request line of one token, no Host.
    EXPECT_EQ(out.skipped, 5u);
    // The response file 1_s belongs to session "1" alone; session "01" has none.
    EXPECT_EQ(out.entries[1]["response"],
        Json::parse(
            R"({"status":200,"statusText":"OK","headers":[{"name":"Content-Type","value":"text/plain"}],"content":{"mimeType":"text/plain","text":"hi"}})"));
    EXPECT_FALSE(out.entries[0].contains("response"));
    EXPECT_FALSE(out.entries[0]["request"].contains("postData"));
}

TEST(SazReader, BodiesInterimAnswersAndBinary)
{
    std::string gzip_chunked = testing::compress_bytes("a=1&b=2", 31);
    char size[16];
    // A chunk size is written in hexadecimal. The body is zipped first and chunked after, so the
    // reader must undo the chunks before the gzip.
    std::snprintf(size, sizeof size, "%zx", gzip_chunked.size());
    ListArchive archive;
    archive
        .add("raw/1_c.txt",
            "POST /form HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                std::string(size) + "\r\n" + gzip_chunked + "\r\n0\r\n\r\n")
        .add("raw/1_s.txt", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nX: final\r\n\r\ndone")
        .add("raw/2_c.txt", "POST /image HTTP/1.1\r\nHost: h\r\nContent-Type: image/png\r\n\r\n\x89PNG\x00\x01")
        .add("raw/2_s.txt", std::string("HTTP/1.1 200 OK\r\n\r\n\x00\x01\x02", 22))
        .add("raw/3_c.txt", "POST /empty HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
        .add("raw/3_s.txt", "garbage");
    auto out = saz_to_entries(archive);
    ASSERT_EQ(out.entries.size(), 3u);
    EXPECT_EQ(out.entries[0]["request"]["postData"],
        Json::parse(R"({"mimeType":"application/x-www-form-urlencoded","text":"a=1&b=2"})"));
    // Host and Content-Type remain; the two encoding headers are dropped because the body is
    // stored decoded.
    EXPECT_EQ(out.entries[0]["request"]["headers"].size(), 2u);
    // The interim 100 answer is passed over, and the final one behind it supplies status, headers
    // and body.
    EXPECT_EQ(out.entries[0]["response"]["status"], 201);
    EXPECT_EQ(out.entries[0]["response"]["headers"][0]["value"], "final");
    EXPECT_EQ(out.entries[0]["response"]["content"]["text"], "done");
    // A binary request body leaves out postData, while a binary response body stays as empty text.
    // These two make up the unreadable count.
    EXPECT_FALSE(out.entries[1]["request"].contains("postData"));
    EXPECT_EQ(out.entries[1]["response"]["content"]["text"], "");
    // A chunked body of zero length is still a body, so postData is there with empty text.
    EXPECT_EQ(out.entries[2]["request"]["postData"]["text"], "");
    // An unreadable response costs only the response; the request stays and nothing counts as
    // skipped.
    EXPECT_FALSE(out.entries[2].contains("response"));
    EXPECT_EQ(out.unreadable_bodies, 2u);
    EXPECT_EQ(out.skipped, 0u);
}

TEST(SazReader, SizeCapsAndTheArchiveBudget)
{
    ListArchive archive;
    // The padding brings the request file to exactly 9,000,000 bytes. Being too large, it costs
    // the whole session.
    archive.add("raw/1_c.txt", get("/big") + std::string(9'000'000 - get("/big").size(), 'x'))
        .add("raw/2_c.txt", get("/small"))
        .add("raw/2_s.txt", "HTTP/1.1 200 OK\r\n\r\n" + std::string(max_saz_entry, 'y'));
    auto out = saz_to_entries(archive);
    EXPECT_EQ(urls(out), (std::vector<std::string> {"http://h/small"}));
    EXPECT_EQ(out.skipped, 1u);
    EXPECT_EQ(out.unreadable_bodies, 1u);

    std::uint64_t budget = 10;
    // Index 1 is the request for /small, 32 bytes long. A budget of 10 cannot cover it and is left
    // untouched; a budget of 100 goes down to 68.
    EXPECT_FALSE(read_saz_entry(archive, 1, budget));
    EXPECT_EQ(budget, 10u);
    budget = 100;
    EXPECT_TRUE(read_saz_entry(archive, 1, budget));
    EXPECT_EQ(budget, 100 - get("/small").size());
}

} // namespace
} // namespace lk::importers::captures
