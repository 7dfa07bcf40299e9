#pragma once

#include "db/cookie_store.h"
#include "dispatch/command_table.h"
#include "support/json.h"
#include "support/json_record.h"

namespace lk::commands {

// cookies_list, cookie_save, cookie_delete, cookies_clear.
void register_cookie_commands(dispatch::CommandTable& table);

// The cookie as the page edits it: trimmed name, domain without leading dots
// in lower case ("." in front when it applies to subdomains), a path that
// begins with "/". Fails with "A cookie needs a domain and a name".
Result<db::Cookie> normalise_cookie(db::Cookie cookie);

} // namespace lk::commands

namespace lk {

// The page's cookie: every key required.
LK_JSON_CODEC(db::Cookie);

} // namespace lk
