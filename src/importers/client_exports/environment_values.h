#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

// Environment values by key, in the order each key first came.
class EnvironmentValues {
public:
    // A repeated key keeps its place and takes the new value.
    void insert(std::string key, Json value);
    std::vector<Json> take() { return std::move(m_values); }

private:
    std::vector<Json> m_values;
    std::unordered_map<std::string, std::size_t> m_places;
};

// The members of an Insomnia environment's `data`, depth first, with dotted keys:
// each member's own value (an object as its compact JSON), then its members.
// A member is secret when its name or its full key is listed; a secret object is
// not opened.
void flatten_environment_data(ExportKind kind, const Json& data, const std::string& prefix,
    const std::vector<Json>& secret_names, EnvironmentValues& values);

// The variables of an Insomnia environment, from its `kvPairData` rows or its `data`.
std::vector<Json> insomnia_environment_variables(ExportKind kind, const Json& environment);
// One entry per key, base keys first, each taking its last value.
std::vector<Json> merge_variable_lists(const std::vector<Json>& base, std::vector<Json> own);
// The `variables` of a Hoppscotch collection or environment.
std::vector<Json> hoppscotch_variables(ExportKind kind, const Json& document);

// One Insomnia environment, merged onto the base values, as an environment
// document with a stable id.
void push_insomnia_environment(
    ConversionState& state, const Json& environment, const std::vector<Json>& base_values, std::string_view prefix);

// "{tag}:{id}" when the id is usable, else "{tag}:name:{label}".
std::string environment_postman_id(std::string_view tag, std::string_view id, std::string_view label);

} // namespace lk::importers::client_exports
