#pragma once

#include <string_view>

namespace lk::http {

// Why a send failed, as the page tells the user.
enum class FailureKind {
    Url,
    Dns,
    Connect,
    Tls,
    Timeout,
    Redirects,
    File,
    TooLarge,
    Cancelled,
    ExpectsTls,
    Http2Only,
    NotHttp,
    Network,
    Internal,
};

// The kind's name in the page's contract ("url", "too_large", ...).
std::string_view failure_kind_text(FailureKind kind);

} // namespace lk::http
