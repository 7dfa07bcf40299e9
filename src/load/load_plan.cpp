/*
 * Maps load plans to and from JSON. Each struct of the plan has a table that ties JSON keys to
 * members, and each enum a table of its words; the codecs at the end are built from these tables,
 * so read_load_plan and write_load_plan hold no field logic themselves. Nested values, such as the
 * requests of a plan, go through the codecs of their own types.
 */
#include "load/load_plan.h"

#include <array>

#include "load/keyed_field.h"

namespace lk::load {

namespace {

// One table serves both reading and writing. A new enum value needs its pair here, or it has no
// word to be written as.
constexpr std::array models {
    std::pair<std::string_view, LoadModel> {"users", LoadModel::Users},
    std::pair<std::string_view, LoadModel> {"rate", LoadModel::Rate},
};
constexpr std::array data_modes {
    std::pair<std::string_view, DataMode> {"user", DataMode::User},
    std::pair<std::string_view, DataMode> {"queue", DataMode::Queue},
};
constexpr std::array data_ends {
    std::pair<std::string_view, DataAtEnd> {"wrap", DataAtEnd::Wrap},
    std::pair<std::string_view, DataAtEnd> {"stop", DataAtEnd::Stop},
};

// Marks a key that the JSON object must have; fields without it use keyed_field's default
// presence.
constexpr auto required = JsonPresence::Required;

constexpr std::array basic_auth_fields {
    keyed_field<"username", &BasicAuth::username>(required),
    keyed_field<"password", &BasicAuth::password>(required),
};

constexpr std::array load_request_fields {
    keyed_field<"name", &LoadRequest::name>(required),
    keyed_field<"method", &LoadRequest::method>(required),
    keyed_field<"url", &LoadRequest::url>(required),
    keyed_field<"headers", &LoadRequest::headers>(),
    keyed_field<"body", &LoadRequest::body>(required),
    keyed_field<"options", &LoadRequest::options>(),
    keyed_field<"basic", &LoadRequest::basic>(),
    keyed_field<"checks", &LoadRequest::checks>(),
    keyed_field<"extract", &LoadRequest::extract>(),
};

// A plan may come without data, but once it is given all four keys are needed, in either mode.
constexpr std::array load_data_fields {
    keyed_field<"columns", &LoadData::columns>(required),
    keyed_field<"rows", &LoadData::rows>(required),
    keyed_field<"mode", &LoadData::mode>(required),
    keyed_field<"atEnd", &LoadData::at_end>(required),
};

constexpr std::array group_fields {
    keyed_field<"name", &GroupSpec::name>(required),
    keyed_field<"first", &GroupSpec::first>(required),
    keyed_field<"last", &GroupSpec::last>(required),
};

constexpr std::array scenario_fields {
    keyed_field<"name", &ScenarioSpec::name>(required),
    keyed_field<"share", &ScenarioSpec::share>(required),
    keyed_field<"requests", &ScenarioSpec::requests>(required),
};

constexpr std::array target_fields {
    keyed_field<"collectionId", &Target::collection_id>(required),
    keyed_field<"folderId", &Target::folder_id>(),
};

// The order here is the order of the keys in the written plan. The key texts are the contract with
// the page and with every reader of a written plan, so a member can be renamed freely but its key
// cannot.
constexpr std::array load_plan_fields {
    keyed_field<"id", &LoadPlan::id>(required),
    keyed_field<"requests", &LoadPlan::requests>(required),
    keyed_field<"model", &LoadPlan::model>(required),
    keyed_field<"points", &LoadPlan::points>(required),
    keyed_field<"maxUsers", &LoadPlan::max_users>(),
    keyed_field<"thinkMs", &LoadPlan::think_ms>(),
    keyed_field<"newConnection", &LoadPlan::new_connection>(),
    keyed_field<"stopOnErrors", &LoadPlan::stop_on_errors>(),
    keyed_field<"data", &LoadPlan::data>(),
    keyed_field<"cookies", &LoadPlan::cookies>(),
    keyed_field<"variables", &LoadPlan::variables>(),
    keyed_field<"apdexMs", &LoadPlan::apdex_ms>(),
    keyed_field<"groups", &LoadPlan::groups>(),
    keyed_field<"scenarios", &LoadPlan::scenarios>(),
    keyed_field<"pacingMs", &LoadPlan::pacing_ms>(),
    keyed_field<"oncePerUser", &LoadPlan::once_per_user>(),
    keyed_field<"passesPerUser", &LoadPlan::passes_per_user>(),
    keyed_field<"meta", &LoadPlan::meta>(),
    keyed_field<"target", &LoadPlan::target>(),
};

} // namespace

Result<LoadPlan, std::string> read_load_plan(const Json& value)
{
    auto plan = read_json_value<LoadPlan>(value);
    // Only the message is kept of the error; load_start passes it on as the reason the plan
    // argument is invalid.
    if (plan.is_error())
        return std::move(plan.error().message);
    return plan.release_value();
}

std::string write_load_plan(const LoadPlan& plan) { return write_json_text(plan); }

} // namespace lk::load

namespace lk {

using namespace load;

// Defines both directions of an enum's codec from one table, so they cannot drift apart. The
// codecs belong to JsonCodec in namespace lk and are defined there; the using directive above lets
// them name the load types and the tables.
#define LK_LOAD_VARIANT_CODEC(Type, table)                                                                         \
    Result<Type, JsonError> JsonCodec<Type>::read(JsonSource& source) { return read_json_variant(source, table); } \
    void JsonCodec<Type>::write(JsonSink& sink, const Type& value) { write_json_variant(sink, value, table); }

LK_LOAD_VARIANT_CODEC(LoadModel, models)
LK_LOAD_VARIANT_CODEC(DataMode, data_modes)
LK_LOAD_VARIANT_CODEC(DataAtEnd, data_ends)

LK_JSON_RECORD_CODEC(BasicAuth, "struct BasicAuth", basic_auth_fields)
LK_JSON_RECORD_CODEC(LoadRequest, "struct LoadRequest", load_request_fields)
LK_JSON_RECORD_CODEC(LoadData, "struct LoadData", load_data_fields)
LK_JSON_RECORD_CODEC(GroupSpec, "struct GroupSpec", group_fields)
LK_JSON_RECORD_CODEC(ScenarioSpec, "struct ScenarioSpec", scenario_fields)
LK_JSON_RECORD_CODEC(Target, "struct Target", target_fields)
LK_JSON_RECORD_CODEC(LoadPlan, "struct LoadPlan", load_plan_fields)

} // namespace lk
