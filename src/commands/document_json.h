#pragma once

#include <string>
#include <vector>

#include "documents/auth.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "support/json.h"

namespace lk::commands {

// Documents as JSON values for answers, written by their own serializers so the
// members and their order are exactly those of the stored form.
Json request_json(const documents::RequestData& request);
Json folder_json(const documents::FolderData& folder);
Json collection_json(const documents::CollectionData& collection);
Json auth_json(const documents::Auth& auth);
Json scripts_json(const documents::Scripts& scripts);
Json variables_json(const std::vector<documents::Variable>& variables);

} // namespace lk::commands
