#pragma once

#include <optional>
#include <string>

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

// The Postman auth of a request, folder or collection; none when it inherits.
// Kinds without a Postman form are kept whole under their name.
std::optional<Json> auth_to_postman(ExportKind kind, const Json& source);

// The Authorization value a folder hands down to what it holds: its own custom
// bearer prefix and token, none when its own auth ends the inheritance, else
// what it inherited.
std::optional<std::string> inherited_authorization_value(
    ExportKind kind, const Json& folder, const std::optional<std::string>& inherited);

} // namespace lk::importers::client_exports
