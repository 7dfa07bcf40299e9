// Templates of .http texts: dynamic variables mapped, the rest kept and noted.
#include <gtest/gtest.h>

#include "importers/http_file/http_template.h"
#include "importers/http_file/notes_summary.h"

namespace lk::testing {
namespace {

using importers::http_file::convert_http_template;
using importers::http_file::HttpFileNotes;

// One row: a text, the same text after conversion, and the line notes_summary must return. Where a
// template is kept, the first two are equal.
struct TemplateCase {
    const char* text;
    const char* converted;
    const char* notes;
};

class HttpTemplates : public ::testing::TestWithParam<TemplateCase> { };

TEST_P(HttpTemplates, RewriteAndNote)
{
    // The conversion adds to the notes it is handed, so each row starts with empty ones.
    HttpFileNotes notes;
    EXPECT_EQ(convert_http_template(GetParam().text, notes), GetParam().converted);
    EXPECT_EQ(notes_summary(notes), GetParam().notes);
}

// Known names are rewritten without their inner spaces, but {{ $guid }} needs no mapping and keeps
// them. The two spellings of $processEnv HOME are noted once, in the form without spaces, while
// response references are counted one by one, giving 2. Unclosed, empty and nested braces pass
// through unchanged and leave no note.
INSTANTIATE_TEST_SUITE_P(Cases, HttpTemplates,
    ::testing::Values(TemplateCase {"id={{ $uuid }}&r={{$random.uuid}}", "id={{$guid}}&r={{$guid}}", ""},
        TemplateCase {"{{$datetime iso8601}} {{ $isoTimestamp}}", "{{$isoTimestamp}} {{$isoTimestamp}}", ""},
        TemplateCase {"{{ $guid }}{{$timestamp}}{{$randomInt}}", "{{ $guid }}{{$timestamp}}{{$randomInt}}", ""},
        TemplateCase {"{{$processEnv HOME}}/{{ $processEnv HOME }}", "{{$processEnv HOME}}/{{ $processEnv HOME }}",
            "dynamic={{$processEnv HOME}}"},
        TemplateCase {"{{login.response.body.token}} {{ a.request.headers.x }}",
            "{{login.response.body.token}} {{ a.request.headers.x }}", "references=2"},
        TemplateCase {"a {{host}} {{ b", "a {{host}} {{ b", ""}, TemplateCase {"{{}}", "{{}}", ""},
        TemplateCase {"{{ {{$uuid}} }}", "{{ {{$uuid}} }}", ""}, TemplateCase {"plain text", "plain text", ""}));

} // namespace
} // namespace lk::testing
