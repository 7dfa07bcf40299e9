/*
 * Prepares a load request for running: the body is loaded, regular expressions and JSON paths are
 * compiled, and the remaining settings are copied. The body comes first, then the checks, then the
 * extraction rules, and the first error ends the work. Compiling a rule also raises flags in the
 * shared CompiledRules that tell the judge which forms of the body it must prepare.
 */
#include "load/compiled_request.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::load {

namespace {

// 100 times 1,048,576 bytes; a file of exactly this size is accepted.
constexpr std::uintmax_t max_file_body = 104'857'600;

Result<SharedRegex, std::string> compile_regex(const std::string& pattern)
{
    re2::RE2::Options options;
    // Keeps RE2 from logging a bad pattern, as the caller gets the error text.
    options.set_log_errors(false);
    // Shared and const, because RE2 lets many threads match with one compiled expression at once.
    auto regex = std::make_shared<const re2::RE2>(pattern, options);
    if (!regex->ok())
        return fmt::format("the regular expression {} is not valid: {}", pattern, regex->error());
    return SharedRegex(std::move(regex));
}

Result<std::shared_ptr<const std::string>, std::string> read_file_body(const std::string& path)
{
    std::error_code error;
    // These overloads report through error instead of throwing. The size is asked for only after
    // the status succeeded, so the first cause is the one reported.
    auto status = std::filesystem::status(path, error);
    auto size = error ? 0 : std::filesystem::file_size(path, error);
    if (error)
        return fmt::format("Cannot open {}: {}", path, error.message());
    if (status.type() == std::filesystem::file_type::regular && size > max_file_body)
        return fmt::format("{} is larger than 100 MB: a load test sends it from memory", path);
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof())
        return fmt::format("Cannot read {}: {}", path, std::error_code(errno, std::generic_category()).message());
    return std::make_shared<const std::string>(std::move(bytes));
}

Result<CompiledBody, std::string> compile_body(const http::OutBody& body)
{
    using Kind = http::OutBody::Kind;
    // Text and bytes both travel in body.text and compile alike; for a file the same member is the
    // path.
    switch (body.kind) {
    case Kind::None: return CompiledBody {};
    case Kind::Text:
    case Kind::Bytes:
        return CompiledBody {
            .kind = CompiledBody::Kind::Bytes, .bytes = std::make_shared<const std::string>(body.text)};
    case Kind::File:
        return CompiledBody {
            .kind = CompiledBody::Kind::Bytes, .bytes = TRY(read_file_body(body.text)), .from_file = true};
    case Kind::Multipart: break;
    }
    // Files of a multipart body are only tested for existence; the parts keep their paths, not the
    // contents. A path that cannot be examined also counts as not found.
    for (const auto& part : body.parts) {
        std::error_code error;
        if (part.file_path && !std::filesystem::is_regular_file(*part.file_path, error))
            return fmt::format("File not found: {}", *part.file_path);
    }
    return CompiledBody {.kind = CompiledBody::Kind::Multipart, .parts = body.parts};
}

// Besides returning the check, raises the flags in rules that the check calls for.
Result<CompiledCheck, std::string> compile_check(const CheckSpec& spec, CompiledRules& rules)
{
    using Kind = CheckSpec::Kind;
    switch (spec.kind) {
    // One status check of whatever ranges turns off the judge's own failure for 400 and above.
    case Kind::Status: rules.has_status_check = true; return CompiledCheck {StatusCheck {spec.ranges}};
    case Kind::Time: return CompiledCheck {TimeCheck {spec.max_ms}};
    case Kind::Header:
        // Names in header lines are trimmed before they are compared, so an untrimmed name here
        // could never match.
        return CompiledCheck {HeaderCheck {std::string(trim_unicode_space(spec.name)), spec.op, spec.value}};
    case Kind::Json:
        rules.needs_json = true;
        return CompiledCheck {JsonCheck {TRY(parse_json_path(spec.path)), spec.op, spec.value}};
    case Kind::Body: rules.needs_text = true; return CompiledCheck {BodyCheck {TRY(compile_regex(spec.pattern))}};
    }
    return CompiledCheck {StatusCheck {}};
}

Result<CompiledExtract, std::string> compile_extract(const ExtractSpec& spec, CompiledRules& rules)
{
    // A name of spaces alone ends up empty and is refused before the source is looked at.
    std::string name(trim_unicode_space(spec.name));
    if (name.empty())
        return std::string("a value has no variable");
    if (spec.from == "json") {
        rules.needs_json = true;
        // The alternative stored here is what later selects the way of extraction: a path, a
        // string as header name, or an expression.
        return CompiledExtract {std::move(name), TRY(parse_json_path(spec.path))};
    }
    if (spec.from == "header")
        return CompiledExtract {std::move(name), std::string(trim_unicode_space(spec.path))};
    if (spec.from == "body") {
        rules.needs_text = true;
        return CompiledExtract {std::move(name), TRY(compile_regex(spec.path))};
    }
    return fmt::format("values come from json, header or body, not {}", spec.from);
}

Result<CompiledRules, std::string> compile_rules_unnamed(
    const std::vector<CheckSpec>& checks, const std::vector<ExtractSpec>& extract)
{
    CompiledRules rules;
    for (const auto& check : checks)
        rules.checks.push_back(TRY(compile_check(check, rules)));
    for (const auto& rule : extract)
        rules.extract.push_back(TRY(compile_extract(rule, rules)));
    // Worked out last, when every rule has had its chance to raise a flag. Status, time and header
    // rules alone leave it false.
    rules.needs_body = rules.needs_json || rules.needs_text;
    return rules;
}

std::string normalized_method(std::string_view method)
{
    // " post " becomes "POST", and a blank method becomes "GET".
    std::string upper = ascii_upper(trim_unicode_space(method));
    return upper.empty() ? "GET" : upper;
}

} // namespace

Result<CompiledRules, std::string> compile_rules(
    std::string_view request_name, const std::vector<CheckSpec>& checks, const std::vector<ExtractSpec>& extract)
{
    // The inner errors name only the fault; the request's name is put in front here, once for all
    // of them.
    auto rules = compile_rules_unnamed(checks, extract);
    if (rules.is_error())
        return fmt::format("“{}”: {}", request_name, rules.error());
    return rules.release_value();
}

Result<CompiledRequest, std::string> compile_request(const LoadRequest& request)
{
    CompiledRequest compiled;
    compiled.method = normalized_method(request.method);
    compiled.body = TRY(compile_body(request.body));
    compiled.rules = TRY(compile_rules(request.name, request.checks, request.extract));
    compiled.url = request.url;
    compiled.headers = request.headers;
    compiled.options = request.options;
    compiled.basic = request.basic;
    return compiled;
}

} // namespace lk::load
