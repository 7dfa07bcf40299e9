/*
 * Moves script code between its stored text form and Postman's "event" list. write_script_events
 * works on a copy of the list and passes it through write_kind once per script kind, then puts it
 * back or erases the key. write_kind reads the present code through event_code and rebuilds the
 * list only when that differs from the stored text.
 */
#include "export/script_events.h"

#include <string>
#include <string_view>
#include <vector>

#include "export/json_member.h"
#include "support/utf8.h"

namespace lk::exporting {

namespace {

// An event whose "listen" is missing or not a string matches no kind, so write_kind carries it
// over.
bool listens_to(const Json& event, std::string_view listen)
{
    const Json* value = json_member(event, "listen");
    return value && value->is_string() && value->get_ref<const std::string&>() == listen;
}

// What the import made of the kind's events: their non-blank codes joined by line breaks.
std::string kept_code(const Json& events, std::string_view listen)
{
    std::string joined;
    for (const auto& event : events) {
        if (!listens_to(event, listen))
            continue;
        // Blank codes are skipped before the separator is added, so codes "a", " " and "b" join to
        // "a\nb" without an empty line.
        auto code = event_code(event);
        if (!code || trim_unicode_space(*code).empty())
            continue;
        if (!joined.empty())
            joined += '\n';
        joined += *code;
    }
    return joined;
}

// The reverse of event_code for one event. "a\nb" gives ["a", "b"], and "a\n" gives ["a", ""], so
// a trailing line break survives the round trip. Empty code would give [""].
Json exec_lines(std::string_view code)
{
    Json lines = Json::array();
    std::size_t start = 0;
    while (true) {
        auto end = code.find('\n', start);
        lines.push_back(
            std::string(code.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

// One event carrying the code, started from the first kept event of its kind.
Json script_event(const Json* kept, std::string_view listen, std::string_view code)
{
    Json event = kept && kept->is_object() ? *kept : Json::object();
    event["listen"] = std::string(listen);
    // This may point into event, so it is taken after "listen" is set and copied before "script"
    // is assigned; adding a key can move the members.
    const Json* kept_script = json_member(event, "script");
    Json script = kept_script && kept_script->is_object() ? *kept_script : Json::object();
    if (!script.contains("type"))
        script["type"] = "text/javascript";
    script["exec"] = exec_lines(code);
    event["script"] = std::move(script);
    return event;
}

void write_kind(Json& events, std::string_view listen, const std::string& code)
{
    // Equal text leaves the events as they are, including several events of one kind, which a
    // rewrite would merge into one.
    if (kept_code(events, listen) == code)
        return;
    Json written = Json::array();
    bool placed = false;
    for (auto& event : events) {
        if (!listens_to(event, listen)) {
            written.push_back(std::move(event));
            continue;
        }
        // The new event takes the place of the first match. Later matches are dropped, and with
        // empty code all of them are.
        if (!placed && !code.empty())
            written.push_back(script_event(&event, listen, code));
        placed = true;
    }
    if (!placed && !code.empty())
        written.push_back(script_event(nullptr, listen, code));
    events = std::move(written);
}

} // namespace

// An empty "exec" array gives an empty text, not none. An entry that is not a string counts as an
// empty line, so the lines after it keep their positions.
std::optional<std::string> event_code(const Json& event)
{
    const Json* script = json_member(event, "script");
    const Json* exec = script ? json_member(*script, "exec") : nullptr;
    if (exec && exec->is_string())
        return exec->get<std::string>();
    if (!exec || !exec->is_array())
        return std::nullopt;
    std::string code;
    bool first = true;
    for (const auto& line : *exec) {
        if (!first)
            code += '\n';
        first = false;
        if (line.is_string())
            code += line.get_ref<const std::string&>();
    }
    return code;
}

void write_script_events(Json& object, const documents::Scripts& scripts)
{
    const Json* kept = json_member(object, "event");
    Json events = kept && kept->is_array() ? *kept : Json::array();
    // When neither kind exists yet, this order puts "prerequest" before "test" in the list.
    write_kind(events, "prerequest", scripts.prerequest);
    write_kind(events, "test", scripts.test);
    if (events.empty())
        object.erase("event");
    else
        object["event"] = std::move(events);
}

} // namespace lk::exporting
