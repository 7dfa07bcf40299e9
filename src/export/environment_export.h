#pragma once

#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::exporting {

// An environment (or the global one) as a Postman environment file's text.
// Secret values are written empty unless `include_secrets`; their type stays
// "secret". Of the kept Postman JSON only its "id" is carried over. The caller
// holds the `Db` lock.
Result<std::string> build_environment_export(
    db::Connection& connection, std::string_view environment_id, bool include_secrets);

} // namespace lk::exporting
