#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/cookie_store.h"
#include "http/http_state.h"
#include "http/records.h"
#include "support/result.h"

namespace lk::http {

// The cookies handed to a send and the cookie engine's list after it.
struct CookieJar {
    std::vector<db::Cookie> loaded;
    std::vector<db::Cookie> after;
};

// The successful outcome of one transfer: the answer's metadata (without the
// jar and history id, which the send adds) and the body kept in memory.
struct Exchange {
    ResponseMeta meta;
    std::string body;
};

struct TransferLimits {
    // The most body bytes kept in memory; the transfer stops beyond it.
    std::uint64_t body_limit = 536870912;
};

class TransferEngine;

// One HTTP exchange on a fresh libcurl handle, exactly as the page built it, run
// by the engine. Blocking: for callers that may wait for the whole transfer
// (tests, tools); commands start the transfer and answer when it completes.
Result<Exchange, SendError> execute_request(TransferEngine& engine, const HttpRequest& request,
    const CancelFlag& cancel, CookieJar* jar, const TransferLimits& limits = {});

} // namespace lk::http
