// Bodies of .http requests: body files, multipart form data and raw text.
#include <fstream>

#include <gtest/gtest.h>

#include "importers/http_file/http_body.h"
#include "importers/http_file/notes_summary.h"
#include "testing/temp_dir.h"

namespace lk::testing {
namespace {

using namespace importers::http_file;

// An absent boundary means that the headers do not describe a usable multipart form.
struct BoundaryCase {
    HeaderList headers;
    std::optional<std::string> boundary;
};

class MultipartBoundary : public ::testing::TestWithParam<BoundaryCase> { };

TEST_P(MultipartBoundary, ReadFromTheFirstContentType)
{
    EXPECT_EQ(multipart_boundary(GetParam().headers), GetParam().boundary);
}

// The type and the parameter name match in any case, but the boundary keeps its own, as in "XyZ".
// Quotes are removed and later parameters cut off. An empty boundary counts as none, and a first
// Content-Type of text/plain hides a multipart one after it.
INSTANTIATE_TEST_SUITE_P(Cases, MultipartBoundary,
    ::testing::Values(BoundaryCase {{{"Content-Type", "multipart/form-data; boundary=\"abc\""}}, "abc"},
        BoundaryCase {{{"content-type", "Multipart/Form-Data; Boundary=XyZ; charset=utf-8"}}, "XyZ"},
        BoundaryCase {{{"Content-Type", "multipart/mixed; boundary=abc"}}, std::nullopt},
        BoundaryCase {{{"Content-Type", "multipart/form-data"}}, std::nullopt},
        BoundaryCase {
            {{"Content-Type", "text/plain"}, {"Content-Type", "multipart/form-data; boundary=b"}}, std::nullopt},
        BoundaryCase {{{"Content-Type", "multipart/form-data; boundary=\"\""}}, std::nullopt}));

// Leaves body_file unset, so the body comes from the lines unless a test sets it.
HttpFileRequest request_with(HeaderList headers, std::vector<std::string> lines)
{
    HttpFileRequest request;
    request.method = "POST";
    request.headers = std::move(headers);
    request.body_lines = std::move(lines);
    return request;
}

struct RawCase {
    HeaderList headers;
    std::vector<std::string> lines;
    const char* language;
};

class RawBodies : public ::testing::TestWithParam<RawCase> { };

TEST_P(RawBodies, LanguageFromTypeOrText)
{
    HttpFileNotes notes;
    auto body = http_request_body(request_with(GetParam().headers, GetParam().lines), std::nullopt, notes);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["mode"], "raw");
    EXPECT_EQ((*body)["options"]["raw"]["language"], GetParam().language);
}

// Without a type the joined text decides: an array split over two lines is JSON, but the bare
// number 42 and a broken object are text. A given type wins over the content, so "x" is labelled
// json. Multipart whose delimiter does not occur in the lines falls back to raw text.
INSTANTIATE_TEST_SUITE_P(Cases, RawBodies,
    ::testing::Values(RawCase {{}, {"[1,", " 2]"}, "json"}, RawCase {{}, {"42"}, "text"},
        RawCase {{}, {"{\"a\": "}, "text"}, RawCase {{{"Content-Type", "application/problem+json"}}, {"x"}, "json"},
        RawCase {{{"Content-Type", "application/xhtml+xml"}}, {"<p/>"}, "xml"},
        RawCase {{{"Content-Type", "text/HTML"}}, {"<p/>"}, "html"},
        RawCase {{{"Content-Type", "multipart/form-data; boundary=zz"}}, {"no delimiter here"}, "text"}));

TEST(HttpBodies, RawTextIsJoinedAndConverted)
{
    HttpFileNotes notes;
    // Blank lines and indentation survive the join, and the variable $uuid is renamed to $guid.
    auto body = http_request_body(request_with({}, {"id={{$uuid}}", "", "  end"}), std::nullopt, notes);
    EXPECT_EQ(
        write_json(*body), R"({"mode":"raw","raw":"id={{$guid}}\n\n  end","options":{"raw":{"language":"text"}}})");
    // No lines means no body at all, not a raw body with empty text.
    EXPECT_FALSE(http_request_body(request_with({}, {}), std::nullopt, notes));
}

// googletest builds a new fixture for each test, so the folder and the notes start empty every
// time.
class BodyFiles : public ::testing::Test {
protected:
    TempDir dir;
    HttpFileNotes notes;

