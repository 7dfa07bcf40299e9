/*
 * Connects the shared Postman conversions to one import run. Requests, folders and the
 * collection's own data are each converted with an ImporterNotes, which passes whatever the
 * conversion reports on to the importer. The results are returned as plain document values, and
 * nothing is written to storage here.
 */
#include "importers/postman_items.h"

#include "importers/import_messages.h"
#include "postman/auth_scripts.h"
#include "postman/item_conversion.h"
#include "postman/json_texts.h"

namespace lk::importers {

using namespace documents;

void ImporterNotes::add_warning(const postman::Place& place, std::string message)
{
    // The namespace is needed: inside the class the bare name finds this member, which hides the
    // free function.
    importers::add_warning(m_importer, place, std::move(message));
}

void ImporterNotes::note_unsupported(
    std::string feature, std::uint64_t count, const Message& note, const postman::Place& place)
{
    importers::note_unsupported(m_importer, std::move(feature), count, note, place);
}

// Gathers kept settings on the importer instead of warning for each request. The count rises on
// every call, while the list of places stops at max_places, so the count can be larger than the
// list.
void ImporterNotes::note_kept_settings(const postman::Place& place, const std::vector<std::string>& keys)
{
    for (const auto& key : keys)
        m_importer.request_setting_keys.insert(key);
    ++m_importer.request_settings_count;
    if (m_importer.request_settings_places.size() < max_places)
        m_importer.request_settings_places.push_back(join_place(place));
}

const Json* json_member(const Json& object, std::string_view key) { return postman::member(&object, key); }

static void name_local_files(Importer& importer, const RequestData& data, const Place& place)
{
    auto note = [&](const std::string& path) {
        add_warning(
            importer, place, localized_message(importer.language, texts::file_reference_place, {{"path", path}}));
    };
    // A body file with an empty path gives no warning. Form-data fields can hold several files,
    // and each path gets a warning of its own.
    if (data.body.file && !data.body.file->empty())
        note(*data.body.file);
    for (const auto& field : data.body.formdata)
        for (const auto& path : field.files)
            note(path);
}

RequestData postman_item_to_request(Importer& importer, const Json& item, const Place& place, ItemCounts& counts)
{
    ImporterNotes notes(importer);
    // The conversion is handed just the file_references counter; folders and requests in counts
    // are not touched here.
    auto data = postman::postman_item_to_request(notes, item, place, counts.file_references);
    name_local_files(importer, data, place);
    return data;
}

std::vector<Variable> postman_variables(const Json* list)
{
    // A missing list or one that is not an array gives no variables. Rows that are not objects are
    // skipped, and rows with the same key are all kept in their order.
    std::vector<Variable> out;
    if (!list || !list->is_array())
        return out;
    for (const auto& row : *list) {
        if (!row.is_object())
            continue;
        Variable variable;
        variable.key = postman::json_text(postman::member(&row, "key"));
        variable.value = postman::json_text(postman::member(&row, "value"));
        const Json* disabled = postman::member(&row, "disabled");
        // Only a boolean true switches a variable off: a missing "disabled", or the text "true",
        // leaves it enabled.
        variable.enabled = !(disabled && disabled->is_boolean() && disabled->get<bool>());
        variable.secret = postman::text_member(&row, "type") == "secret";
        variable.description = postman::description_from_postman(postman::member(&row, "description"));
        out.push_back(std::move(variable));
    }
    return out;
}

CollectionData postman_collection_data(Importer& importer, const Json& collection, const Place& place)
{
    ImporterNotes notes(importer);
    CollectionData out;
    out.description = postman::description_from_postman(
        postman::member(postman::member(&collection, "info"), "description"));
    out.auth = postman::auth_from_postman(
        notes, postman::member(&collection, "auth"), postman::AuthOwner::Collection, place);
    out.variables = postman_variables(postman::member(&collection, "variable"));
    out.scripts = postman::scripts_from_postman_events(notes, postman::member(&collection, "event"), place);
    return out;
}

FolderData postman_folder_data(Importer& importer, const Json& folder, const Place& place)
{
    ImporterNotes notes(importer);
    FolderData out;
    out.description = postman::description_from_postman(postman::member(&folder, "description"));
    out.auth = postman::auth_from_postman(
        notes, postman::member(&folder, "auth"), postman::AuthOwner::FolderOrRequest, place);
    out.scripts = postman::scripts_from_postman_events(notes, postman::member(&folder, "event"), place);
    return out;
}

} // namespace lk::importers
