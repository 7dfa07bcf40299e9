#include "db/collection_row.h"

namespace lk::db {

CollectionRow collection_from_row(const Statement& row)
{
    return CollectionRow {row.text(0), row.text(1), row.int64(2), documents::parse_collection_data(row.text(3))};
}

void write_collection_row(const CollectionRow& row, std::string& out)
{
    out += "{\"id\":";
    out += write_json(Json(row.id));
    out += ",\"name\":";
    out += write_json(Json(row.name));
    out += ",\"sort\":";
    out += std::to_string(row.sort);
    out += ",\"data\":";
    out += documents::write_collection_data(row.data);
    out += '}';
}

std::string write_collection_row(const CollectionRow& row)
{
    std::string out;
    write_collection_row(row, out);
    return out;
}

} // namespace lk::db
