#pragma once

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

} // namespace lk::http
