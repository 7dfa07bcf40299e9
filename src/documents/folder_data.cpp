/*
 * Maps variables, folder documents and collection documents to and from JSON through one field
 * table per record. Texts can be read in two ways: the Result functions keep the error, while
 * parse_collection_data and parse_variables replace it with a default. The nested auth and scripts
 * go through their own codecs.
 */
#include "documents/folder_data.h"

#include <array>

namespace lk::documents {

namespace {

// This table serves both reading and writing, so renaming a key here also changes which stored
// texts can be read.
constexpr std::array variable_fields {
    json_field<&Variable::key>("key"),
    json_field<&Variable::value>("value"),
    json_field<&Variable::enabled>("enabled"),
    json_field<&Variable::secret>("secret"),
    json_field<&Variable::description>("description", JsonOmit::WhenEmpty),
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

void write_variable(const Variable& variable, std::string& out) { append_json_text(out, variable); }

// Appends to the caller's string; the overload below returns a new one.
void write_variables(const std::vector<Variable>& variables, std::string& out) { append_json_text(out, variables); }

std::string write_variables(const std::vector<Variable>& variables) { return write_json_text(variables); }

std::string write_folder_data(const FolderData& folder) { return write_json_text(folder); }

std::string write_collection_data(const CollectionData& collection) { return write_json_text(collection); }

Result<FolderData, JsonError> parse_folder_data(std::string_view text) { return read_json_text<FolderData>(text); }

Result<CollectionData, JsonError> read_collection_document(std::string_view text)
{
    return read_json_text<CollectionData>(text);
}

CollectionData parse_collection_data(std::string_view text)
{
    // On failure the caller gets empty texts, no variables and auth type "none", just as for a new
    // CollectionData. Use read_collection_document where the difference matters, for instance
    // before writing the document back.
    return read_collection_document(text).value_or(CollectionData {});
}

Result<std::vector<Variable>, JsonError> parse_variable_list(std::string_view text)
{
    return read_json_text<std::vector<Variable>>(text);
}

std::vector<Variable> parse_variables(std::string_view text)
{
    // Unreadable text and "[]" both come back as an empty list; parse_variable_list tells them
    // apart.
    return parse_variable_list(text).value_or(std::vector<Variable> {});
}

// Returning the const reference by value makes a deep copy, so changes to the result leave the
// source list alone.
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

// Written out instead of using the macro, to pass the positional option. In an array a value is
// known only by its place, so the order of variable_fields matters to callers: key, value,
// enabled, secret, description.
Result<documents::Variable, JsonError> JsonCodec<documents::Variable>::read(JsonSource& source)
{
    // Command arguments may give a variable as an array of its fields too.
    return read_json_record(source, "struct Variable", documents::variable_fields, JsonPositional::Always);
}

void JsonCodec<documents::Variable>::write(JsonSink& sink, const documents::Variable& value)
{
    write_json_record(sink, value, documents::variable_fields);
}

LK_JSON_RECORD_CODEC(documents::FolderData, "struct FolderData", documents::folder_fields)

LK_JSON_RECORD_CODEC(documents::CollectionData, "struct CollectionData", documents::collection_fields)

} // namespace lk
