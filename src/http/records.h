#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/request_data.h"
#include "http/failure_kind.h"
#include "network/network_settings.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::http {

// Body bytes shared between the kept body, the history row and readers; never changed.
using SharedBytes = std::shared_ptr<const std::string>;

struct HeaderPair {
    std::string key;
    std::string value;
};

struct HttpOptions {
    bool follow_redirects = true;
    std::uint32_t max_redirects = 10;
    bool verify_tls = true;
    std::uint64_t timeout_ms = 0;
    std::string http_version = "1.1";
    bool cookies = true;
};

struct MultipartPart {
    std::string name;
    std::optional<std::string> value;
    std::optional<std::string> file_path;
    std::optional<std::string> content_type;
};

struct OutBody {
    // `Bytes` is built only in process (the mock server's forwarding).
    enum class Kind { None, Text, File, Multipart, Bytes };
    Kind kind = Kind::None;
    std::string text; // the text, the file path, or the raw bytes
    std::vector<MultipartPart> parts;
};

// One server-sent event as the page receives it.
struct StreamEvent {
    std::int64_t at = 0;
    std::string event;
    std::string data;
    std::optional<std::string> id;
    std::optional<std::uint64_t> retry;
    std::uint64_t size = 0;
    bool cut = false;
};

using StreamBatch = std::vector<StreamEvent>;
// Sends one batch of events on a send's channel. Thread-safe.
using EventSink = std::shared_ptr<const std::function<void(const StreamBatch&)>>;

struct HttpRequest {
    std::string exec_id;
    std::string method;
    std::string url;
    std::vector<HeaderPair> headers;
    OutBody body;
    HttpOptions options;
    std::optional<std::string> save_to;
    // Filled by the send, never read from the page.
    network::NetworkPtr network = std::make_shared<const network::Network>();
    EventSink events;
};

struct Timings {
    double dns = 0;
    double tcp = 0;
    double tls = 0;
    double wait = 0;
    double download = 0;
    double redirect = 0;
    double total = 0;
};

enum class LogKind { Info, In, Out };

struct LogLine {
    LogKind kind = LogKind::Info;
    std::string text;
};

struct JarSummary {
    std::uint64_t saved = 0;
    std::uint64_t removed = 0;
};

struct StreamSummary {
    std::uint64_t events = 0;
    std::string end; // "closed", "stopped", "timeout" or "broken"
    std::optional<std::string> message;
};

struct SendError {
    FailureKind kind = FailureKind::Internal;
    std::string message;
    std::optional<Timings> timings;
    std::vector<LogLine> log;
    std::optional<std::int64_t> history_id;
    // Why the send is missing from the history, when it could not be written there.
    std::optional<std::string> history_error;

    static SendError without_timings(FailureKind kind, std::string message)
    {
        return SendError {kind, std::move(message), std::nullopt, {}, std::nullopt, std::nullopt};
    }
};

struct ResponseMeta {
    std::string exec_id;
    std::uint32_t status = 0;
    std::string status_text;
    std::string http_version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string url;
    std::string remote_address;
    Timings timings;
    std::uint64_t body_size = 0;
    std::uint64_t headers_size = 0;
    std::string content_type;
    std::string body_kind;
    std::optional<std::string> charset;
    std::uint32_t redirects = 0;
    std::vector<LogLine> log;
    bool log_truncated = false;
    std::optional<std::int64_t> history_id;
    std::optional<std::string> history_error; // as in `SendError`
    std::optional<JarSummary> jar;
    std::optional<std::string> saved_to;
    std::optional<StreamSummary> stream;
};

// What the page wants recorded in history for a send.
struct HistoryInput {
    std::optional<std::string> item_id;
    std::optional<std::string> name;
    // The request document as the page edits it (before variables are resolved).
    documents::RequestData request;
};

// The header list of a request as the page sends it (also the WebSocket handshake's).
Result<std::vector<HeaderPair>, ValueError> read_header_pairs(const Json& value);
// The send's options as the page gives them (also a mock's recording options).
Result<HttpOptions, ValueError> read_http_options(const Json& value);

// The text of a response's metadata (the answer of a send and its history row).
std::string write_response_meta(const ResponseMeta& meta);

} // namespace lk::http

namespace lk {

// The page's JSON form of each record: readers of what the page sends (`HttpRequest`,
// `HistoryInput` and their parts), writers of what a send answers.
// `OutBody` is internally tagged by "kind" ("none", "text", "file", "multipart");
// a `Bytes` body is written as "text".
LK_JSON_CODEC(http::HeaderPair);
LK_JSON_CODEC(http::HttpOptions);
LK_JSON_CODEC(http::MultipartPart);
LK_JSON_CODEC(http::OutBody);
LK_JSON_CODEC(http::HttpRequest);
LK_JSON_CODEC(http::HistoryInput);
LK_JSON_CODEC(http::FailureKind);
LK_JSON_CODEC(http::Timings);
LK_JSON_CODEC(http::LogKind);
LK_JSON_CODEC(http::LogLine);
LK_JSON_CODEC(http::JarSummary);
LK_JSON_CODEC(http::StreamSummary);
LK_JSON_CODEC(http::SendError);
LK_JSON_CODEC(http::ResponseMeta);
LK_JSON_CODEC(http::StreamEvent);

} // namespace lk
