#pragma once

#include <cstdint>

#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "importers/importer.h"
#include "postman/conversion_notes.h"
#include "support/json.h"

namespace lk::importers {

// The counters of one collection's item tree.
struct ItemCounts {
    std::uint64_t folders = 0;
    std::uint64_t requests = 0;
    std::uint64_t file_references = 0;
};

// The conversions' notes written into the run's report.
class ImporterNotes final : public postman::ConversionNotes {
public:
    explicit ImporterNotes(Importer& importer) : m_importer(importer) { }

    Lang language() const override { return m_importer.language; }
    void add_warning(const postman::Place& place, std::string message) override;
    void note_unsupported(
        std::string feature, std::uint64_t count, const Message& note, const postman::Place& place) override;
    void note_kept_settings(const postman::Place& place, const std::vector<std::string>& keys) override;

private:
    Importer& m_importer;
};

const Json* json_member(const Json& object, std::string_view key);

// One request item as a stored request document. Local files the document
// names (a file body, form-data files) stay paths: each is named in a warning
// at the item's place, and nothing is read.
documents::RequestData postman_item_to_request(
    Importer& importer, const Json& item, const Place& place, ItemCounts& counts);
documents::CollectionData postman_collection_data(Importer& importer, const Json& collection, const Place& place);
documents::FolderData postman_folder_data(Importer& importer, const Json& folder, const Place& place);
// Postman collection variables as variables.
std::vector<documents::Variable> postman_variables(const Json* list);

} // namespace lk::importers
