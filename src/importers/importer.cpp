/*
 * Keeps the state of one import's write and turns it into the report. new_importer ties a state to
 * a connection and a language; warnings and skipped sources then go straight into the report,
 * while unsupported features are gathered by name beside it. finish_import consumes the state and
 * moves the gathered notes into the report, so it has to come last.
 */
#include "importers/importer.h"

#include <algorithm>

#include "db/postman_raw_store.h"
#include "importers/import_messages.h"

namespace lk::importers {

std::string join_place(const Place& place)
{
    std::string out;
    for (std::size_t i = 0; i < place.size(); ++i) {
        if (i > 0)
            out += place_separator;
        out += place[i];
    }
    return out;
}

Result<Importer> new_importer(db::Connection& connection, Lang language)
{
    Importer importer;
    importer.language = language;
    importer.connection = &connection;
    for (auto& id : TRY(db::load_collection_postman_ids(connection)))
        importer.known_postman_ids.insert(std::move(id));
    return importer;
}

static void replace_all(std::string& text, std::string_view key, std::string_view value)
{
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        text.replace(at, key.size(), value);
        // Going on behind the inserted value keeps a value that contains its own key, such as
        // "{name}" for "{name}", from being replaced again without end.
        at += value.size();
    }
}

std::string localized_message(
    Lang language, const Message& message, std::initializer_list<std::pair<std::string_view, std::string>> arguments)
{
    std::string text(message.in(language));
    for (const auto& [name, value] : arguments)
        replace_all(text, "{" + std::string(name) + "}", value);
    return text;
}

std::string pick_message(Lang language, const Message& message) { return std::string(message.in(language)); }

void add_warning(Importer& importer, const Place& place, std::string message)
{
    auto& report = importer.report;
    // Beyond the limit the message is dropped and just counted, so 305 warnings leave 300 in the
    // list and 5 in warnings_truncated.
    if (report.warnings.size() >= max_warnings) {
        ++report.warnings_truncated;
        return;
    }
    // The source is read at this moment, so importer.source must be set before a document's
    // warnings are added.
    report.warnings.push_back({importer.source, join_place(place), std::move(message)});
}

void note_unsupported(
    Importer& importer, std::string feature, std::uint64_t count, const Message& note, const Place& place)
{
    // The first call for a feature fixes its note text; later calls add to the count. Calls with
    // counts 2, 1, 4 and 1 give 8 in total and the places of the first three.
    auto [entry, inserted] = importer.unsupported_notes.try_emplace(std::move(feature));
    if (inserted)
        entry->second.note = pick_message(importer.language, note);
    entry->second.count += count;
    if (entry->second.places.size() < max_places)
        entry->second.places.push_back(join_place(place));
}

void add_skipped(Importer& importer, std::string source, std::string reason)
{
    importer.report.skipped.push_back({std::move(source), std::move(reason)});
}

// The result points into importer.merge_mode and holds as long as its decisions stay unchanged.
// With duplicate keys the first decision wins.
const MergeDecision* find_decision(const Importer& importer, std::string_view key)
{
    const auto* apply = std::get_if<ApplyMode>(&importer.merge_mode);
    if (!apply)
        return nullptr;
    for (const auto& decision : apply->decisions)
        if (decision.key == key)
            return &decision;
    return nullptr;
}

static std::string joined_keys(const std::set<std::string>& keys)
{
    std::string out;
    for (const auto& key : keys) {
        if (!out.empty())
            out += ", ";
        out += key;
    }
    return out;
}

ImportReport finish_import(Importer importer)
{
    const Lang lang = importer.language;
    // The priority is matched by its localized text, so it takes effect when the feature was noted
    // under this same text in the run's language.
    std::string priority = localized_message(lang, texts::priority_feature, {{"name", "require()"}});
    std::vector<UnsupportedFeature> list;
    for (auto& [feature, note] : importer.unsupported_notes)
        list.push_back({feature, note.count, std::move(note.note), std::move(note.places)});
    if (importer.request_settings_count > 0)
        list.push_back({pick_message(lang, texts::request_settings_feature), importer.request_settings_count,
            localized_message(
                lang, texts::request_settings_note, {{"keys", joined_keys(importer.request_setting_keys)}}),
            std::move(importer.request_settings_places)});
    if (importer.v3_field_count > 0)
        list.push_back({pick_message(lang, texts::v3_fields_feature), importer.v3_field_count,
            localized_message(lang, texts::v3_fields_note, {{"keys", joined_keys(importer.v3_field_keys)}}),
            std::move(importer.v3_field_places)});
    // With just two ranks and a stable sort, the priority feature moves to the front and the rest
    // keep their order: by feature name, then the two summaries.
    std::stable_sort(list.begin(), list.end(), [&](const UnsupportedFeature& a, const UnsupportedFeature& b) {
        return (a.feature == priority ? 0 : 1) < (b.feature == priority ? 0 : 1);
    });
    importer.report.unsupported = std::move(list);
    return std::move(importer.report);
}

} // namespace lk::importers
