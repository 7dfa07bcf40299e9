/*
 * Preserves what the conversion cannot translate: an item's scripts and a folder's variables.
 * collect_import_source copies them unchanged and adds the notes, while review_script_events turns
 * the same scripts into commented-out Postman events and adds no note. Both pick the script
 * through script_of, so the kept text and the event come from the same member.
 */
#include "importers/client_exports/import_source.h"

#include "support/utf8.h"

namespace lk::importers::client_exports {

namespace {

// The script under `key` of `scripts`, else the first fallback member present.
const Json* script_text(const Json& source, const char* key, std::initializer_list<const char*> fallbacks)
{
    // Presence decides, not content: an empty script under `scripts` hides a filled fallback
    // member, and script_of then reports no script.
    if (const Json* scripts = member(source, "scripts"))
        if (const Json* found = member(*scripts, key))
            return found;
    for (const char* fallback : fallbacks)
        if (const Json* found = member(source, fallback))
            return found;
    return nullptr;
}

inline constexpr Message review_header {
    "// Imported from {tool} and commented out so that it does not run: review it, adapt it to pm.*, then remove "
    "the \"// \" before each line.",
    "// Импортировано из {tool} и закомментировано, чтобы не выполнялось: проверьте, перепишите на pm.* и уберите "
    "\"// \" в начале строк."};

const Json* script_of(const Json& source, const char* key)
{
    if (!source.is_object())
        return nullptr;
    // Any key other than "preRequest" is read as the after-response script, so callers must pass
    // one of the two exact names.
    const Json* text = std::string_view(key) == "preRequest"
        ? script_text(source, "preRequest", {"preRequestScript"})
        : script_text(source, "afterResponse", {"afterResponseScript", "testScript"});
    // Blank scripts count as none, which avoids notes and events without content. The pointer
    // returned refers into the source.
    return text && text->is_string() && !trim_unicode_space(text->get_ref<const std::string&>()).empty() ? text
                                                                                                         : nullptr;
}

Json commented_exec(const ConversionState& state, const std::string& script)
{
    std::string header(review_header.in(state.language));
    const auto at = header.find("{tool}");
    // 6 is the length of "{tool}". Both translations of the header must contain it: if find
    // returned npos, replace would throw.
    header.replace(at, 6, is_hoppscotch(state.kind) ? "Hoppscotch" : "Insomnia");
    Json exec = Json::array({header});
    std::size_t start = 0;
    // The `<=` lets a script ending in a newline yield its last, empty line: "a\n" gives "// a"
    // and "//". The break below ends the loop when no newline is left.
    while (start <= script.size()) {
        auto end = script.find('\n', start);
        auto line = std::string_view(script).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Takes off the carriage return of CRLF line ends, which would otherwise stay at the end
        // of the commented line.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        exec.push_back(line.empty() ? std::string("//") : "// " + std::string(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return exec;
}

bool has_contents(const Json& value) { return (value.is_object() || value.is_array()) && !value.empty(); }

} // namespace

Json collect_import_source(ConversionState& state, const Json& source, std::string_view name, FolderData folder_data)
{
    Json kept = Json::object();
    if (!source.is_object())
        return kept;
    bool scripts = false;
    // One note covers both scripts, hence the flag and the check after the loop.
    for (const char* key : {"preRequest", "afterResponse"})
        if (const Json* text = script_of(source, key)) {
            kept[key] = *text;
            scripts = true;
        }
    if (scripts)
        add_conversion_note(state, name, NoteKind::ScriptsKept);
    if (folder_data == FolderData::Skip)
        return kept;
    bool data = false;
    // Values are copied as they are, with no template rewriting. Empty objects and lists are
    // passed over, so they cause no note.
    for (const char* key : {"environment", "kvPairData", "variables"})
        if (const Json* value = member(source, key); value && has_contents(*value)) {
            kept[key] = *value;
            data = true;
        }
    if (data)
        add_conversion_note(state, name, NoteKind::FolderVariables);
    return kept;
}

Json review_script_events(const ConversionState& state, const Json& source)
{
    Json events = Json::array();
    // Pairs the key read from the source with the Postman event name: an after-response script
    // becomes a "test" event.
    for (auto [key, listen] : {std::pair {"preRequest", "prerequest"}, std::pair {"afterResponse", "test"}})
        if (const Json* text = script_of(source, key))
            events.push_back(Json {{"listen", listen},
                {"script",
                    Json {{"type", "text/javascript"},
                        {"exec", commented_exec(state, text->get_ref<const std::string&>())}}}});
    return events;
}

} // namespace lk::importers::client_exports
