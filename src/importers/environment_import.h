#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "importers/importer.h"
#include "support/json.h"

namespace lk::importers {

// Writes one Postman environment or globals document: a new environment, a
// merge into the global one or a matched one, or a plan in a planning run.
VoidResult import_environment(Importer& importer, const std::string& source, const Json& document, bool is_globals);

std::vector<documents::Variable> environment_values_from_postman(const Json& document);

// The match key under which an environment pairs with a stored one of its name
// ("env:name:" and the name as it is), with the record it goes with.
template <typename Entry>
std::pair<std::string, Entry> environment_name_key(std::string_view name, Entry entry)
{
    return {"env:name:" + std::string(name), std::move(entry)};
}

} // namespace lk::importers
