#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "http/records.h"

typedef void CURL;

namespace lk::http {

// The kind of a failed transfer that produced no first bytes (libcurl result code).
FailureKind curl_error_kind(int code);
// ExpectsTls, Http2Only or NotHttp for the bytes of a peer that sent no status line.
FailureKind non_http_kind(std::string_view bytes);
std::string describe_first_bytes(std::string_view bytes);

struct StatusLine {
    std::string http_version;
    std::string status_text;
};
StatusLine parse_status_line(std::string_view line, std::uint32_t status);

// Phase durations of a finished handle, in milliseconds. `answer_ms`, the time since the
// latest answer's status line arrived, moves libcurl's first-byte mark to that line when
// the mark is earlier (libcurl sets it when a request body starts to go out).
Timings read_timings(CURL* handle, std::optional<double> answer_ms = std::nullopt);
// The same from libcurl's phase marks in seconds (n, c, a, p, s, t, r).
Timings timings_from_marks(double n, double c, double a, double p, double s, double t, double r);

} // namespace lk::http
