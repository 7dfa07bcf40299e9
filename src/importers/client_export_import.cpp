/*
 * Runs an Insomnia or Hoppscotch export through the converter for its kind and hands the results
 * to the shared writers. The converters fill one ConversionState with collections, environments
 * and notes, and the import then works from that state alone.
 */
#include "importers/client_export_import.h"

#include "importers/collection_writer.h"
#include "importers/environment_import.h"
#include "importers/hoppscotch/hoppscotch_conversion.h"
#include "importers/insomnia/insomnia_conversion.h"

namespace lk::importers {

namespace {

using client_exports::ConversionState;
using client_exports::ExportKind;

inline constexpr Message nothing_supported {
    "No supported collections or environments in this export", "В выгрузке нет поддерживаемых коллекций или окружений"};

ConversionState convert_export(const Json& document, ExportKind kind, Lang language)
{
    ConversionState state(kind, language);
    switch (kind) {
    case ExportKind::InsomniaV4: insomnia::convert_insomnia_v4(state, document); break;
    case ExportKind::InsomniaV5: insomnia::convert_insomnia_v5(state, document); break;
    case ExportKind::HoppscotchCollection: hoppscotch::convert_hoppscotch_collection(state, document); break;
    case ExportKind::HoppscotchEnvironment: hoppscotch::convert_hoppscotch_environment(state, document); break;
    }
    return state;
}

// Fills the placeholders of the translated message, where the 2 covers the braces: "{count}" spans
// 5 + 2 characters. Each argument replaces its first placeholder only, and one the message does
// not mention is ignored.
std::string note_text(Lang language, const client_exports::ConversionNote& note)
{
    auto text = pick_message(language, client_exports::note_message(note.kind));
    for (const auto& [name, value] : note.arguments)
        if (auto at = text.find("{" + name + "}"); at != std::string::npos)
            text.replace(at, name.size() + 2, value);
    return text;
}

} // namespace

VoidResult import_insomnia_hoppscotch(
    Importer& importer, const std::string& source, const Json& document, ExportKind kind)
{
    auto state = convert_export(document, kind, importer.language);
    // Reported before anything is written, so a writer error further down does not lose them.
    for (const auto& note : state.notes)
        add_warning(importer, {note.text}, note_text(importer.language, note));
    // An export with nothing to import is a skip, not an error: both loops then have nothing to do
    // and the call succeeds.
    if (state.collections.empty() && state.environments.empty())
        add_skipped(importer, source, pick_message(importer.language, nothing_supported));
    for (const auto& collection : state.collections) {
        // Set anew for each collection, so a change to the label during one import does not reach
        // the next.
        importer.schema_label = std::string(client_exports::export_schema_label(kind));
        TRY(import_postman_collection(importer, source, collection));
    }
    for (const auto& environment : state.environments)
        TRY(import_environment(importer, source, environment, false));
    return {};
}

} // namespace lk::importers
