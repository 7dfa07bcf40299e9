#pragma once

#include <optional>
#include <string>

#include "db/sqlite.h"
#include "postman/v3_files.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::postman {

// Every file of a stored collection in the YAML folder format, sorted by path,
// with the item each belongs to. Kept `_postman_v3` records keep file names,
// key order, the user's own keys and orders; a kept path is used only while it
// stays inside the collection's folder. Reads only; fails with the store's error.
Result<V3Files> render_collection_files(db::Connection& connection, const std::string& collection_id);

// Appends a kept {file, yaml} record unchanged, unless its path is taken or
// would leave the folder.
void keep_v3_file(V3Files& files, const Json& kept);

} // namespace lk::postman
