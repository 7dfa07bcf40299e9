#pragma once

#include <cstdint>
#include <string>

#include "db/sqlite.h"
#include "documents/folder_data.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::db {

// A collection as the store reads it and the page receives it.
struct CollectionRow {
    std::string id;
    std::string name;
    std::int64_t sort = 0;
    documents::CollectionData data; // the default document when the stored text does not read
};

// Maps a row of the columns id, name, sort, data (in that order).
CollectionRow collection_from_row(const Statement& row);
// {"id","name","sort","data"} with `data` as the collection document.
void write_collection_row(const CollectionRow& row, std::string& out);
std::string write_collection_row(const CollectionRow& row);

} // namespace lk::db

namespace lk {

LK_JSON_CODEC(db::CollectionRow);

} // namespace lk
