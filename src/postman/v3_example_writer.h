#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "postman/v3_files.h"
#include "support/json.h"
#include "yaml/yaml_node.h"

namespace lk::postman {

// A message or example file kept from an earlier read.
struct KeptCompanionFile {
    std::string name;
    std::string stem;
    yaml::YamlNode mapping;
    std::optional<double> order;
};

// Matches records and written files by name, each record used once, records
// taken in the order the reader gives their files: with several files of one
// name each keeps its own record, so writing again gives the same files.
class KeptCompanionMatcher {
public:
    explicit KeptCompanionMatcher(std::vector<KeptCompanionFile> records);
    const KeptCompanionFile* take(const std::string& name);

private:
    std::vector<KeptCompanionFile> m_records;
    std::vector<bool> m_used;
};

// The kept files under `key` ("examples" or "messages") of a request's
// `_postman_v3` record whose text loads.
std::vector<KeptCompanionFile> kept_companion_files(const Json* kept, std::string_view key, std::string_view suffix);

// One ".example.yaml" file per Postman response object, under
// `resources` + "/examples/", matched by name with the kept files.
void v3_example_yaml(V3Files& files, const std::vector<Json>& examples, const std::string& resources, const Json* kept);

// {key, value, disabled?} mappings of a JSON array; none for no elements.
std::optional<yaml::YamlNode> json_key_values_yaml(const Json* value);

} // namespace lk::postman
