#include "http/send_request.h"

#include <exception>

#include "db/cookie_store.h"
#include "db/database.h"
#include "db/history_store.h"
#include "http/event_batcher.h"
#include "http/http_state.h"
#include "network/network_settings.h"
#include "support/ascii_text.h"
#include "support/clock.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

std::vector<db::Cookie> load_jar(db::Db* db)
{
    if (!db)
        return {};
    auto guard = db->lock();
    if (guard.is_error())
        return {};
    auto jar = db::load_cookie_jar(guard.value().connection());
    return jar.is_error() ? std::vector<db::Cookie> {} : jar.release_value();
}

std::optional<JarSummary> write_back_cookies(db::Db* db, const CookieJar& jar)
{
    if (!db)
        return std::nullopt;
    std::int64_t now = now_unix_ms() / 1000;
    std::vector<const db::Cookie*> live;
    for (const auto& cookie : jar.after) {
        if (cookie.expires == 0 || cookie.expires > now)
            live.push_back(&cookie);
    }
    auto same_key = [](const db::Cookie& a, const db::Cookie& b) {
        return a.domain == b.domain && a.path == b.path && a.name == b.name;
    };
    auto guard_result = db->lock();
    if (guard_result.is_error())
        return std::nullopt;
    auto& connection = guard_result.value().connection();
    auto transaction = db::Transaction::begin(connection);
    if (transaction.is_error())
        return std::nullopt;
    JarSummary summary;
    for (const auto& cookie : jar.loaded) {
        bool kept = false;
        for (const auto* other : live)
            kept = kept || same_key(cookie, *other);
        if (kept)
            continue;
        if (db::delete_cookie(connection, cookie.domain, cookie.path, cookie.name).is_error())
            return std::nullopt;
        ++summary.removed;
    }
    for (const auto* cookie : live) {
        bool unchanged = false;
        for (const auto& loaded : jar.loaded)
            unchanged = unchanged || loaded == *cookie;
        if (unchanged)
            continue;
        if (db::upsert_cookie(connection, *cookie).is_error())
            return std::nullopt;
        ++summary.saved;
    }
    if (transaction.value().commit().is_error())
        return std::nullopt;
    return summary;
}

std::optional<std::int64_t> write_history(db::Db* db, const db::NewHistoryRow& row)
{
    if (!db)
        return std::nullopt;
    auto guard = db->lock();
    if (guard.is_error())
        return std::nullopt;
    auto id = db::insert_history(guard.value().connection(), row);
    return id.is_error() ? std::nullopt : std::optional<std::int64_t>(id.value());
}

} // namespace

Result<ResponseMeta, SendError> run_send_request(dispatch::App& app, HttpRequest request,
    std::optional<HistoryInput> history, shell::ChannelPtr events, const TransferLimits& limits)
{
    auto& states = app.states();
    auto network_state = states.find<network::NetworkState>();
    request.network = network::network_snapshot(network_state.get());
    if (events)
        request.events = channel_event_sink(events);

    std::string history_method = ascii_upper(trim_unicode_space(request.method));
    std::string history_url = request.url;

    auto db = states.find<db::Db>();
    std::optional<CookieJar> jar;
    if (request.options.cookies)
        jar = CookieJar {load_jar(db.get()), {}};

    auto http = states.find<HttpState>();
    CancelFlag flag = http ? http->register_send(request.exec_id) : std::make_shared<std::atomic<bool>>(false);

    std::optional<Result<Exchange, SendError>> outcome;
    std::string background_failure;
    try {
        outcome.emplace(app.runtime().run_blocking(
            [&] { return execute_request(request, flag, jar ? &*jar : nullptr, limits); }));
    } catch (const std::exception& error) {
        background_failure = error.what();
    } catch (...) {
        background_failure = "the transfer's task ended abnormally";
    }
    if (http)
        http->unregister_send(request.exec_id);
    // The last handle of the channel goes with the request: the page sees its end.
    request.events.reset();
    events.reset();
    if (!outcome)
        return SendError::without_timings("internal", background_failure);

    std::optional<JarSummary> jar_summary;
    if (jar)
        jar_summary = write_back_cookies(db.get(), *jar);

    std::optional<std::string> request_text;
    if (history)
        request_text = documents::serialize_request_data(history->request);

    db::NewHistoryRow row;
    if (history && request_text) {
        row.created_at = now_unix_ms();
        row.item_id = history->item_id;
        row.name = history->name;
        row.method = history_method;
        row.url = history_url;
        row.request = *request_text;
    }

    if (outcome->is_error()) {
        SendError error = outcome->release_error();
        if (error.kind != "cancelled" && history && request_text) {
            if (error.timings)
                row.duration_ms = error.timings->total;
            row.error = error.message;
            error.history_id = write_history(db.get(), row);
        }
        return error;
    }

    Exchange exchange = outcome->release_value();
    ResponseMeta meta = std::move(exchange.meta);
    meta.jar = jar_summary;
    auto body = std::make_shared<const std::string>(std::move(exchange.body));
    if (http)
        http->keep_body(KeptBody {meta.exec_id, meta.body_kind, body});
    if (history && request_text) {
        row.status = meta.status;
        row.duration_ms = meta.timings.total;
        row.size = static_cast<std::int64_t>(meta.body_size);
        row.response = serialize_response_meta(meta);
        if (body->size() <= history_body_limit)
            row.body = std::string_view(*body);
        meta.history_id = write_history(db.get(), row);
    }
    return meta;
}

} // namespace lk::http
