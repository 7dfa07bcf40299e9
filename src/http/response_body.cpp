/*
 * Looks up a body in memory by exec id and then, given a history id, in the database. A null
 * `http` or `db` skips its step, database errors are passed on, and finding nothing gives a
 * not-found error.
 */
#include "http/response_body.h"

#include "db/history_store.h"

namespace lk::http {

Result<SharedBytes> find_response_body(
    HttpState* http, db::Db* db, const std::string& exec_id, std::optional<std::int64_t> history_id)
{
    if (http) {
        if (auto kept = http->find_kept_body(exec_id))
            return kept;
    }
    if (history_id && db) {
        auto stored = TRY(db->with_connection(
            [&](db::Connection& connection) { return db::load_history_body(connection, *history_id); }));
        if (stored)
            return SharedBytes(std::make_shared<const std::string>(std::move(*stored)));
    }
    return AppError::not_found("response body");
}

} // namespace lk::http
