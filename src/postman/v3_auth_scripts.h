#pragma once

#include "postman/v3_context.h"

namespace lk::postman {

enum class ScriptOwner { Definition, Request };

// The Postman auth object of an `auth` value; null when it gives none (inherit).
Json v3_auth_to_postman(V3ReadContext& context, const yaml::YamlNode* node, const Place& place);
// A credential's value: its text (YAML as compact JSON text) for the kinds the
// program has fields for, else its JSON value.
Json v3_credential_value(const yaml::YamlNode& node, bool as_text);
// The Postman event list of a `scripts` list; definitions note scripts of
// other request kinds.
Json v3_scripts_to_events(V3ReadContext& context, const yaml::YamlNode* node, ScriptOwner owner, const Place& place);
// The Postman variable objects of a `variables` sequence.
Json v3_variables_to_postman(V3ReadContext& context, const yaml::YamlNode& sequence, const Place& place);

} // namespace lk::postman
