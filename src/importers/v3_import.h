#pragma once

#include <string>

#include "importers/importer.h"
#include "postman/v3_context.h"

namespace lk::importers {

// A collection of the folder format: read into one Postman document, its notes
// reported, then written by the collection writer. A definition that does not
// load is a skipped source.
VoidResult import_v3_folder(Importer& importer, const std::string& label, const postman::V3FolderFiles& files);

// An environment file of the folder format, read and imported as an environment or the globals.
VoidResult import_v3_environment(Importer& importer, const std::string& label, const std::string& text, bool is_global);

// The folder reader's notes as skipped entries, warnings and unsupported features.
void report_v3_notes(Importer& importer, const std::string& source, const postman::V3Notes& notes);

// The kind of a request file as the notes name it: "grpc-request" -> "gRPC".
std::string request_kind_label(std::string_view kind);

} // namespace lk::importers
