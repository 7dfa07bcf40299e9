/*
 * Judges one answer against the compiled rules of its request. The body is parsed or decoded once,
 * and only as far as the rules ask; the checks then run in order until one fails, and the
 * extraction rules all run after them, whatever the checks gave. The first failure found is the
 * one reported, and having one brings the error sample. Header checks, header extraction and the
 * sample share one walk over the header lines.
 */
#include "load/answer_judge.h"

#include <charconv>

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::load {

namespace {

constexpr std::size_t max_sample_headers = 30;

// The body as the rules read it, made once per answer.
struct PreparedBody {
    std::optional<Json> document;
    // Set only when JSON was needed and no document came of it, so with needs_json exactly one of
    // the two holds a value.
    std::optional<std::string> unparsed_reason; // "notJson" or "tooLarge"
    std::string text;
};

PreparedBody prepare_body(const CompiledRules& rules, std::string_view body)
{
    PreparedBody prepared;
    if (rules.needs_json) {
        // A transfer keeps at most this many bytes, so a body of exactly 4,194,304 may have been
        // cut and counts as too large; one of 4,194,303 is still parsed.
        if (body.size() >= kept_body_limit) {
            prepared.unparsed_reason = "tooLarge";
        } else if (auto parsed = parse_json(body); parsed.ok()) {
            prepared.document = parsed.release_value();
        } else {
            prepared.unparsed_reason = "notJson";
        }
    }
    // Independent of the JSON branch: a pattern still has its text when the body did not parse.
    if (rules.needs_text)
        prepared.text = lossy_utf8(body);
    return prepared;
}

// Calls visit(name, value) for every header line holding ":", both trimmed.
template <typename Visit>
void for_each_header_line(std::string_view header_block, Visit visit)
{
    // Names and values handed to visit are views into this copy, so a visitor must copy what it
    // keeps.
    std::string text = lossy_utf8(header_block);
    std::string_view rest = text;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // With no line feed left, end + 1 would wrap to 0 and start the same line again, so the
        // rest is emptied instead.
        rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Only the first colon splits: "Host: a:80" gives "Host" and "a:80". A status line such as
        // "HTTP/1.1 200 OK" has none and is skipped.
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (!visit(trim_unicode_space(line.substr(0, colon)), trim_unicode_space(line.substr(colon + 1))))
            return;
    }
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

std::string expected_text(const std::string& value, const VariableResolver& resolve)
{
    return value.find("{{") == std::string::npos ? value : expand_dynamic_variables(value, resolve);
}

// A header or json check's comparison over the values found.
std::optional<WireFailure> compare(const std::vector<std::string>& values, Comparison op, const std::string& expected)
{
    // One fitting value is enough: "a" and "b" pass equals "b". With no values every comparison
    // fails, exists included.
    bool passed = false;
    for (const auto& value : values) {
        passed = passed || op == Comparison::Exists || (op == Comparison::Equals && value == expected) ||
            (op == Comparison::Contains && value.find(expected) != std::string::npos);
    }
    if (passed)
        return std::nullopt;
    WireFailure failure {.k = "check"};
    if (values.empty())
        failure.r = "missing";
    else
        failure.a = values.front();
    return failure;
}

// Visitor with one overload per check type; an empty result means the check passed. The index of a
// failed check is added by judge_answer.
struct CheckJudge {
    const AnswerView& answer;
    const PreparedBody& body;
    const VariableResolver& resolve;

    std::optional<WireFailure> operator()(const StatusCheck& check) const
    {
        // Both bounds count as inside: 200 to 299 accepts 200 and 299. An empty list accepts no
        // status.
        for (const auto& [low, high] : check.ranges)
            if (answer.status >= low && answer.status <= high)
                return std::nullopt;
        return WireFailure {.k = "check", .a = std::to_string(answer.status)};
    }
    std::optional<WireFailure> operator()(const TimeCheck& check) const
    {
        if (answer.total_ms <= check.max_ms)
            return std::nullopt;
        return WireFailure {.k = "check", .a = plain_decimal(answer.total_ms)};
    }
    std::optional<WireFailure> operator()(const HeaderCheck& check) const
    {
        return compare(header_values(answer.headers, check.name), check.op, expected_text(check.value, resolve));
    }
    std::optional<WireFailure> operator()(const JsonCheck& check) const
    {
        // Even an exists check fails here with the parsing reason; "missing" is left for a path
        // that finds nothing in a parsed document.
        if (!body.document)
            return WireFailure {.k = "check", .r = body.unparsed_reason};
        std::vector<std::string> values;
        for (const Json* node : eval_json_path(check.path, *body.document))
            values.push_back(match_text(*node));
        return compare(values, check.op, expected_text(check.value, resolve));
    }
    std::optional<WireFailure> operator()(const BodyCheck& check) const
    {
        if (re2::RE2::PartialMatch(body.text, *check.pattern))
            return std::nullopt;
        return WireFailure {.k = "check"};
    }
};

std::optional<std::string> first_match(const re2::RE2& regex, std::string_view text)
{
    re2::StringPiece groups[2];
    int count = regex.NumberOfCapturingGroups() >= 1 ? 2 : 1;
    if (!regex.Match(text, 0, text.size(), re2::RE2::UNANCHORED, groups, count))
        return std::nullopt;
    // A group that took no part in the match has null data, and the whole match stands in: "a(b)?"
    // on "a" gives "a", while "id=([0-9]+)" on "id=42" gives "42".
    const auto& chosen = count == 2 && groups[1].data() != nullptr ? groups[1] : groups[0];
    return std::string(chosen.data(), chosen.size());
}

// Visitor over the source of a rule, where a plain string is a header name. It sets reason only
// when there is no document; the caller reads any other empty result as "missing".
struct ExtractJudge {
    const AnswerView& answer;
    const PreparedBody& body;
    std::optional<std::string>& reason;

    std::optional<std::string> operator()(const JsonPath& path) const
    {
        if (!body.document) {
            reason = body.unparsed_reason;
            return std::nullopt;
        }
        auto nodes = eval_json_path(path, *body.document);
        if (nodes.empty())
            return std::nullopt;
        return match_text(*nodes.front());
    }
    std::optional<std::string> operator()(const std::string& header) const
    {
        auto values = header_values(answer.headers, header);
        if (values.empty())
            return std::nullopt;
        // A repeated header gives its last value, whereas a JSON path gives its first node.
        return values.back();
    }
    std::optional<std::string> operator()(const SharedRegex& regex) const { return first_match(*regex, body.text); }
};

} // namespace

std::vector<std::string> header_values(std::string_view header_block, std::string_view name)
{
    std::vector<std::string> values;
    for_each_header_line(header_block, [&](std::string_view line_name, std::string_view value) {
        if (ascii_equal_ignoring_case(line_name, name))
            values.emplace_back(value);
        return true;
    });
    return values;
}

// A string loses its quotes, so the expected text abc equals the node "abc"; the number 5 is
// compared as the text 5.
std::string match_text(const Json& node) { return node.is_string() ? node.get<std::string>() : write_json(node); }

ErrorSample make_error_sample(std::string_view header_block, std::string_view body)
{
    ErrorSample sample;
    for_each_header_line(header_block, [&](std::string_view name, std::string_view value) {
        sample.headers.emplace_back(std::string(name), std::string(value));
        return sample.headers.size() < max_sample_headers;
    });
    // Cut by bytes before decoding, so a character split at the limit still passes through the
    // lossy decoding.
    sample.body = lossy_utf8(body.substr(0, short_body_limit));
    return sample;
}

std::string plain_decimal(double value)
{
    // Fixed notation can run past 300 characters for very large or very small doubles; 400 hold
    // any finite one.
    char buffer[400];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

Verdict judge_answer(const CompiledRules& rules, const AnswerView& answer, const VariableResolver& resolve)
{
    PreparedBody body = prepare_body(rules, answer.body);
    Verdict verdict;
    // Without a status check, 400 and above fails at once and no check runs. With one, the plan
    // decides, so a range holding 404 lets a 404 pass.
    if (answer.status >= 400 && !rules.has_status_check) {
        verdict.failure = WireFailure {.k = "status", .a = std::to_string(answer.status)};
    } else {
        CheckJudge judge {answer, body, resolve};
        for (std::size_t index = 0; index < rules.checks.size() && !verdict.failure; ++index) {
            verdict.failure = std::visit(judge, rules.checks[index]);
            if (verdict.failure)
                verdict.failure->c = index;
        }
    }
    // Values are still extracted from a failed answer, but a failed extraction never replaces an
    // earlier failure.
    for (std::size_t index = 0; index < rules.extract.size(); ++index) {
        std::optional<std::string> reason;
        auto value = std::visit(ExtractJudge {answer, body, reason}, rules.extract[index].source);
        if (value) {
            verdict.extracted.emplace_back(rules.extract[index].name, std::move(*value));
        } else if (!verdict.failure) {
            verdict.failure = WireFailure {.k = "extract", .c = index, .r = reason.value_or("missing")};
        }
    }
    if (verdict.failure)
        verdict.sample = make_error_sample(answer.headers, answer.body);
    return verdict;
}

} // namespace lk::load
