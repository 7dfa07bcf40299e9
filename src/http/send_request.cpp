/*
 * Runs one HTTP send without holding a thread while it is under way. The start function gathers
 * everything into a shared `PendingSend`, prepares the transfer and hands it to the engine; the
 * engine's callback passes the result to a worker, where `complete` writes cookies and history,
 * keeps the body and calls `done`. Failures to store cookies or history do not turn a finished
 * exchange into an error.
 */
#include "http/send_request.h"

#include <memory>

#include "db/cookie_store.h"
#include "db/database.h"
#include "db/history_store.h"
#include "http/event_batcher.h"
#include "http/http_state.h"
#include "http/transfer.h"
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
    auto jar = db->with_connection(db::load_cookie_jar);
    // A jar that cannot be read counts as empty, so the send goes on without cookies. The loaded
    // list is then empty too, which leaves `write_jar_changes` nothing to delete.
    return jar.is_error() ? std::vector<db::Cookie> {} : jar.release_value();
}

// Deletes the loaded cookies that are no longer live and saves the live ones that changed, in one transaction.
Result<JarSummary> write_jar_changes(
    db::Connection& connection, const std::vector<db::Cookie>& loaded, const std::vector<const db::Cookie*>& live)
{
    // Domain, path and name identify a cookie. A new value under the same key is therefore an
    // update and not a removal: with a=1 and b=2 loaded and a=5 and c=3 live, b is deleted and a
    // and c are saved, giving removed 1 and saved 2.
    auto same_key = [](const db::Cookie& a, const db::Cookie& b) {
        return a.domain == b.domain && a.path == b.path && a.name == b.name;
    };
    auto transaction = TRY(db::Transaction::begin(connection));
    JarSummary summary;
    for (const auto& cookie : loaded) {
        bool kept = false;
        for (const auto* other : live)
            kept = kept || same_key(cookie, *other);
        if (kept)
            continue;
        TRY(db::delete_cookie(connection, cookie.domain, cookie.path, cookie.name));
        ++summary.removed;
    }
    for (const auto* cookie : live) {
        // Compares the whole cookie, not just its key, so untouched cookies cause no write and are
        // not counted.
        bool unchanged = false;
        for (const auto& before : loaded)
            unchanged = unchanged || before == *cookie;
        if (unchanged)
            continue;
        TRY(db::upsert_cookie(connection, *cookie));
        ++summary.saved;
    }
    // Each `TRY` above returns before this point on an error, so a partial set of changes is not
    // committed.
    TRY(transaction.commit());
    return summary;
}

std::optional<JarSummary> write_back_cookies(db::Db* db, const CookieJar& jar)
{
    if (!db)
        return std::nullopt;
    // Cookie expiry is in seconds, the clock in milliseconds. An expiry of 0 means no expiry time,
    // and a cookie expiring exactly now is already dropped: at 1000, an expiry of 1000 goes and
    // 1001 stays.
    std::int64_t now = now_unix_ms() / 1000;
    std::vector<const db::Cookie*> live;
    for (const auto& cookie : jar.after) {
        if (cookie.expires == 0 || cookie.expires > now)
            live.push_back(&cookie);
    }
    auto written = db->with_connection(
        [&](db::Connection& connection) { return write_jar_changes(connection, jar.loaded, live); });
    // A failed write looks the same to the caller as having no database: there is no summary, and
    // the send's own outcome is unaffected.
    return written.is_error() ? std::nullopt : std::optional<JarSummary>(written.value());
}

// The new row's id, or why the row could not be kept (a full disk, a locked file).
struct HistoryWrite {
    // Both members are empty when there is no database, so a missing id alone does not mean that a
    // write failed.
    std::optional<std::int64_t> id;
    std::optional<std::string> error;
};

HistoryWrite write_history(db::Db* db, const db::NewHistoryRow& row)
{
    if (!db)
        return {};
    auto id = db->with_connection([&](db::Connection& connection) { return db::insert_history(connection, row); });
    if (id.is_error())
        return {std::nullopt, id.error().display()};
    return {id.value(), std::nullopt};
}

// One send from the command to its answer. Shared by the command's task, the
// engine's completion and the task that writes the outcome down.
struct PendingSend {
    dispatch::Runtime& runtime;
    HttpRequest request;
    std::optional<HistoryInput> history;
    shell::ChannelPtr events;
    std::string history_method;
    std::string history_url;
    db::DbHandle db;
    // The state may go first at shutdown; a send that ends then writes nothing into it.
    std::weak_ptr<HttpState> http;
    // Set only when the request's cookie option is on; without it, `complete` leaves the stored
    // cookies alone.
    std::optional<CookieJar> jar;
    CancelFlag flag;
    std::unique_ptr<Transfer> transfer;
    SendDone done;
};

// Fills the part of the row common to successes and failures. `send.history` must be set; the
// callers ensure this by checking `request_text`, which exists only with a history input.
db::NewHistoryRow history_row(const PendingSend& send, const std::string& request_text)
{
    db::NewHistoryRow row;
    row.created_at = now_unix_ms();
    row.item_id = send.history->item_id;
    row.name = send.history->name;
    row.method = send.history_method;
    row.url = send.history_url;
    row.request = request_text;
    return row;
}

