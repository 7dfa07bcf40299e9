#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/auth.h"
#include "documents/request_data.h"
#include "support/json.h"

namespace lk::exporting {

// The Postman v2.1 form of a stored request. The writer fills a given item
// object (the Postman JSON kept from an import, or an empty object) and
// overwrites only what the stored request decides; every other key, also inside
// the objects it rewrites, stays where it was. Keys it sets replace values in
// place, new keys go at the end, removed keys close their gap. Pure; cannot fail.

// Sets "name", "request" (auth?, method, header, body?, url, description?) and
// the item's "protocolProfileBehavior" from the request's settings.
void postman_request_json(Json& item, std::string_view name, const documents::RequestData& data);

// The Postman auth object of an authorization, or none ("inherit", unknown
// types, and "none" at collection level).
std::optional<Json> postman_auth_json(const documents::Auth& auth, bool collection_level);

// A non-empty text goes to "description" (or its "content" when it is an
// object); an empty one removes "description".
void set_postman_description(Json& object, std::string_view text);

} // namespace lk::exporting
