#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "documents/auth.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::documents {

// One row of a collection's or environment's variable list. Rows with one key or an
// empty key are all kept, in order.
struct Variable {
    std::string key;
    std::string value;
    bool enabled = true;
    bool secret = false;
    std::string description;

    bool operator==(const Variable&) const = default;
};

// The document of a folder (items.data of folders). Folders have no variables.
struct FolderData {
    std::string description;
    Auth auth;
    Scripts scripts;

    bool operator==(const FolderData&) const = default;
};

// The document of a collection (collections.data). A missing `auth` is type "none".
struct CollectionData {
    std::string description;
    Auth auth = new_auth("none");
    std::vector<Variable> variables;
    Scripts scripts;

    bool operator==(const CollectionData&) const = default;
};

std::string write_folder_data(const FolderData& folder);
std::string write_collection_data(const CollectionData& collection);
// Append one variable's object, or a list's array ("[]" when empty).
void write_variable(const Variable& variable, std::string& out);
void write_variables(const std::vector<Variable>& variables, std::string& out);
// The array text of a list (the environments' `variables` column).
std::string write_variables(const std::vector<Variable>& variables);

Result<FolderData, JsonError> parse_folder_data(std::string_view text);
// Never fails: a text that does not read gives the default collection document.
// `read_collection_document` keeps the failure (see documents/stored_document.h).
CollectionData parse_collection_data(std::string_view text);
Result<CollectionData, JsonError> read_collection_document(std::string_view text);
// A whole text holding a variable list.
Result<std::vector<Variable>, JsonError> parse_variable_list(std::string_view text);
// Never fails: a text that does not read gives an empty list.
std::vector<Variable> parse_variables(std::string_view text);

std::vector<Variable> clone_variables(const std::vector<Variable>& variables);
// The same documents from already parsed values (commands' arguments).
Result<FolderData, ValueError> read_folder_data(const Json& value);
Result<CollectionData, ValueError> read_collection_data(const Json& value);
Result<std::vector<Variable>, ValueError> read_variables(const Json& value);

} // namespace lk::documents

namespace lk {

LK_JSON_CODEC(documents::Variable);
LK_JSON_CODEC(documents::FolderData);
LK_JSON_CODEC(documents::CollectionData);

} // namespace lk
