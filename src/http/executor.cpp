/*
 * Runs one transfer to completion by preparing it, starting it on the engine and blocking on a
 * future until the result code arrives.
 */
#include "http/executor.h"

#include <future>

#include "http/transfer.h"
#include "http/transfer_engine.h"

namespace lk::http {

Result<Exchange, SendError> execute_request(TransferEngine& engine, const HttpRequest& request,
    const CancelFlag& cancel, CookieJar* jar, const TransferLimits& limits)
{
    auto transfer = TRY(prepare_transfer(request, cancel, jar, limits, engine));
    std::promise<CURLcode> ended;
    auto code = ended.get_future();
    // The callback refers to a promise on this stack frame, which the wait below keeps alive.
    engine.start(transfer->easy.get(), [&ended](CURLcode result) { ended.set_value(result); });
    return finish_transfer(*transfer, code.get());
}

} // namespace lk::http
