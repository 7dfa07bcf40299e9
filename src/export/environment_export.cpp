/*
 * Builds the text of a Postman environment file from an environment row and its variables. The
 * members are written in a fixed order into a new object, and the kept Postman JSON is consulted
 * only for the id. A failed load or a failed conversion to text is returned as the error.
 */
#include "export/environment_export.h"

#include "app/base/version.h"
#include "db/environment_store.h"
#include "db/postman_raw_store.h"
#include "export/kept_object.h"
#include "support/uuid.h"

namespace lk::exporting {

namespace {

constexpr const char* exported_using = app::user_agent;

Json value_json(const documents::Variable& variable, bool include_secrets)
{
    Json value = Json::object();
    value["key"] = variable.key;
    // The secret flag still sets the type below, so a blanked value can be told from a plain
    // variable that is empty.
    value["value"] = variable.secret && !include_secrets ? std::string() : variable.value;
    value["type"] = variable.secret ? "secret" : "default";
    value["enabled"] = variable.enabled;
    return value;
}

} // namespace

Result<std::string> build_environment_export(
    db::Connection& connection, std::string_view environment_id, bool include_secrets)
{
    auto environment = TRY(db::load_environment(connection, environment_id));
    Json kept = kept_postman_object(TRY(db::load_postman_raw(connection, db::RawTable::Environments, environment_id)));
    Json root = Json::object();
    // Without a kept id each export gets a new one, since it is not stored here.
    if (auto id = kept.find("id"); id != kept.end())
        root["id"] = *id;
    else
        root["id"] = new_uuid_v4();
    root["name"] = environment.name;
    Json values = Json::array();
    for (const auto& variable : environment.variables)
        values.push_back(value_json(variable, include_secrets));
    root["values"] = std::move(values);
    root["_postman_variable_scope"] = environment.is_global ? "globals" : "environment";
    root["_postman_exported_using"] = exported_using;
    return export_json_text(root);
}

} // namespace lk::exporting
