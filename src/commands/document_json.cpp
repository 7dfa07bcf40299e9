#include "commands/document_json.h"

namespace lk::commands {

namespace {

// Our own serializers write valid JSON; a failure to read it back would be a
// writer fault and shows as null rather than as a failed read.
Json reread(const std::string& text)
{
    auto parsed = parse_json(text);
    return parsed.ok() ? parsed.release_value() : Json();
}

} // namespace

Json request_json(const documents::RequestData& request) { return reread(documents::serialize_request_data(request)); }
Json folder_json(const documents::FolderData& folder) { return reread(documents::serialize_folder_data(folder)); }
Json collection_json(const documents::CollectionData& collection)
{
    return reread(documents::serialize_collection_data(collection));
}

Json auth_json(const documents::Auth& auth)
{
    std::string text;
    documents::serialize_auth(auth, text);
    return reread(text);
}

Json scripts_json(const documents::Scripts& scripts)
{
    std::string text;
    documents::serialize_scripts(scripts, text);
    return reread(text);
}

Json variables_json(const std::vector<documents::Variable>& variables)
{
    return reread(documents::variables_to_json(variables));
}

} // namespace lk::commands
