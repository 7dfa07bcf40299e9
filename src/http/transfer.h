#pragma once

#include <set>
#include <string>

#include "http/ca_store.h"
#include "http/easy_handle.h"
#include "http/executor.h"
#include "http/transfer_engine.h"
#include "http/transfer_state.h"

namespace lk::http {

// One send with its easy handle fully configured, ready for the engine; owns
// everything the handle points to until the transfer has ended.
struct Transfer {
    EasyHandle easy;
    TransferState state;
    CurlSlistPtr headers;
    CurlMimePtr form;
    X509StorePtr ca_store;
    CookieJar* jar = nullptr;

    std::string exec_id;
    std::string url;
    std::optional<std::string> save_to;
};

// Configures a fresh handle exactly as the request says; fails before any byte is sent.
Result<std::unique_ptr<Transfer>, SendError> prepare_transfer(const HttpRequest& request, const CancelFlag& cancel,
    CookieJar* jar, const TransferLimits& limits, TransferEngine& engine);

// The exchange or failure of an ended transfer with libcurl's result code.
Result<Exchange, SendError> finish_transfer(Transfer& transfer, CURLcode code);

} // namespace lk::http
