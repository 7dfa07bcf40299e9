/*
 * Turns an ended transfer into either an Exchange or a SendError. finish_transfer reads the
 * timings, ends the event batcher, sums up a stream, closes the save file and collects the cookies
 * before it chooses between the two. An event stream that had begun counts as a response even when
 * it broke off, and its summary tells how it ended. The log, headers and body are moved out of the
 * transfer's state, so a transfer can be finished only once.
 */
#include <chrono>
#include <unistd.h>

#include <fmt/format.h>

#include "http/body_kind.h"
#include "http/curl_lines.h"
#include "http/failure_kinds.h"
#include "http/transfer.h"
#include "support/ascii_text.h"

namespace lk::http {

namespace {

constexpr std::string_view header_too_large =
    "The server sent a response header larger than 100 KB, the most that is read: the response was not read";

// Empty when libcurl has no peer address, as when no connection was made. An IPv6 address contains
// colons, so it is put in brackets to set it apart from the port.
std::string remote_address(CURL* handle)
{
    char* ip = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_PRIMARY_IP, &ip) != CURLE_OK || !ip || !*ip)
        return {};
    long port = 0;
    if (curl_easy_getinfo(handle, CURLINFO_PRIMARY_PORT, &port) != CURLE_OK)
        port = 0;
    std::string text = ip;
    if (text.find(':') != std::string::npos)
        text = "[" + text + "]";
    return text + ":" + std::to_string(port);
}

// The fallback is used only when libcurl cannot give its list, so that a failed query does not
// empty the jar. An empty list is a real answer and gives no cookies.
std::vector<db::Cookie> engine_cookies(CURL* handle, const std::vector<db::Cookie>& fallback)
{
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return fallback;
    // The list belongs to the caller, and this owner frees it on every way out. Lines that do not
    // parse as cookies are left out.
    CurlSlistPtr owner(list);
    std::vector<db::Cookie> out;
    for (curl_slist* item = list; item; item = item->next) {
        if (auto cookie = parse_netscape_cookie_line(item->data))
            out.push_back(std::move(*cookie));
    }
    return out;
}

// Names how the stream ended from the result code; only "broken" carries a message. A write error
// is blamed on the size limit only if too_large is set, because other failed writes give the same
// code.
StreamSummary stream_summary(Transfer& transfer, CURLcode code)
{
    StreamSummary summary;
    summary.events = transfer.state.events_parsed;
    switch (code) {
    case CURLE_OK: summary.end = "closed"; break;
    case CURLE_ABORTED_BY_CALLBACK: summary.end = "stopped"; break;
    case CURLE_OPERATION_TIMEDOUT: summary.end = "timeout"; break;
    default:
        summary.end = "broken";
        summary.message = code == CURLE_WRITE_ERROR && transfer.state.too_large
            ? "The stream is longer than 512 MB: reading stopped"
            : code == CURLE_OUT_OF_MEMORY ? std::string(header_too_large)
                                          : transfer.easy.take_error(code);
    }
    return summary;
}

// Flushes and closes the save file; deletes it when the transfer failed. The
// text of a write error, when there was one.
std::optional<std::string> close_save_file(Transfer& transfer, bool failed)
{
    TransferState& state = transfer.state;
    std::string error;
    // The last buffered bytes reach the file only here, so even a transfer that ended well can
    // fail now. An earlier write error is kept, as it is the first cause.
    if (!state.save_file->flush(error) && !state.save_error)
        state.save_error = std::move(error);
    state.save_file->close();
    // A partial file is not left behind: a write error removes it even if the transfer itself
    // succeeded.
    if (failed || state.save_error)
        ::unlink(transfer.save_to->c_str());
    return state.save_error;
}

SendError transfer_failure(Transfer& transfer, CURLcode code, const Timings& timings)
{
    TransferState& state = transfer.state;
    SendError error {FailureKind::Network, "", timings, std::move(state.log), std::nullopt};
    // The causes noted by the callbacks come before the result code, which is too coarse: bytes
    // that are not HTTP and a body over the limit both end in CURLE_WRITE_ERROR, and an unreadable
    // upload ends like a cancel.
    if (state.first_bytes) {
        error.kind = non_http_kind(*state.first_bytes);
        error.message = describe_first_bytes(*state.first_bytes);
    } else if (state.upload_error) {
        error.kind = FailureKind::File;
        error.message = fmt::format("Cannot read {}: {}", state.upload->path(), *state.upload_error);
    } else if (code == CURLE_WRITE_ERROR) {
        error.kind = state.too_large ? FailureKind::TooLarge : FailureKind::Network;
        error.message = state.too_large ? "The response is larger than 512 MB" : transfer.easy.take_error(code);
    } else if (code == CURLE_OUT_OF_MEMORY) {
        // libcurl refuses a header over its limit with this code and no text of its own.
        error.kind = FailureKind::TooLarge;
        error.message = std::string(header_too_large);
    } else {
        error.kind = curl_error_kind(code);
        error.message = error.kind == FailureKind::Cancelled ? "Request cancelled" : transfer.easy.take_error(code);
    }
    return error;
}

