/*
 * Picks the saved example that answers a mock call and turns it into an answer. choose_example
 * collects the routes whose method and path fit, narrows them by the wanted name or status, ranks
 * the rest by their scores and passes the winner to answer_of. Path and method decide whether a
 * route takes part, while body and query only move it up or down. Each way of finding nothing ends
 * in a 404 whose message also goes into the log entry.
 */
#include "mock/example_choice.h"

#include <algorithm>

#include <glib.h>

#include "mock/dynamic_values.h"
#include "mock/mock_messages.h"
#include "support/ascii_text.h"

namespace lk::mock {

namespace {

struct Candidate {
    std::uint32_t path_score = 0;
    std::uint32_t body_score = 0;
    std::uint32_t query_score = 0;
    bool exact_method = true;
    // Points into the caller's route table, which must outlive the candidate.
    const ExampleRoute* route = nullptr;
};

bool holds_placeholder(std::string_view text) { return text.find("{{") != std::string_view::npos; }

std::string unicode_lower(const std::string& text)
{
    // The returned string copies the GLib buffer before g_autofree releases it.
    g_autofree gchar* lowered = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
    return lowered;
}

std::string trimmed(std::string_view text)
{
    auto start = text.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(start, end - start + 1));
}

} // namespace

// Against /users/7, a saved /users/42 with an id-like last segment scores 3 + 1 = 4, while
// /users/{{id}} scores 3 + 2 = 5 and ranks higher. Two empty paths fit with a score of 0, so
// callers must test whether there is a score, not whether it is above zero.
std::optional<std::uint32_t> route_path_score(
    const std::vector<PathSegment>& route, const std::vector<std::string>& call)
{
    if (route.size() != call.size())
        return std::nullopt;
    std::uint32_t score = 0;
    for (std::size_t i = 0; i < route.size(); ++i) {
        switch (route[i].kind) {
        case SegmentKind::Literal:
            if (route[i].text != call[i])
                return std::nullopt;
            score += 3;
            break;
        case SegmentKind::IdLike: score += route[i].text == call[i] ? 3 : 1; break;
        case SegmentKind::Placeholder: score += 2; break;
        }
    }
    return score;
}

std::uint32_t route_query_score(const Pairs& route, const Pairs& call)
{
    std::uint32_t score = 0;
    for (const auto& [key, value] : route) {
        bool any = holds_placeholder(value);
        // Key and value are searched for together, so a key repeated in the call scores if one of
        // its values fits.
        auto found = std::find_if(call.begin(), call.end(),
            [&](const auto& pair) { return pair.first == key && (any || pair.second == value); });
        if (found != call.end())
            ++score;
    }
    return score;
}

namespace {

// 0 means no fit, so a fit starts at 1 and gains a point per equal value: saved a=1, b={{x}}
// against a=1, b=9, c=3 gives 2. Keys found only in the call are ignored, and of a repeated key
// only the call's first value is compared.
std::uint32_t form_score(const Pairs& saved, const Pairs& call)
{
    if (saved.empty())
        return 1;
    if (call.empty())
        return 0;
    std::uint32_t points = 0;
    for (const auto& [key, value] : saved) {
        auto found = std::find_if(call.begin(), call.end(), [&](const auto& pair) { return pair.first == key; });
        if (found == call.end())
            return 0;
        if (holds_placeholder(value))
            continue;
        if (found->second != value)
            return 0;
        ++points;
    }
    return 1 + points;
}

// A structured comparison needs both sides to have the same view, JSON or form; otherwise the
// trimmed texts must be equal. A score of 0 does not exclude the route, it only ranks it behind
// those whose body fits.
std::uint32_t body_score(const std::optional<BodyView>& pattern, const BodyView& call)
{
    if (!pattern)
        return 0;
    if (pattern->json && call.json) {
        auto match = match_json_pattern(*pattern->json, *call.json);
        return match.matched ? 1 + match.points : 0;
    }
    if (pattern->form && call.form)
        return form_score(*pattern->form, *call.form);
    return trimmed(pattern->text) == trimmed(call.text) ? 2 : 0;
}

std::optional<Candidate> candidate_of(const ExampleRoute& route, const MockCall& call)
{
    Candidate candidate;
    candidate.route = &route;
    if (route.method != call.method) {
        // A HEAD call may also use the examples of a GET route, but an otherwise equal HEAD route
        // ranks first.
        if (call.method != "HEAD" || route.method != "GET")
            return std::nullopt;
        candidate.exact_method = false;
    }
    auto path = route_path_score(route.segments, call.path_segments);
    if (!path)
        return std::nullopt;
    candidate.path_score = *path;
    candidate.body_score = body_score(route.body_pattern, call.body);
    candidate.query_score = route_query_score(route.query, call.query);
    return candidate;
}

// Tells a known request that has no examples yet from a call that fits nothing, so that the 404
// can name the request. The method must be equal here; HEAD does not fall back to GET.
const RequestRoute* request_without_examples(const RouteTable& table, const MockCall& call)
{
    for (const auto& route : table.request_routes)
        if (!route.has_examples && route.method == call.method && route_path_score(route.segments, call.path_segments))
            return &route;
    return nullptr;
}

// An empty name passes, so answer_of tests for that first.
bool valid_header_name(std::string_view name)
{
    constexpr std::string_view specials = "!#$%&'*+-.^_`|~";
    return std::all_of(name.begin(), name.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            specials.find(c) != std::string_view::npos;
    });
}

bool valid_header_value(std::string_view value)
{
    return std::none_of(value.begin(), value.end(), [](char c) {
        // Where char is signed, bytes from 128 up would be negative and count as control
        // characters; the cast lets UTF-8 text through.
        auto byte = static_cast<unsigned char>(c);
        return (byte < 32 && byte != '\t') || byte == 127;
    });
}

