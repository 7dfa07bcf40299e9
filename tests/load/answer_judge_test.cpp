/*
 * Compiles check and extraction rules from JSON text, judges hand-made answers with them, and
 * compares the verdict flattened to one line of text. A judging case goes through rules_of,
 * judge_answer and failure_of, so it needs no server. The other cases cover the sample kept of an
 * answer, the compiling of a request with its body read into memory, and the filling of {{...}}
 * placeholders. Several error texts are compared word for word, so rewording one in the library
 * breaks a case here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "load/answer_judge.h"
#include "load/dynamic_variables.h"
#include "testing/temp_dir.h"

namespace lk::load {
namespace {

// For rules that are meant to compile: a compile error is recorded as a test failure with its
// message before the value is released. Rules that must be refused go through compile_request
// further down.
CompiledRules rules_of(const char* checks, const char* extract = "[]")
{
    auto specs = read_json_text<std::vector<CheckSpec>>(checks);
    auto rules = read_json_text<std::vector<ExtractSpec>>(extract);
    auto compiled = compile_rules("Login", specs.value(), rules.value());
    EXPECT_TRUE(compiled.ok()) << compiled.error();
    return compiled.release_value();
}

// X-Id comes twice, in different case, on purpose. A check passes when either value matches, names
// the first when neither does, and extraction takes the second.
constexpr std::string_view json_headers = "Content-Type: application/json\r\nX-Id: first\r\nx-id: second\r\n\r\n";

// The verdict's failure as "k c a r" (absent parts as -), or "pass".
std::string failure_of(const Verdict& verdict)
{
    if (!verdict.failure)
        return "pass";
    const auto& f = *verdict.failure;
    // The index c counts from zero: “check 1 200 -” is the second check failing on a found status
    // of 200. The built-in status rule has no index, which gives “status - 404 -”.
    return f.k + " " + (f.c ? std::to_string(*f.c) : "-") + " " + f.a.value_or("-") + " " + f.r.value_or("-");
}

// Knows one name. The nullopt for the others means unknown, which is not the same as an empty
// value.
VariableResolver token_resolver()
{
    return [](std::string_view name) -> std::optional<std::string> {
        if (name == "token")
            return "abc";
        return std::nullopt;
    };
}

// One answer and the verdict expected for it, in the notation of failure_of. The headers are not
// part of a case, since each gets json_headers.
struct JudgeCase {
    const char* checks;
    std::uint32_t status;
    double ms;
    const char* body;
    const char* expected;
};

// With no checks a 404 fails by itself; the second case shows that a status check replaces this
// default, as 404 passes inside 200 to 499.
TEST(AnswerJudge, ChecksAreJudgedInOrderUntilOneFails)
{
    // Status ranges include both ends, and an empty list or a reversed range such as [300,200]
    // admits nothing. The time limit is inclusive too: 250 passes maxMs 250, 250.5 does not.
    // Header names are trimmed and matched without case, but the expected value keeps its leading
    // blank and so fails. A JSON null exists and compares as the text null, and 5 and "5" both
    // equal “5”. An index past the end is missing, while an empty or HTML body is notJson.
    const JudgeCase cases[] {
        {"[]", 404, 1, "", "status - 404 -"},
        {R"([{"kind":"status","ranges":[[200,499]]}])", 404, 1, "", "pass"},
        {R"([{"kind":"status","ranges":[[200,200],[204,204]]}])", 204, 1, "", "pass"},
        {R"([{"kind":"status","ranges":[[200,200],[204,204]]}])", 201, 1, "", "check 0 201 -"},
        {R"([{"kind":"status","ranges":[]}])", 500, 1, "", "check 0 500 -"},
        {R"([{"kind":"status","ranges":[[300,200]]}])", 250, 1, "", "check 0 250 -"},
        {R"([{"kind":"status","ranges":[[200,299]]},{"kind":"status","ranges":[[201,201]]}])", 200, 1, "",
            "check 1 200 -"},
        {R"([{"kind":"time","maxMs":250}])", 200, 250, "", "pass"},
        {R"([{"kind":"time","maxMs":250}])", 200, 250.5, "", "check 0 250.5 -"},
        {R"([{"kind":"time","maxMs":100}])", 200, 1250, "", "check 0 1250 -"},
        {R"([{"kind":"header","name":" Content-Type ","op":"equals","value":"application/json"}])", 200, 1, "", "pass"},
        {R"([{"kind":"header","name":"content-type","op":"equals","value":" application/json"}])", 200, 1, "",
            "check 0 application/json -"},
        {R"([{"kind":"header","name":"x-id","op":"equals","value":"second"}])", 200, 1, "", "pass"},
        {R"([{"kind":"header","name":"x-id","op":"contains","value":"nope"}])", 200, 1, "", "check 0 first -"},
        {R"([{"kind":"header","name":"x-id","op":"contains"}])", 200, 1, "", "pass"},
        {R"([{"kind":"header","name":"x-token","op":"exists"}])", 200, 1, "", "check 0 - missing"},
        {R"([{"kind":"json","path":"$.a","op":"exists"}])", 200, 1, R"({"a":null})", "pass"},
        {R"([{"kind":"json","path":"$.a","op":"equals","value":"null"}])", 200, 1, R"({"a":null})", "pass"},
        {R"([{"kind":"json","path":"$.n","op":"equals","value":"5"}])", 200, 1, R"({"n":5})", "pass"},
        {R"([{"kind":"json","path":"$.n","op":"equals","value":"5"}])", 200, 1, R"({"n":"5"})", "pass"},
        {R"([{"kind":"json","path":"$.o","op":"equals","value":"{\"a\":1}"}])", 200, 1, R"({"o":{"a":1}})", "pass"},
        {R"([{"kind":"json","path":"$.t","op":"equals","value":"{{token}}"}])", 200, 1, R"({"t":"abc"})", "pass"},
        {R"([{"kind":"json","path":"$.l[5]","op":"exists"}])", 200, 1, R"({"l":[1,2,3]})", "check 0 - missing"},
        {R"([{"kind":"json","path":"$.a","op":"exists"}])", 200, 1, "", "check 0 - notJson"},
        {R"([{"kind":"json","path":"$.a","op":"exists"}])", 200, 1, "<html></html>", "check 0 - notJson"},
        {R"([{"kind":"body","pattern":"id=\\d+"}])", 200, 1, "x id=42 y", "pass"},
        {R"([{"kind":"body","pattern":"^id"}])", 200, 1, "x id=42 y", "check 0 - -"},
    };
    for (const auto& c : cases) {
        auto rules = rules_of(c.checks);
        Verdict verdict = judge_answer(rules, {c.status, c.ms, json_headers, c.body}, token_resolver());
        EXPECT_EQ(failure_of(verdict), c.expected) << c.checks << " on " << c.body;
        // Failure and sample come together or not at all: a passing answer carries no sample.
        EXPECT_EQ(verdict.sample.has_value(), verdict.failure.has_value());
    }
}

TEST(AnswerJudge, BodiesOfFourMegabytesAreNotParsed)
{
    auto rules = rules_of(R"([{"kind":"json","path":"$","op":"exists"}])");
    // The compiled rules tell which forms of the body they need. A JSON check asks for the bytes
    // and the parsed document, but not for the text.
    EXPECT_TRUE(rules.needs_body && rules.needs_json && !rules.needs_text);
    // The letters and two quotes make kept_body_limit - 1 bytes, the longest body that is still
    // parsed. The blank added below keeps the JSON valid but reaches the limit exactly, and that
    // is already tooLarge.
    std::string body = "\"" + std::string(kept_body_limit - 3, 'a') + "\"";
    EXPECT_EQ(failure_of(judge_answer(rules, {200, 1, "", body}, nullptr)), "pass");
    body += " ";
    EXPECT_EQ(failure_of(judge_answer(rules, {200, 1, "", body}, nullptr)), "check 0 - tooLarge");
}

TEST(AnswerJudge, ExtractionRunsWhateverTheChecksFound)
{
    // The second raw string needs its x delimiter, because the pattern (\\d+) followed by a quote
    // would end a plain one.
    auto rules = rules_of(R"([{"kind":"status","ranges":[[201,201]]}])",
        R"x([{"name":" id ","from":"json","path":"$.items[*].id"},{"name":"h","from":"header","path":" X-ID "},
            {"name":"digits","from":"body","path":"id=(\\d+)"},{"name":"none","from":"header","path":"x-gone"},
            {"name":"whole","from":"body","path":"id=\\d+"},{"name":"opt","from":"body","path":"id=(x)?\\d+"}])x");
    std::string body = R"({"items":[{"id":"id=7"},{"id":8}]})";
    Verdict verdict = judge_answer(rules, {200, 1, json_headers, body}, nullptr);
    EXPECT_EQ(failure_of(verdict), "check 0 200 -");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A path with several matches gives its first, “id=7”. A pattern gives its group when the
    // group took part, otherwise the whole match: id=(x)?\\d+ leaves (x) unset and yields “id=7”.
    // The absent header adds no pair, and names are stored trimmed.
    EXPECT_EQ(verdict.extracted,
        (Pairs {{"id", "id=7"}, {"h", "second"}, {"digits", "7"}, {"whole", "id=7"}, {"opt", "id=7"}}));

    // With no checks to fail, a failed extraction becomes the verdict, numbered by its place in
    // the list. A bad status still comes first: the 500 is reported although b could not be read
    // either.
    auto all_pass = rules_of("[]", R"([{"name":"a","from":"header","path":"x-id"},
        {"name":"b","from":"json","path":"$.gone"},{"name":"c","from":"json","path":"$.x"}])");
    verdict = judge_answer(all_pass, {500, 1, json_headers, "nope"}, nullptr);
    EXPECT_EQ(failure_of(verdict), "status - 500 -");
    EXPECT_EQ(verdict.extracted, (Pairs {{"a", "second"}}));
    verdict = judge_answer(all_pass, {200, 1, json_headers, R"({"x":1})"}, nullptr);
    EXPECT_EQ(failure_of(verdict), "extract 1 - missing");
    // The missing b does not stop the list; c after it is still extracted.
    EXPECT_EQ(verdict.extracted, (Pairs {{"a", "second"}, {"c", "1"}}));
    verdict = judge_answer(all_pass, {200, 1, json_headers, "<p>"}, nullptr);
    EXPECT_EQ(failure_of(verdict), "extract 1 - notJson");
}

TEST(AnswerJudge, TheErrorSampleKeepsThirtyHeadersAndTheBodyStart)
{
    std::string headers;
    for (int i = 0; i < 40; ++i)
        headers += "H" + std::to_string(i) + ":  v" + std::to_string(i) + " \r\n";
    headers += "\r\n";
    // 2047 letters and a two-byte character make 2049 bytes. The cut after 2048 splits that
    // character, and its lone first byte becomes the three-byte replacement character, so the
    // sample stays valid UTF-8.
    std::string body = std::string(2047, 'b') + "\xc3\xa9";
    ErrorSample sample = make_error_sample(headers, body);
    ASSERT_EQ(sample.headers.size(), 30u);
    EXPECT_EQ(sample.headers[29], (std::pair<std::string, std::string> {"H29", "v29"}));
    EXPECT_EQ(sample.body, std::string(2047, 'b') + "\xef\xbf\xbd");
}

TEST(CompileRequest, MethodsBodiesAndRuleErrors)
{
    testing::TempDir dir;
    auto file = dir.path() / "body.bin";
    std::filesystem::create_directory(dir.path() / "folder");
    auto request_with = [](const char* json) {
        auto request = read_json_text<LoadRequest>(json);
        EXPECT_TRUE(request.ok()) << json;
        return compile_request(request.value());
    };
    // The method has blanks and small letters so that trimming and upper-casing show in the
    // result. The rest is pasted behind the body value, so it has to start with its own comma.
    auto named = [&](const std::string& body, const char* rest = "") {
        return R"({"name":"Login","method":" post ","url":"u","body":)" + body + rest + "}";
    };
    auto compiled = request_with(named(R"({"kind":"text","text":"hi"})").c_str());
    ASSERT_TRUE(compiled.ok());
    EXPECT_EQ(compiled.value().method, "POST");
    EXPECT_EQ(*compiled.value().body.bytes, "hi");
    EXPECT_EQ(request_with(R"({"name":"a","method":"","url":"u","body":{"kind":"none"}})").value().method, "GET");

    std::ofstream(file).put('x');
    // Growing the one-byte file sets its size without writing the content. 104,857,600 is 100 ×
    // 1024 × 1024, which is still accepted; one byte more is refused.
    std::filesystem::resize_file(file, 104'857'600);
    std::string file_body = R"({"kind":"file","path":")" + file.string() + "\"}";
    auto big = request_with(named(file_body).c_str());
    ASSERT_TRUE(big.ok()) << big.error();
    EXPECT_EQ(big.value().body.bytes->size(), 104'857'600u);
    std::filesystem::resize_file(file, 104'857'601);
    EXPECT_EQ(request_with(named(file_body).c_str()).error(),
        file.string() + " is larger than 100 MB: a load test sends it from memory");
    // Only the start of the message is compared, up to the colon; the reason behind it is left
    // open.
    auto missing = (dir.path() / "gone").string();
    EXPECT_EQ(request_with(named(R"({"kind":"file","path":")" + missing + "\"}").c_str())
                  .error()
                  .find("Cannot open " + missing + ": "),
        0u);
    auto folder = (dir.path() / "folder").string();
    EXPECT_EQ(request_with(named(R"({"kind":"multipart","parts":[{"name":"f","filePath":")" + folder + "\"}]}").c_str())
                  .error(),
        "File not found: " + folder);

    // A name of blanks counts as none, and the source must be written in small letters. Each
    // message opens with the request's name, so a user can find the rule.
    const std::pair<const char*, const char*> rule_errors[] {
        {R"(,"extract":[{"name":"  ","from":"json","path":"$"}])", "“Login”: a value has no variable"},
        {R"(,"extract":[{"name":"v","from":"JSON","path":"$"}])",
            "“Login”: values come from json, header or body, not JSON"},
        {R"(,"checks":[{"kind":"json","path":"$x","op":"exists"}])", "“Login”: Cannot read the JSONPath $x at “x”"},
    };
    for (const auto& [rest, error] : rule_errors)
        EXPECT_EQ(request_with(named(R"({"kind":"none"})", rest).c_str()).error(), error);
    auto bad_regex = request_with(named(R"({"kind":"none"})", R"(,"checks":[{"kind":"body","pattern":"(a"}])").c_str());
    EXPECT_EQ(bad_regex.error().find("“Login”: the regular expression (a is not valid: "), 0u) << bad_regex.error();
}

TEST(DynamicVariables, PlaceholdersFillInPassesAndTheRestStays)
{
    // a needs a second pass to become x, while self yields itself again, so expansion has to end
    // even when a placeholder keeps coming back.
    VariableResolver chain = [](std::string_view name) -> std::optional<std::string> {
        if (name == "a")
            return "{{b}}";
        if (name == "b")
            return "x";
        if (name == "self")
            return "{{self}}";
        return std::nullopt;
    };
    // Names are matched exactly: neither $Guid nor a $guid with blanks around it is filled. In
    // {{{{a}} the inner pair is replaced and the outer braces stay.
    const std::pair<const char*, const char*> cases[] {
        {"{{a}}", "x"},
        {"{{self}}", "{{self}}"},
        {"{{$Guid}} {{ $guid }} {{$nothing}}", "{{$Guid}} {{ $guid }} {{$nothing}}"},
        {"open {{a", "open {{a"},
        {"{{}}", "{{}}"},
        {"{{{{a}}", "{{x"},
        {"plain", "plain"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expand_dynamic_variables(text, chain), expected) << text;

    std::string two = expand_dynamic_variables("{{$randomInt}},{{$randomInt}}", nullptr);
    auto comma = two.find(',');
    // A placeholder left unfilled would make std::stoi throw, so this also proves that both were
    // replaced.
    for (auto number : {two.substr(0, comma), two.substr(comma + 1)})
        EXPECT_LE(std::stoi(number), 1000);
    auto guid = expand_dynamic_variables("{{$guid}}", nullptr);
    EXPECT_EQ(guid.size(), 36u);
    // Character 14 of a UUID is its version digit, and 4 marks a random one.
    EXPECT_EQ(guid[14], '4');
    EXPECT_EQ(expand_dynamic_variables("{{$isoTimestamp}}", nullptr).size(), 24u);
    EXPECT_EQ(expand_dynamic_variables("{{$randomHexColor}}", nullptr).size(), 7u);
    EXPECT_TRUE(expand_dynamic_variables("{{$randomEmail}}", nullptr).starts_with("user"));
}

} // namespace
} // namespace lk::load