// Each value that libcurl cannot give falls back on its own: the status to 0, the address to the
// requested one, and the sizes and redirects to what meta already holds. After redirects the
// effective address is that of the last request.
void read_handle_info(CURL* handle, const std::string& request_url, ResponseMeta& meta)
{
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    meta.status = static_cast<std::uint32_t>(status);
    char* effective = nullptr;
    meta.url = curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective
        ? std::string(effective)
        : request_url;
    meta.remote_address = remote_address(handle);
    long header_size = 0;
    if (curl_easy_getinfo(handle, CURLINFO_HEADER_SIZE, &header_size) == CURLE_OK && header_size > 0)
        meta.headers_size = static_cast<std::uint64_t>(header_size);
    long redirects = 0;
    if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK && redirects > 0)
        meta.redirects = static_cast<std::uint32_t>(redirects);
}

Exchange response_exchange(Transfer& transfer, const Timings& timings, std::optional<StreamSummary> stream)
{
    TransferState& state = transfer.state;
    Exchange exchange;
    ResponseMeta& meta = exchange.meta;
    meta.exec_id = transfer.exec_id;
    // This must come before the status line is parsed, which needs meta.status.
    read_handle_info(transfer.easy.get(), transfer.url, meta);
    StatusLine line = parse_status_line(state.status_line, meta.status);
    meta.http_version = std::move(line.http_version);
    meta.status_text = std::move(line.status_text);
    // The last Content-Type wins, the same choice on_body_chunk makes when it looks for an event
    // stream.
    for (auto it = state.headers.rbegin(); it != state.headers.rend(); ++it) {
        if (iequals_ascii(it->first, "content-type")) {
            meta.content_type = it->second;
            break;
        }
    }
    meta.charset = content_type_charset(meta.content_type);
    // A saved body exists only in the file, so its kind is judged from the first bytes kept in
    // save_head and its size from the running count. Otherwise the body moves into the exchange
    // first, and both are taken from there.
    if (transfer.save_to) {
        meta.body_kind = body_kind(meta.content_type, state.save_head);
        meta.body_size = state.save_bytes;
        meta.saved_to = transfer.save_to;
    } else {
        exchange.body = state.body.take();
        meta.body_kind = body_kind(meta.content_type, exchange.body);
        meta.body_size = exchange.body.size();
    }
    meta.timings = timings;
    // The headers can be moved only now, after the search for the content type has read them.
    meta.headers = std::move(state.headers);
    meta.log = std::move(state.log);
    meta.log_truncated = state.log_truncated;
    meta.stream = std::move(stream);
    return exchange;
}

} // namespace

Result<Exchange, SendError> finish_transfer(Transfer& transfer, CURLcode code)
{
    TransferState& state = transfer.state;
    std::optional<double> answer_ms;
    // Measured before the file is closed and the batcher ends, so that this work does not count as
    // time spent on the answer. It runs from the last status line received.
    if (state.answer_started)
        answer_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *state.answer_started).count();
    Timings timings = read_timings(transfer.easy.get(), answer_ms);
    if (state.batcher)
        state.batcher->finish();
    std::optional<StreamSummary> stream;
    if (state.stream == StreamState::Streaming)
        stream = stream_summary(transfer, code);
    // A timeout during a stream gives an Exchange whose summary ends in "timeout"; the same code
    // without a stream gives a SendError.
    bool failed = code != CURLE_OK && !stream;
    if (state.save_file) {
        // A write error outranks the result code, which would only say that a callback refused
        // data; it is reported even with CURLE_OK.
        if (auto error = close_save_file(transfer, failed)) {
            return SendError {FailureKind::File, fmt::format("Cannot write {}: {}", *transfer.save_to, *error), timings,
                std::move(state.log), std::nullopt, std::nullopt};
        }
    }
    // Cookies are collected for failed transfers too, since an answer before the failure, such as
    // a redirect, may have set some.
    if (transfer.jar)
        transfer.jar->after = engine_cookies(transfer.easy.get(), transfer.jar->loaded);
    if (failed)
        return transfer_failure(transfer, code, timings);
    return response_exchange(transfer, timings, std::move(stream));
}

} // namespace lk::http
