/*
 * Builds a collection from one result row, reading the columns by position.
 */
#include "db/collection_row.h"

namespace lk::db {

CollectionRow collection_from_row(const Statement& row)
{
    return CollectionRow {row.text(0), row.text(1), row.int64(2), documents::parse_collection_data(row.text(3))};
}

} // namespace lk::db
