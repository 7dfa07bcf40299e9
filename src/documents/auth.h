#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::documents {

// The authorization of a request, folder or collection. Every key stays whatever
// the type; the type only selects which take effect. The core never applies it.
struct Auth {
    std::string type = "inherit";
    std::string bearer_token;
    std::string basic_username;
    std::string basic_password;
    std::string apikey_key;
    std::string apikey_value;
    std::string apikey_in = "header";
    // The Postman kind and whole auth object of an imported "unsupported" one.
    std::optional<std::string> postman_type;
    std::optional<Json> postman_raw;

    // Same record: `postman_raw` compared by its exact text (member order, 1 vs 1.0).
    bool operator==(const Auth& other) const;
};

// The two user scripts of a request, folder or collection, kept as written.
struct Scripts {
    std::string prerequest;
    std::string test;

    bool operator==(const Scripts&) const = default;
};

// The default authorization with the given type.
Auth new_auth(std::string_view type);

// Append the compact object of the record to `out`.
void write_auth(const Auth& auth, std::string& out);
void write_scripts(const Scripts& scripts, std::string& out);

// A whole text holding only the record (the item list's folder `auth` and `scripts`).
Result<Auth, JsonError> parse_auth(std::string_view text);
Result<Scripts, JsonError> parse_scripts(std::string_view text);

// The same records from an already parsed value (a command's argument).
Result<Auth, ValueError> read_auth(const Json& value);
Result<Scripts, ValueError> read_scripts(const Json& value);

} // namespace lk::documents

namespace lk {

LK_JSON_CODEC(documents::Auth);
LK_JSON_CODEC(documents::Scripts);

} // namespace lk
