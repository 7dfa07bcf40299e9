#pragma once

#include <string>

#include "postman/v3_context.h"
#include "support/result.h"
#include "yaml/yaml_loader.h"

namespace lk::postman {

struct V3FolderRead {
    Json document;
    V3Notes notes;
};

// Folders nested deeper than this are noted and not read.
inline constexpr std::size_t max_v3_folder_depth = 64;

// A collection folder in the YAML folder format as one Postman v2.1 collection
// document (with `_postman_v3` records of the files read) and the notes of the
// read. Fails only when the collection's definition does not parse. Paths that
// would leave the folder (empty, "." or ".." segments, NUL) are noted and skipped.
Result<V3FolderRead, yaml::YamlError> read_v3_folder(const V3FolderFiles& files);

// The sorted items of one directory ("" for the root) and everything below it.
Json v3_folder_to_items(V3ReadContext& context, const std::string& dir, const Place& place);

} // namespace lk::postman
