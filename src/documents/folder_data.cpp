#include "documents/folder_data.h"

#include <array>

#include "documents/document_writer.h"

namespace lk::documents {

namespace {

constexpr std::array variable_fields {
    json_field<&Variable::key>("key"),
    json_field<&Variable::value>("value"),
    json_field<&Variable::enabled>("enabled"),
    json_field<&Variable::secret>("secret"),
    json_field<&Variable::description>("description"),
};

constexpr std::array folder_fields {
    json_field<&FolderData::description>("description"),
    json_field<&FolderData::auth>("auth"),
    json_field<&FolderData::scripts>("scripts"),
};

constexpr std::array collection_fields {
    json_field<&CollectionData::description>("description"),
    json_field<&CollectionData::auth>("auth"),
    json_field<&CollectionData::variables>("variables"),
    json_field<&CollectionData::scripts>("scripts"),
};

} // namespace

void serialize_variable(const Variable& variable, std::string& out)
{
    ObjectWriter object(out);
    object.text("key", variable.key);
    object.text("value", variable.value);
    object.boolean("enabled", variable.enabled);
    object.boolean("secret", variable.secret);
    if (!variable.description.empty())
        object.text("description", variable.description);
}

void serialize_variables(const std::vector<Variable>& variables, std::string& out)
{
    append_list(out, variables, [](const Variable& variable, std::string& to) { serialize_variable(variable, to); });
}

std::string variables_to_json(const std::vector<Variable>& variables)
{
    std::string out;
    serialize_variables(variables, out);
    return out;
}

std::string serialize_folder_data(const FolderData& folder)
{
    std::string out;
    {
        ObjectWriter object(out);
        object.text("description", folder.description);
        serialize_auth(folder.auth, object.key("auth"));
        serialize_scripts(folder.scripts, object.key("scripts"));
    }
    return out;
}

std::string serialize_collection_data(const CollectionData& collection)
{
    std::string out;
    {
        ObjectWriter object(out);
        object.text("description", collection.description);
        serialize_auth(collection.auth, object.key("auth"));
        serialize_variables(collection.variables, object.key("variables"));
        serialize_scripts(collection.scripts, object.key("scripts"));
    }
    return out;
}

Result<FolderData, JsonError> parse_folder_data(std::string_view text) { return read_json_text<FolderData>(text); }

Result<CollectionData, JsonError> read_collection_document(std::string_view text)
{
    return read_json_text<CollectionData>(text);
}

CollectionData parse_collection_data(std::string_view text)
{
    return read_collection_document(text).value_or(CollectionData {});
}

Result<std::vector<Variable>, JsonError> deserialize_variable(JsonSource& source)
{
    return JsonRead<std::vector<Variable>>::read(source);
}

Result<std::vector<Variable>, JsonError> parse_variable_list(std::string_view text)
{
    return read_json_text<std::vector<Variable>>(text);
}

std::vector<Variable> parse_variables(std::string_view text)
{
    return parse_variable_list(text).value_or(std::vector<Variable> {});
}

std::vector<Variable> clone_variables(const std::vector<Variable>& variables) { return variables; }

Result<FolderData, ValueError> read_folder_data(const Json& value) { return read_json_value<FolderData>(value); }
Result<CollectionData, ValueError> read_collection_data(const Json& value)
{
    return read_json_value<CollectionData>(value);
}
Result<std::vector<Variable>, ValueError> read_variables(const Json& value)
{
    return read_json_value<std::vector<Variable>>(value);
}

} // namespace lk::documents

namespace lk {

Result<documents::Variable, JsonError> JsonRead<documents::Variable>::read(JsonSource& source)
{
    // Command arguments may give a variable as an array of its fields too.
    return read_json_record(source, "struct Variable", documents::variable_fields, JsonPositional::Always);
}

Result<documents::FolderData, JsonError> JsonRead<documents::FolderData>::read(JsonSource& source)
{
    return read_json_record(source, "struct FolderData", documents::folder_fields);
}

Result<documents::CollectionData, JsonError> JsonRead<documents::CollectionData>::read(JsonSource& source)
{
    return read_json_record(source, "struct CollectionData", documents::collection_fields);
}

} // namespace lk
