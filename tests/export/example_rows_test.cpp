/*
 * Converts Postman response objects to example rows and compares the JSON text written for them,
 * so key order and escaping count as well as values. A table of cases feeds one helper that
 * parses, converts and writes.
 */
#include <gtest/gtest.h>

#include "export/example_rows.h"

namespace lk::exporting {
namespace {

// The position counts from zero and matters when the response has no usable name: position 0 gives
// "#1" and position 1 gives "#2". The response text must parse, since its value is taken
// unchecked.
std::string row_text(std::size_t position, const char* response)
{
    std::string out;
    write_example_row(example_from_postman_response(position, parse_json(response).release_value()), out);
    return out;
}

TEST(ExampleRows, FromPostmanResponses)
{
    struct Case {
        std::size_t position;
        const char* response;
        const char* row;
    };
    // A response that is not an object still gives a row of defaults. Names are trimmed, and a
    // blank one counts as absent. The codes 200 and 65535 are kept, while 200.0, -1 and 65536
    // become null. The body "[1]" is taken as json but "42" stays text. In header text, "// B: 2"
    // becomes a disabled row and "C" gets an empty value. An empty URL leaves the request null.
    const Case cases[] = {
        {0, "42",
            R"({"id":null,"name":"#1","code":null,"status":"","headers":[],"body":"","language":"text","request":null})"},
        {1, R"({"name":"  ","code":200.0,"body":"42"})",
            R"({"id":null,"name":"#2","code":null,"status":"","headers":[],"body":"42","language":"text","request":null})"},
        {0, R"({"name":" n ","code":200,"status":"OK","body":"[1]"})",
            R"({"id":null,"name":"n","code":200,"status":"OK","headers":[],"body":"[1]","language":"json","request":null})"},
        {0, R"({"_postman_previewlanguage":"raw","header":[{"key":"CONTENT-type","value":"Application/XHTML+XML"}],"body":{"a":1}})",
            R"({"id":null,"name":"#1","code":null,"status":"","headers":[{"key":"CONTENT-type",)"
            R"("value":"Application/XHTML+XML","enabled":true}],"body":"{\"a\":1}","language":"xml","request":null})"},
        {0, R"({"header":"A: 1\n// B: 2\n\nC","code":-1,"_larkspire_recorded":true,"originalRequest":{"method":"post","url":{"raw":""}}})",
            R"({"id":null,"name":"#1","code":null,"status":"","headers":[{"key":"A","value":"1","enabled":true},)"
            R"({"key":"B","value":"2","enabled":false},{"key":"C","value":"","enabled":true}],"body":"",)"
            R"("language":"text","request":null,"recorded":true})"},
        {0,
            R"({"code":65535,"originalRequest":{"method":"post","url":{"raw":"x.io"},"body":{"mode":"urlencoded",)"
            R"("urlencoded":[{"key":"a","value":"1"},{"key":"off","value":"x","disabled":true},{"key":"b","value":"x y&é"}]}}})",
            R"({"id":null,"name":"#1","code":65535,"status":"","headers":[],"body":"","language":"text",)"
            R"("request":"POST x.io","requestBody":"a=1&b=x+y%26%C3%A9"})"},
        {0, R"({"code":65536,"originalRequest":{"url":"x.io","body":{"mode":"raw","raw":" \n "}}})",
            R"({"id":null,"name":"#1","code":null,"status":"","headers":[],"body":"","language":"text","request":"GET x.io"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row_text(c.position, c.response), c.row) << c.response;
}

} // namespace
} // namespace lk::exporting
