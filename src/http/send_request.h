#pragma once

#include <optional>

#include "dispatch/app.h"
#include "http/executor.h"
#include "http/records.h"
#include "shell/shell.h"

namespace lk::http {

// The send: network snapshot, cookie jar, cancel flag, transfer on the blocking
// pool, jar write-back, history row and kept body.
Result<ResponseMeta, SendError> run_send_request(dispatch::App& app, HttpRequest request,
    std::optional<HistoryInput> history, shell::ChannelPtr events, const TransferLimits& limits = {});

// The history keeps a body only up to this size.
inline constexpr std::size_t history_body_limit = 2097152;

} // namespace lk::http