    void make_file(const std::string& name)
    {
        // An ofstream does not create missing folders, so names such as "a/b.txt" need this first.
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << "content";
    }
};

TEST_F(BodyFiles, BodyFileWinsOverBodyLines)
{
    make_file("payload.json");
    // These lines would make a raw body if the file did not take precedence.
    auto request = request_with({}, {"ignored"});
    request.body_file = "./payload.json";
    auto body = http_request_body(request, dir.path(), notes);
    EXPECT_EQ((*body)["mode"], "file");
    EXPECT_EQ((*body)["file"]["src"], (dir / "payload.json").string());
    EXPECT_EQ(notes_summary(notes), "");
}

TEST_F(BodyFiles, ResolvedAgainstTheFolderOrKeptAsWritten)
{
    make_file("a/b.txt");
    // "./" and doubled slashes are cleaned away, while ".." in the next call is kept as written.
    EXPECT_EQ(resolve_body_file("./a//b.txt", dir.path(), notes), (dir / "a/b.txt").string());
    EXPECT_EQ(resolve_body_file("./a/../a/b.txt", dir.path(), notes), (dir / "a/../a/b.txt").string());
    // An absolute path needs no folder, so nullopt leaves no note here.
    EXPECT_EQ(resolve_body_file((dir / "a//./b.txt").string(), std::nullopt, notes), (dir / "a/b.txt").string());
    EXPECT_EQ(notes_summary(notes), "");
    // A missing file still resolves to its full path and is noted under the name as written.
    EXPECT_EQ(resolve_body_file("./missing.bin", dir.path(), notes), (dir / "missing.bin").string());
    EXPECT_EQ(resolve_body_file("./a", dir.path(), notes), (dir / "a").string()); // a folder is no body file
    // A relative path without a known folder cannot be resolved, so it stays unchanged and is
    // counted separately.
    EXPECT_EQ(resolve_body_file("./pasted.bin", std::nullopt, notes), "./pasted.bin");
    EXPECT_EQ(notes_summary(notes), "missing=./missing.bin,./a unknown_folder=1");
}

TEST_F(BodyFiles, MultipartPartsBecomeFormRows)
{
    make_file("logo.png");
    // The marker "< " with its space makes a part a file, even without a filename as in "gone";
    // "<./not-a-file" is plain text. Parts without a lowercase name parameter are dropped, though
    // the header's own name may be in any case. Text before the first delimiter and after the
    // closing one is ignored.
    auto request = request_with({{"Content-Type", "multipart/form-data; boundary=WebKitBoundary"}},
        {"preamble is dropped", "--WebKitBoundary", "Content-Disposition: form-data; name=\"text\"", "", "  line one",
            "  line two", "", "", "--WebKitBoundary",
            "Content-Disposition: form-data; name=\"logo\"; filename=\"logo.png\"", "Content-Type: image/png", "",
            "< ./logo.png", "--WebKitBoundary", "Content-Disposition: form-data; filename=\"nameless.txt\"", "",
            "dropped", "--WebKitBoundary", "Content-Disposition: form-data; Name=\"capital\"", "", "dropped too",
            "--WebKitBoundary", "content-disposition: form-data; name=raw", "", "<./not-a-file {{$uuid}}",
            "--WebKitBoundary", "Content-Disposition: form-data; name=\"gone\"", "", "< ./gone.txt",
            "--WebKitBoundary--", "--WebKitBoundary", "Content-Disposition: form-data; name=\"after\"", "", "ignored"});
    auto body = http_request_body(request, dir.path(), notes);
    Json expected = Json::parse(R"({"mode":"formdata","formdata":[
        {"key":"text","type":"text","value":"  line one\n  line two"},
        {"key":"logo","type":"file","src":"LOGO","contentType":"image/png"},
        {"key":"raw","type":"text","value":"<./not-a-file {{$guid}}"},
        {"key":"gone","type":"file","src":"GONE"}]})");
    // The temporary folder is known only at run time, so the placeholders LOGO and GONE are
    // replaced here.
    expected["formdata"][1]["src"] = (dir / "logo.png").string();
    expected["formdata"][3]["src"] = (dir / "gone.txt").string();
    EXPECT_EQ(*body, expected);
    // The dropped parts leave no note; just the missing file does.
    EXPECT_EQ(notes_summary(notes), "missing=./gone.txt");
}

} // namespace
} // namespace lk::testing
