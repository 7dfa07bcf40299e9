/*
 * Imports the folder format by reading its files into a Postman document and passing that to the
 * same writers other Postman sources use. Both entry points keep one order: count the document,
 * set importer.source, read, report the reader's notes, then write. A source that does not load is
 * recorded as skipped and still returns success, so callers see the failure in the report and not
 * in the result.
 */
#include "importers/v3_import.h"

#include <set>

#include "importers/collection_writer.h"
#include "importers/import_messages.h"
#include "importers/disk_reader.h"
#include "importers/environment_import.h"
#include "postman/v3_environment.h"
#include "postman/v3_folder_reader.h"
#include "yaml/yaml_loader.h"

namespace lk::importers {

using postman::V3NoteKind;

// Matching is exact and case-sensitive after the suffix is gone. A kind outside the table comes
// back bare: "soap-request" gives "soap".
std::string request_kind_label(std::string_view kind)
{
    auto part = kind;
    while (part.ends_with("-request"))
        part.remove_suffix(std::string_view("-request").size());
    static const std::pair<std::string_view, std::string_view> names[] = {{"llm", "LLM"}, {"mcp", "MCP"},
        {"grpc", "gRPC"}, {"mqtt", "MQTT"}, {"data", "Data"}, {"kafka", "Kafka"}, {"graphql", "GraphQL"},
        {"socket.io", "Socket.IO"}};
    for (const auto& [from, to] : names)
        if (part == from)
            return std::string(to);
    return std::string(part);
}

// Notes are reported as they come, except for two kinds. Unknown keys pile up on the importer,
// across calls, and map-for-list deviations are merged into one warning at the end of this call.
void report_v3_notes(Importer& importer, const std::string& source, const postman::V3Notes& notes)
{
    const Lang lang = importer.language;
    Place first_place;
    std::set<std::string> deviation_texts;
    std::uint64_t deviation_count = 0;
    std::vector<std::string> deviation_places;
    for (const auto& note : notes) {
        // The first non-empty place among notes of every kind, not just deviations; the merged
        // warning is put there.
        if (first_place.empty())
            first_place = note.place;
        const Place& place = note.place;
        switch (note.kind) {
        case V3NoteKind::BrokenFile:
            // Skips just this file, named by source and path; the rest of the document is still
            // imported.
            add_skipped(importer, source + std::string(place_separator) + note.path,
                localized_message(lang, texts::broken_yaml, {{"e", note.detail}}));
            break;
        case V3NoteKind::NotARequest:
            add_warning(importer, place,
                localized_message(lang, texts::v3_not_a_request, {{"file", note.path}, {"kind", note.detail}}));
            break;
        case V3NoteKind::UnknownKeys:
            importer.v3_field_keys.insert(note.keys.begin(), note.keys.end());
            ++importer.v3_field_count;
            // The count and the keys go on growing after the list of places is full.
            if (importer.v3_field_places.size() < max_places)
                importer.v3_field_places.push_back(join_place(place));
            break;
        case V3NoteKind::MapForList: {
            // The set drops repeated texts and sorts them, so ten deviations in one field add a
            // single text. A note without a field is about the YAML body and gets that text
            // instead.
            deviation_texts.insert(note.field
                    ? localized_message(lang, texts::v3_map_for_list, {{"field", *note.field}})
                    : pick_message(lang, texts::v3_yaml_body));
            ++deviation_count;
            auto joined = join_place(place);
            // Two deviations at one place raise the count to 2 but list the place once. Checking
            // the size first keeps the search within max_places entries.
            if (deviation_places.size() < max_places &&
                std::find(deviation_places.begin(), deviation_places.end(), joined) == deviation_places.end())
                deviation_places.push_back(std::move(joined));
            break;
        }
        case V3NoteKind::UnsupportedRequestKind:
            note_unsupported(importer,
                localized_message(lang, texts::requests_feature, {{"kind", request_kind_label(note.detail)}}), 1,
                texts::v3_requests_note, place);
            break;
        case V3NoteKind::AuthByRules:
            note_unsupported(
                importer, pick_message(lang, texts::auth_by_rules_feature), 1, texts::auth_by_rules_note, place);
            break;
        case V3NoteKind::ScriptsOfOtherRequests:
            note_unsupported(importer,
                localized_message(lang, texts::other_scripts_feature, {{"kind", request_kind_label(note.detail)}}), 1,
                texts::other_scripts_note, place);
            break;
        case V3NoteKind::RunRequestScript:
            note_unsupported(importer,
                localized_message(lang, texts::priority_feature, {{"name", "pm.execution.runRequest()"}}), 1,
                texts::run_request_note, place);
            break;
        case V3NoteKind::VaultSecret:
            note_unsupported(importer, pick_message(lang, texts::vault_feature), 1, texts::vault_note, place);
            break;
        case V3NoteKind::WebsocketExamples:
            // This note carries its own count, while the other unsupported features here add 1 per
            // note.
            note_unsupported(
                importer, pick_message(lang, texts::ws_examples_feature), note.count, texts::ws_examples_note, place);
            break;
        case V3NoteKind::UrlQueryMismatch:
            add_warning(importer, place, pick_message(lang, texts::url_query_mismatch));
            break;
        }
    }
    if (deviation_count == 0)
        return;
    // The separator goes before every piece but the first: "a" and "b" become "a, b".
    std::string what, places;
    for (const auto& text : deviation_texts)
        what += (what.empty() ? "" : ", ") + text;
    for (const auto& place : deviation_places)
        places += (places.empty() ? "" : "; ") + place;
    add_warning(importer, first_place,
        localized_message(
            lang, texts::v3_deviations, {{"what", what}, {"n", std::to_string(deviation_count)}, {"places", places}}));
}

VoidResult import_v3_folder(Importer& importer, const std::string& label, const postman::V3FolderFiles& files)
{
    // Counted before reading, so a folder that fails to load is still among the run's documents.
    ++importer.report.documents;
    importer.source = label;
    auto read = postman::read_v3_folder(files);
    if (read.is_error()) {
        add_skipped(importer, label,
            localized_message(importer.language, texts::broken_v3_definition, {{"e", read.error().message}}));
        return {};
    }
    report_v3_notes(importer, label, read.value().notes);
    return import_postman_collection(importer, label, read.value().document);
}

VoidResult import_v3_environment(Importer& importer, const std::string& label, const std::string& text, bool is_global)
{
    ++importer.report.documents;
    importer.source = label;
    auto root = yaml::load_yaml(text);
    if (root.is_error()) { // the decoder loaded it once already; a second load fails the same way
        add_skipped(
            importer, label, localized_message(importer.language, texts::broken_yaml, {{"e", root.error().message}}));
        return {};
    }
    postman::V3Notes notes;
    // The same flag reaches the reader as a scope and import_environment as is_global; the two
    // must agree, or globals would be read as one thing and stored as another.
    auto scope = is_global ? postman::EnvironmentScope::Globals : postman::EnvironmentScope::Environment;
    // The reader is given just the last piece of the label, while notes and skipped entries use
    // the whole label.
    auto document = postman::read_v3_environment(label_last_piece(label), text, root.value(), scope, notes);
    report_v3_notes(importer, label, notes);
    return import_environment(importer, label, document, is_global);
}

} // namespace lk::importers
