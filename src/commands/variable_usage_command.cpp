/*
 * Counts, for one collection, how often each `{{name}}` occurs and in how many items. The handler
 * holds the `Db` lock while `scan_collection` gathers views of the texts of one stored document at
 * a time and passes them to `scan_variable_names`, which adds to a map shared by the whole scan.
 * The views point into the loaded document, so it must outlive its scan. The finished map is then
 * sorted and written as JSON.
 */
#include "commands/variable_usage_command.h"

#include <array>

#include "commands/answer_text.h"
#include "commands/variable_scan.h"
#include "db/database.h"
#include "db/item_store.h"
#include "documents/stored_document.h"
#include "support/json_record.h"

namespace lk {
// Declared ahead of `variable_usage`, which writes the type before the field table at the end
// gives its JSON form.
LK_JSON_CODEC(commands::VariableUse);
} // namespace lk

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// The fields of an authorization that are resolved when sent, by its type.
void add_auth_texts(const documents::Auth& auth, std::vector<std::string_view>& texts)
{
    if (auth.type == "basic") {
        texts.push_back(auth.basic_username);
        texts.push_back(auth.basic_password);
    } else if (auth.type == "bearer") {
        texts.push_back(auth.bearer_token);
    } else if (auth.type == "apikey") {
        texts.push_back(auth.apikey_key);
        texts.push_back(auth.apikey_value);
    }
}

// Key and value go in separately, so a row with the key `{{a}}` and the value `{{a}}{{b}}` adds 2
// to the count of `a` and 1 to that of `b`.
void add_enabled_pairs(const std::vector<documents::KeyValue>& rows, std::vector<std::string_view>& texts)
{
    for (const auto& row : rows) {
        if (!row.enabled)
            continue;
        texts.push_back(row.key);
        texts.push_back(row.value);
    }
}

// The texts of a request in which variables are resolved when it is sent.
void add_request_texts(const documents::RequestData& request, std::vector<std::string_view>& texts)
{
    texts.push_back(request.url);
    add_enabled_pairs(request.params, texts);
    add_enabled_pairs(request.headers, texts);
    // Only the values count here: a name written in the key of a path variable is not picked up.
    for (const auto& row : request.path_variables)
        texts.push_back(row.value);
    const auto& body = request.body;
    // Only the part that belongs to the current mode is read. Text still stored under another mode
    // adds nothing, and neither does a mode not listed here.
    if (body.mode == "raw") {
        texts.push_back(body.raw);
    } else if (body.mode == "graphql") {
        texts.push_back(body.graphql_query);
        texts.push_back(body.graphql_variables);
    } else if (body.mode == "formdata") {
        for (const auto& field : body.formdata) {
            if (!field.enabled)
                continue;
            texts.push_back(field.key);
            // A file field gives its key alone; what its value holds is not scanned.
            if (field.kind != "file")
                texts.push_back(field.value);
        }
    } else if (body.mode == "urlencoded") {
        add_enabled_pairs(body.urlencoded, texts);
    }
    add_auth_texts(request.auth, texts);
}

// One call of `scan_variable_names` per item keeps `items` right, since the names already seen are
// remembered for one call only. Two requests that use `{{host}}` three times each give a count of
// 6 and 2 items.
Result<VariableUsageMap> scan_collection(db::Connection& connection, std::string_view collection_id)
{
    auto collection = TRY(db::load_collection(connection, collection_id));
    VariableUsageMap usage;
    std::vector<std::string_view> texts;
    // The collection itself is the first item: its authorization and the values of its enabled
    // variables.
    add_auth_texts(collection.data.auth, texts);
    for (const auto& variable : collection.data.variables)
        if (variable.enabled)
            texts.push_back(variable.value);
    scan_variable_names(usage, texts);

    for (const auto& [kind, data] : TRY(db::collection_item_documents(connection, collection_id))) {
        // Drops the views of the batch before. They would be counted a second time, and those of
        // an earlier row point into a document that ended with its iteration.
        texts.clear();
        if (kind == "folder") {
            auto folder = documents::load_folder_data(data);
            add_auth_texts(folder.value.auth, texts);
            scan_variable_names(usage, texts);
        } else {
            auto request = documents::load_request_data(data);
            add_request_texts(request.value, texts);
            scan_variable_names(usage, texts);
        }
    }
    return usage;
}

CommandResult variable_usage(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto db = TRY(context.state<db::Db>("db"));
    // The lock covers the reads and the scan; sorting and writing work on the map afterwards,
    // which owns its names.
    auto usage = TRY(
        db->with_connection([&](db::Connection& connection) { return scan_collection(connection, collection_id); }));
    return written_answer(write_json_text(sorted_variable_usage(usage)));
}

} // namespace

void register_variable_usage_command(dispatch::CommandTable& table)
{
    table.add("variable_usage", dispatch::RunMode::Task, {"collectionId"}, variable_usage);
}

} // namespace lk::commands

namespace lk {

namespace {

// [{"name","count","items"}]: how often each name is used and in how many items.
constexpr std::array variable_use_fields {
    json_field<&commands::VariableUse::name>("name", JsonPresence::Required),
    json_field<&commands::VariableUse::usage, &commands::VariableCount::count>("count", JsonPresence::Required),
    json_field<&commands::VariableUse::usage, &commands::VariableCount::items>("items", JsonPresence::Required),
};

} // namespace

LK_JSON_RECORD_CODEC(commands::VariableUse, "struct VariableUse", variable_use_fields)

} // namespace lk