SendError record_failure(PendingSend& send, SendError error, const std::optional<std::string>& request_text)
{
    // A cancelled send leaves no history row, nor does one sent without a history input.
    if (error.kind == FailureKind::Cancelled || !request_text)
        return error;
    auto row = history_row(send, *request_text);
    if (error.timings)
        row.duration_ms = error.timings->total;
    row.error = error.message;
    auto written = write_history(send.db.get(), row);
    error.history_id = written.id;
    error.history_error = std::move(written.error);
    return error;
}

ResponseMeta record_exchange(PendingSend& send, Exchange exchange, const std::optional<std::string>& request_text)
{
    ResponseMeta meta = std::move(exchange.meta);
    // The body is shared, so the kept copy and the history write below use the same bytes.
    auto body = std::make_shared<const std::string>(std::move(exchange.body));
    if (auto http = send.http.lock())
        http->keep_body(KeptBody {meta.exec_id, meta.body_kind, body});
    if (!request_text)
        return meta;
    auto row = history_row(send, *request_text);
    row.status = meta.status;
    row.duration_ms = meta.timings.total;
    row.size = static_cast<std::int64_t>(meta.body_size);
    // Serialised before the insert, so the stored text lacks the `history_id` and `history_error`
    // set below and the `jar` that `complete` adds later.
    row.response = write_response_meta(meta);
    // A body of exactly 2097152 bytes is still stored; one byte more leaves the row without a
    // body, though `row.size` is still filled in. The view points into `body`, which outlives the
    // insert.
    if (body->size() <= history_body_limit)
        row.body = std::string_view(*body);
    auto written = write_history(send.db.get(), row);
    meta.history_id = written.id;
    meta.history_error = std::move(written.error);
    return meta;
}

// After the transfer: the jar write-back, the history row and the kept body.
void complete(PendingSend& send, Result<Exchange, SendError> outcome)
{
    if (auto http = send.http.lock())
        http->unregister_send(send.request.exec_id);
    // The last handle of the channel goes with the request: the page sees its end.
    send.transfer.reset();
    send.request.events.reset();
    send.events.reset();

    std::optional<JarSummary> jar_summary;
    if (send.jar)
        jar_summary = write_back_cookies(send.db.get(), *send.jar);
    std::optional<std::string> request_text;
    if (send.history)
        request_text = documents::write_request_data(send.history->request);
    if (outcome.is_error()) {
        send.done(record_failure(send, outcome.release_error(), request_text));
        return;
    }
    ResponseMeta meta = record_exchange(send, outcome.release_value(), request_text);
    meta.jar = jar_summary;
    send.done(std::move(meta));
}

} // namespace

void start_send_request(dispatch::App& app, HttpRequest request, std::optional<HistoryInput> history,
    shell::ChannelPtr events, SendDone done, const TransferLimits& limits)
{
    // `done` can run before this function returns: here when the state is missing, and through
    // `complete` when preparation fails.
    auto& states = app.states();
    auto http = states.find<HttpState>();
    if (!http) {
        done(SendError::without_timings(FailureKind::Internal, "The transfer engine is not running"));
        return;
    }
    auto network_state = states.find<network::NetworkState>();
    request.network = network::network_snapshot(network_state.get());
    if (events)
        request.events = channel_event_sink(events);

    // The values follow the field order of `PendingSend`; the empty ones are the history method
    // and URL, then the jar, flag and transfer. `request` is moved from here on, so later steps
    // must use `send->request`.
    auto send = std::make_shared<PendingSend>(PendingSend {app.runtime(), std::move(request), std::move(history),
        std::move(events), {}, {}, states.find<db::Db>(), http, {}, {}, {}, std::move(done)});
    // The history shows the method trimmed and in capitals, " get " as "GET", while the request
    // keeps its own text.
    send->history_method = ascii_upper(trim_unicode_space(send->request.method));
    send->history_url = send->request.url;
    if (send->request.options.cookies)
        send->jar = CookieJar {load_jar(send->db.get()), {}};
    // Registering comes before preparation because the transfer needs the flag that this returns.
    send->flag = http->register_send(send->request.exec_id);

    auto prepared = prepare_transfer(
        send->request, send->flag, send->jar ? &*send->jar : nullptr, limits, http->engine());
    if (prepared.is_error()) {
        complete(*send, prepared.release_error());
        return;
    }
    send->transfer = prepared.release_value();
    TransferEngine& engine = http->engine();
    // The callback's copy of `send` keeps the request and transfer alive while the engine uses
    // them.
    auto id = engine.start(send->transfer->easy.get(), [send](CURLcode code) {
        // The engine's thread only hands over: the outcome is written down on a worker.
        send->runtime.spawn([send, code] { complete(*send, finish_transfer(*send->transfer, code)); });
    });
    // Attached last, as cancelling in the engine needs the id that `start` returns.
    http->on_cancel(send->request.exec_id, send->flag, [&engine, id] { engine.cancel(id); });
}

} // namespace lk::http
