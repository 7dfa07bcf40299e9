/*
 * Turns stored text into a usable value even when it does not parse: each loader hands its
 * parser's result and a default to one helper, which picks between them.
 */
#include "documents/stored_document.h"

namespace lk::documents {

namespace {

template <typename T>
StoredDocument<T> stored(Result<T, JsonError> read, T stand_in)
{
    // No failure is set here, which is what readable() tests.
    if (read.ok())
        return {read.release_value(), std::nullopt};
    return {std::move(stand_in), read.release_error()};
}

} // namespace

StoredDocument<RequestData> load_request_data(std::string_view text)
{
    return stored(parse_request_data(text), default_request_data());
}

StoredDocument<FolderData> load_folder_data(std::string_view text)
{
    return stored(parse_folder_data(text), FolderData {});
}

StoredDocument<CollectionData> load_collection_data(std::string_view text)
{
    return stored(read_collection_document(text), CollectionData {});
}

StoredDocument<std::vector<Variable>> load_variables(std::string_view text)
{
    return stored(parse_variable_list(text), std::vector<Variable> {});
}

StoredDocument<Auth> load_auth(std::string_view text) { return stored(parse_auth(text), new_auth("inherit")); }

StoredDocument<Scripts> load_scripts(std::string_view text) { return stored(parse_scripts(text), Scripts {}); }

} // namespace lk::documents
