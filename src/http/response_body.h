#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/database.h"
#include "http/http_state.h"
#include "support/result.h"

namespace lk::http {

// The body of a send: the kept one for the exec id first, else the history row's.
Result<SharedBytes> find_response_body(
    HttpState* http, db::Db* db, const std::string& exec_id, std::optional<std::int64_t> history_id);

} // namespace lk::http
