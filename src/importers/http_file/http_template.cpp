/*
 * Scans the text once from left to right, copies what lies outside "{{...}}" and looks each name
 * inside up in a small rename table. A name the table knows is replaced, and any other stays as
 * written and is checked for a note, which goes to the caller's HttpFileNotes.
 */
#include "importers/http_file/http_template.h"

#include <array>
#include <optional>

#include "support/utf8.h"

namespace lk::importers::http_file {

namespace {

std::optional<std::string_view> replacement_of(std::string_view name)
{
    // $isoTimestamp stands here under its own name so that it counts as known; without the entry
    // it would reach note_template and be listed as unknown.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> renamed {{
        {"$uuid", "$guid"},
        {"$random.uuid", "$guid"},
        {"$isoTimestamp", "$isoTimestamp"},
        {"$datetime iso8601", "$isoTimestamp"},
    }};
    for (const auto& [written, becomes] : renamed)
        if (name == written)
            return becomes;
    return std::nullopt;
}

bool is_kept_dynamic(std::string_view name) { return name == "$guid" || name == "$timestamp" || name == "$randomInt"; }

void note_template(std::string_view name, HttpFileNotes& notes)
{
    if (name.starts_with("$")) {
        if (!is_kept_dynamic(name))
            notes.unknown_dynamic_variables.insert("{{" + std::string(name) + "}}");
    } else if (name.find(".response.") != std::string_view::npos || name.find(".request.") != std::string_view::npos) {
        ++notes.response_references;
    }
}

} // namespace

std::string convert_http_template(std::string_view text, HttpFileNotes& notes)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (true) {
        auto open = text.find("{{", at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, open - at));
        auto close = text.find("}}", open + 2);
        // With no closing braces left, the rest is copied from the "{{" on; the text before it is
        // already in the output.
        if (close == std::string_view::npos) {
            out.append(text.substr(open));
            return out;
        }
        auto inner = text.substr(open + 2, close - open - 2);
        // Only the lookup uses the trimmed name: "{{ $uuid }}" becomes "{{$guid}}", while "{{ host
        // }}" keeps its spaces.
        auto name = trim_unicode_space(inner);
        out.append("{{");
        if (auto replacement = replacement_of(name)) {
            out.append(*replacement);
        } else {
            out.append(inner);
            note_template(name, notes);
        }
        out.append("}}");
        at = close + 2;
    }
}

} // namespace lk::importers::http_file
