#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/json.h"

namespace lk::importers::http_file {

// One variable of an environment file of .http files; `secret` for values of the private file.
struct HttpFileVariable {
    std::string name;
    std::string value;
    bool secret = false;
};

using HttpFileEnvironments = std::map<std::string, std::vector<HttpFileVariable>>;

// The environments of one folder as Postman environment documents, in byte order
// of their names; "$shared" gives none but reaches every other environment.
std::vector<Json> http_client_environments(const std::string& folder, const HttpFileEnvironments& environments);

// The stable id of an environment of a folder: the same on every import.
std::string http_environment_id(const std::string& folder, const std::string& name);

} // namespace lk::importers::http_file