std::optional<std::string> content_type_of(std::string_view language)
{
    if (language == "json")
        return "application/json; charset=utf-8";
    if (language == "xml")
        return "application/xml; charset=utf-8";
    if (language == "html")
        return "text/html; charset=utf-8";
    if (language == "javascript")
        return "application/javascript; charset=utf-8";
    return std::nullopt;
}

MockAnswer answer_of(const exporting::ExampleRow& example)
{
    static const std::vector<std::string_view> framing = {
        "upgrade", "connection", "keep-alive", "content-length", "content-encoding", "transfer-encoding"};
    MockAnswer answer;
    answer.status = effective_status(example);
    bool has_type = false;
    for (const auto& header : example.headers) {
        if (!header.enabled)
            continue;
        auto name = ascii_lower(trimmed(header.key));
        // Headers about the connection or the length and coding of the body are left out, as they
        // described the saved message and not the one sent now.
        if (name.empty() || std::find(framing.begin(), framing.end(), name) != framing.end() ||
            !valid_header_name(name))
            continue;
        auto value = expand_dynamic_values(trimmed(header.value));
        // Checked after the expansion, so that the test covers the text that is really sent.
        if (!valid_header_value(value))
            continue;
        has_type = has_type || name == "content-type";
        answer.headers.emplace_back(std::move(name), std::move(value));
    }
    // The language decides only if no enabled, valid content-type was saved; a language not listed
    // adds no header.
    if (!has_type)
        if (auto type = content_type_of(example.language))
            answer.headers.emplace_back("content-type", *type);
    allow_any_origin(answer);
    answer.body = expand_dynamic_values(example.body);
    return answer;
}

MockAnswer failure(MockLogEntry& entry, unsigned status, std::string message)
{
    entry.note = message;
    return json_error_answer(status, message);
}

} // namespace

// Each saved member must be present in the call, while extra members of the call are ignored;
// arrays need equal length and order. Placeholders match without a point, so exact values outrank
// them: saved {"a":1,"b":"{{x}}"} against {"a":1,"b":5,"c":0} matches with 1 point.
JsonMatch match_json_pattern(const Json& saved, const Json& value)
{
    if (saved.is_string() && holds_placeholder(saved.get_ref<const std::string&>()))
        return {true, 0};
    if (saved.is_array()) {
        if (!value.is_array() || value.size() != saved.size())
            return {};
        JsonMatch total {true, 0};
        for (std::size_t i = 0; i < saved.size(); ++i) {
            auto match = match_json_pattern(saved[i], value[i]);
            if (!match.matched)
                return {};
            total.points += match.points;
        }
        return total;
    }
    if (saved.is_object()) {
        if (!value.is_object())
            return {};
        JsonMatch total {true, 0};
        for (const auto& [key, member] : saved.items()) {
            auto found = value.find(key);
            if (found == value.end())
                return {};
            auto match = match_json_pattern(member, *found);
            if (!match.matched)
                return {};
            total.points += match.points;
        }
        return total;
    }
    // Integers and fractions are different kinds here, so 1 and 1.0 differ.
    bool same_kind = saved.type() == value.type();
    // A leaf that does not match still carries 1 point, so `matched` must be read before `points`.
    return {same_kind && saved == value, 1};
}

MockAnswer choose_example(const RouteTable& table, const MockCall& call, MockLogEntry& entry, Lang lang)
{
    auto call_text = call.method + " " + call.path;
    std::vector<Candidate> candidates;
    for (const auto& route : table.example_routes)
        if (auto candidate = candidate_of(route, call))
            candidates.push_back(*candidate);

    if (candidates.empty()) {
        if (auto request = request_without_examples(table, call)) {
            entry.request = request->name;
            entry.request_id = request->id;
            return failure(entry, 404, fill_placeholders(messages::no_examples.in(lang), {{"request", request->name}}));
        }
        return failure(entry, 404, fill_placeholders(messages::no_match.in(lang), {{"call", call_text}}));
    }
    // A wanted name takes precedence: the wanted status is not looked at when both are given.
    // Names are compared without regard to case.
    if (call.wanted_name) {
        auto wanted = unicode_lower(*call.wanted_name);
        std::erase_if(candidates, [&](const Candidate& c) { return unicode_lower(c.route->example.name) != wanted; });
        if (candidates.empty())
            return failure(entry, 404,
                fill_placeholders(messages::no_name.in(lang), {{"name", *call.wanted_name}, {"call", call_text}}));
    } else if (call.wanted_status) {
        std::erase_if(
            candidates, [&](const Candidate& c) { return effective_status(c.route->example) != *call.wanted_status; });
        if (candidates.empty())
            return failure(entry, 404,
                fill_placeholders(messages::no_status.in(lang),
                    {{"code", std::to_string(*call.wanted_status)}, {"call", call_text}}));
    }
    // The fields are compared from left to right, so a later one only breaks ties: a path score of
    // 6 without a body match beats a path score of 5 with one. Since true ranks above false, the
    // exact method, a 2xx status and a recorded example win their ties.
    auto rank = [](const Candidate& c) {
        auto status = effective_status(c.route->example);
        bool success = status >= 200 && status <= 299;
        return std::make_tuple(c.path_score, c.body_score, c.query_score, c.exact_method, success, c.route->recorded);
    };
    // Stable, so examples of equal rank keep the order of the table and the same call gets the
    // same example.
    std::stable_sort(candidates.begin(), candidates.end(),
        [&](const Candidate& a, const Candidate& b) { return rank(a) > rank(b); });
    const auto& best = *candidates.front().route;
    entry.example = best.example.name;
    entry.request = best.request_name;
    entry.request_id = best.request_id;
    return answer_of(best.example);
}

} // namespace lk::mock
