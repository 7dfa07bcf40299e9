#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "documents/auth.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "support/json.h"

namespace lk::documents {

// A stored document as the loaders show it: what the text holds, or the record's
// default in its place when the text does not read. The failure is kept so that a
// store can tell a real document from a stand-in and refuse to save the stand-in
// over the unreadable original.
template <typename T>
struct StoredDocument {
    T value;
    std::optional<JsonError> failure;

    bool readable() const { return !failure.has_value(); }
};

// Stand-ins: the default request, the default folder (auth "inherit"), the default
// collection (auth "none"), an empty variable list, the default authorization
// (type "inherit") and empty scripts.
StoredDocument<RequestData> load_request_data(std::string_view text);
StoredDocument<FolderData> load_folder_data(std::string_view text);
StoredDocument<CollectionData> load_collection_data(std::string_view text);
StoredDocument<std::vector<Variable>> load_variables(std::string_view text);
StoredDocument<Auth> load_auth(std::string_view text);
StoredDocument<Scripts> load_scripts(std::string_view text);

} // namespace lk::documents
