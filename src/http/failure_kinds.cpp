/*
 * Translates the raw outcome of a transfer into what is reported: error codes and unexpected first
 * bytes become a FailureKind or readable text, a status line yields version and reason, and
 * libcurl's time marks become phase durations. The functions keep no state; read_timings fetches
 * the marks in milliseconds and leaves the arithmetic to timings_from_marks.
 */
#include "http/failure_kinds.h"

#include <algorithm>

#include <curl/curl.h>
#include <fmt/format.h>

#include "support/reason_phrase.h"
#include "support/utf8.h"

namespace lk::http {

FailureKind curl_error_kind(int code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return FailureKind::Timeout;
    case CURLE_ABORTED_BY_CALLBACK: return FailureKind::Cancelled;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return FailureKind::Dns;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return FailureKind::Tls;
    case CURLE_TOO_MANY_REDIRECTS: return FailureKind::Redirects;
    case CURLE_COULDNT_CONNECT: return FailureKind::Connect;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return FailureKind::Url;
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE: return FailureKind::File;
    // CURLE_OK would land here too, so the code passed in must be that of a failure.
    default: return FailureKind::Network;
    }
}

FailureKind non_http_kind(std::string_view bytes)
{
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // A TLS record starts with a content type from 0x14 to 0x17 and major version 3; an alert
    // beginning 15 03 03 matches.
    if (bytes.size() > 2 && at(0) >= 0x14 && at(0) <= 0x17 && at(1) == 3 && at(2) <= 4)
        return FailureKind::ExpectsTls;
    // An HTTP/2 frame header has nine bytes: length, type at 3, flags, and the stream number in 5
    // to 8. SETTINGS (4) or GOAWAY (7) on stream 0 matches.
    if (bytes.size() >= 9 && at(5) == 0 && at(6) == 0 && at(7) == 0 && at(8) == 0 && (at(3) == 4 || at(3) == 7))
        return FailureKind::Http2Only;
    return FailureKind::NotHttp;
}

std::string describe_first_bytes(std::string_view bytes)
{
    if (is_valid_utf8(bytes)) {
        // Only the end is trimmed, so "220 ready\r\n" stays text, while a tab or line break inside
        // sends everything to hex.
        std::string_view trimmed = trim_unicode_space_end(bytes);
        bool printable = !trimmed.empty();
        for (std::size_t i = 0; printable && i < trimmed.size(); ++i) {
            auto c = static_cast<unsigned char>(trimmed[i]);
            if (c < 0x20 || c == 0x7F)
                printable = false;
            // U+0080..U+009F are encoded as C2 80..C2 9F.
            if (c == 0xC2 && i + 1 < trimmed.size() && static_cast<unsigned char>(trimmed[i + 1]) <= 0x9F)
                printable = false;
        }
        if (printable)
            return std::string(trimmed);
    }
    // The hex form covers the untrimmed bytes: 0x01 and a line feed give "01 0a".
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        out += fmt::format("{:02x}", static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

StatusLine parse_status_line(std::string_view line, std::uint32_t status)
{
    StatusLine out;
    auto first_space = line.find(' ');
    std::string_view version = first_space == std::string_view::npos ? line : line.substr(0, first_space);
    while (version.starts_with("HTTP/"))
        version.remove_prefix(5);
    out.http_version = std::string(version);
    std::string_view reason;
    if (first_space != std::string_view::npos) {
        // "HTTP/1.1 404 Not Found" gives "1.1" and "Not Found"; "HTTP/2 200" has no second space,
        // so the reason comes from the status number.
        auto second_space = line.find(' ', first_space + 1);
        if (second_space != std::string_view::npos)
            reason = trim_unicode_space(line.substr(second_space + 1));
    }
    out.status_text = reason.empty() ? reason_phrase(status) : reason;
    return out;
}

// The marks count from the start, so phases are differences: 5, 20, 60, 61, 100 and 130 ms give
// dns 5, tcp 15, tls 40, wait 39 and download 30.
Timings timings_from_marks(double n, double c, double a, double p, double s, double t, double r)
{
    auto positive = [](double v) { return v > 0 ? v : 0.0; };
    Timings out;
    out.dns = n;
    out.tcp = positive(c - n);
    out.tls = a > 0 ? positive(a - c) : 0.0;
    // Waiting starts at the latest of the earlier marks, as the TLS mark is 0 without a handshake.
    // No first byte means no wait or download time.
    out.wait = s > 0 ? positive(s - std::max({c, a, p})) : 0.0;
    out.download = s > 0 ? positive(t - s) : 0.0;
    out.redirect = r;
    out.total = t;
    return out;
}

Timings read_timings(CURL* handle, std::optional<double> answer_ms)
{
    auto mark = [&](CURLINFO info) {
        double seconds = 0;
        if (curl_easy_getinfo(handle, info, &seconds) != CURLE_OK)
            return 0.0;
        return seconds * 1000.0;
    };
    double total = mark(CURLINFO_TOTAL_TIME);
    double first_byte = mark(CURLINFO_STARTTRANSFER_TIME);
    // answer_ms counts back from the end and can only move the first byte later: with marks 100
    // and 130, 20 gives 110, while 50 gives 80 and is raised to 100.
    if (answer_ms && first_byte > 0)
        first_byte = std::clamp(total - *answer_ms, first_byte, total);
    return timings_from_marks(mark(CURLINFO_NAMELOOKUP_TIME), mark(CURLINFO_CONNECT_TIME),
        mark(CURLINFO_APPCONNECT_TIME), mark(CURLINFO_PRETRANSFER_TIME), first_byte, total,
        mark(CURLINFO_REDIRECT_TIME));
}

} // namespace lk::http
