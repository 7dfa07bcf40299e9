#include "importers/client_exports/import_source.h"

#include "support/utf8.h"

namespace lk::importers::client_exports {

namespace {

// The script under `key` of `scripts`, else the first fallback member present.
const Json* script_text(const Json& source, const char* key, std::initializer_list<const char*> fallbacks)
{
    if (const Json* scripts = member(source, "scripts"))
        if (const Json* found = member(*scripts, key))
            return found;
    for (const char* fallback : fallbacks)
        if (const Json* found = member(source, fallback))
            return found;
    return nullptr;
}

bool keep_script(Json& kept, const char* key, const Json* text)
{
    if (!text || !text->is_string() || trim_unicode_space(text->get_ref<const std::string&>()).empty())
        return false;
    kept[key] = *text;
    return true;
}

bool has_contents(const Json& value) { return (value.is_object() || value.is_array()) && !value.empty(); }

} // namespace

Json collect_import_source(ConversionState& state, const Json& source, std::string_view name, FolderData folder_data)
{
    Json kept = Json::object();
    if (!source.is_object())
        return kept;
    bool scripts = keep_script(kept, "preRequest", script_text(source, "preRequest", {"preRequestScript"}));
    scripts = keep_script(
                  kept, "afterResponse", script_text(source, "afterResponse", {"afterResponseScript", "testScript"})) ||
        scripts;
    if (scripts)
        add_conversion_note(state, name, NoteKind::ScriptsKept);
    if (folder_data == FolderData::Skip)
        return kept;
    bool data = false;
    for (const char* key : {"environment", "kvPairData", "variables"})
        if (const Json* value = member(source, key); value && has_contents(*value)) {
            kept[key] = *value;
            data = true;
        }
    if (data)
        add_conversion_note(state, name, NoteKind::FolderVariables);
    return kept;
}

} // namespace lk::importers::client_exports
