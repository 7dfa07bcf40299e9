#pragma once

#include <functional>
#include <optional>

#include "dispatch/app.h"
#include "http/executor.h"
#include "http/records.h"
#include "shell/shell.h"

namespace lk::http {

using SendDone = std::function<void(Result<ResponseMeta, SendError>)>;

// The send: network snapshot, cookie jar and cancel flag, then the transfer on
// the engine; when it ends, on a worker, the jar write-back, history row and
// kept body, and `done` with the answer. No thread waits for the transfer.
void start_send_request(dispatch::App& app, HttpRequest request, std::optional<HistoryInput> history,
    shell::ChannelPtr events, SendDone done, const TransferLimits& limits = {});

// The history keeps a body only up to this size.
inline constexpr std::size_t history_body_limit = 2097152;

} // namespace lk::http
