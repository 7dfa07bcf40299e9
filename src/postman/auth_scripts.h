#pragma once

#include <array>
#include <string>
#include <string_view>

#include "documents/auth.h"
#include "postman/conversion_notes.h"
#include "support/json.h"

namespace lk::postman {

enum class AuthOwner { Collection, FolderOrRequest };

// The modules a script may `require` without a note.
inline constexpr std::array<std::string_view, 10> allowed_script_modules = {
    "postman-collection",
    "lodash",
    "moment",
    "crypto-js",
    "uuid",
    "tv4",
    "ajv",
    "cheerio",
    "xml2js",
    "csv-parse/lib/sync",
};

// A Postman auth object (null: absent) as an `Auth`: bearer, basic and apikey
// field by field, "noauth" as "none", no type as "none" for a collection and
// "inherit" otherwise; any other kind kept whole as "unsupported" and noted.
documents::Auth auth_from_postman(ConversionNotes& notes, const Json* auth, AuthOwner owner, const Place& place);

// A parameter of an auth kind: from a v2.1 list of {key, value} or a v2.0 object.
std::string auth_param(const Json* params, std::string_view name);

// The "prerequest" and "test" scripts of a Postman event list, each the codes
// joined with "\n"; a `require` of a module outside the allowed list is noted.
documents::Scripts scripts_from_postman_events(ConversionNotes& notes, const Json* events, const Place& place);

} // namespace lk::postman
