/*
 * Maps the records of a send to and from the page's JSON. Each field table ties a struct member to
 * its JSON key, and each name table ties an enum value to its text; the codecs at the end hand
 * these tables to the shared readers and writers. A body takes a longer path: its "kind" is
 * matched first, and that choice selects the table for its remaining fields. The tables are
 * compile-time constants, so the codecs share no changing state and need no order of calls.
 */
#include "http/records.h"

#include <array>

namespace lk::http {

namespace {

// Both keys must be present, so a header without a value still has to carry "value" as an empty
// text.
constexpr std::array header_pair_fields {
    json_field<&HeaderPair::key>("key", JsonPresence::Required),
    json_field<&HeaderPair::value>("value", JsonPresence::Required),
};

// No key is required here; what the page leaves out rests on the initialisers in `HttpOptions`,
// such as 10 redirects, TLS verification on and HTTP version "1.1".
constexpr std::array http_options_fields {
    json_field<&HttpOptions::follow_redirects>("followRedirects"),
    json_field<&HttpOptions::max_redirects>("maxRedirects"),
    json_field<&HttpOptions::verify_tls>("verifyTls"),
    json_field<&HttpOptions::timeout_ms>("timeoutMs"),
    json_field<&HttpOptions::http_version>("httpVersion"),
    json_field<&HttpOptions::cookies>("cookies"),
};

// Only the name is required. The table accepts a part with a value, a file path, both or neither,
// so whoever uses a part has to choose between them.
constexpr std::array multipart_part_fields {
    json_field<&MultipartPart::name>("name", JsonPresence::Required),
    json_field<&MultipartPart::value>("value"),
    json_field<&MultipartPart::file_path>("filePath"),
    json_field<&MultipartPart::content_type>("contentType"),
};

// The kinds of a body and the fields each kind adds beside "kind".
constexpr std::array body_kinds {
    std::pair<std::string_view, OutBody::Kind> {"none", OutBody::Kind::None},
    std::pair<std::string_view, OutBody::Kind> {"text", OutBody::Kind::Text},
    std::pair<std::string_view, OutBody::Kind> {"file", OutBody::Kind::File},
    std::pair<std::string_view, OutBody::Kind> {"multipart", OutBody::Kind::Multipart},
};
// Text and file bodies both fill `OutBody::text`, under different keys: "text" holds the content,
// "path" the file to send. Only `kind` tells the two apart afterwards, so the member must not be
// read without checking it.
constexpr std::array text_body_fields {json_field<&OutBody::text>("text", JsonPresence::Required)};
constexpr std::array file_body_fields {json_field<&OutBody::text>("path", JsonPresence::Required)};
constexpr std::array multipart_body_fields {json_field<&OutBody::parts>("parts", JsonPresence::Required)};

// `network` and `events` have no entry, so no JSON key can set them; `start_send_request` supplies
// them. "body" is required even when there is nothing to send: such a request says
// {"kind":"none"}.
constexpr std::array http_request_fields {
    json_field<&HttpRequest::exec_id>("execId", JsonPresence::Required),
    json_field<&HttpRequest::method>("method", JsonPresence::Required),
    json_field<&HttpRequest::url>("url", JsonPresence::Required),
    json_field<&HttpRequest::headers>("headers"),
    json_field<&HttpRequest::body>("body", JsonPresence::Required),
    json_field<&HttpRequest::options>("options"),
    json_field<&HttpRequest::save_to>("saveTo"),
};

// Only the request document is required; the item id and name are passed on to the history row as
// optional values.
constexpr std::array history_input_fields {
    json_field<&HistoryInput::item_id>("itemId"),
    json_field<&HistoryInput::name>("name"),
    json_field<&HistoryInput::request>("request", JsonPresence::Required),
};

// These texts are the form the page sees, and the codec below uses the same table for reading and
// writing. A new `FailureKind` therefore needs an entry here as well, and changing a text changes
// what the page must match.
constexpr std::array failure_kinds {
    std::pair<std::string_view, FailureKind> {"url", FailureKind::Url},
    std::pair<std::string_view, FailureKind> {"dns", FailureKind::Dns},
    std::pair<std::string_view, FailureKind> {"connect", FailureKind::Connect},
    std::pair<std::string_view, FailureKind> {"tls", FailureKind::Tls},
    std::pair<std::string_view, FailureKind> {"timeout", FailureKind::Timeout},
    std::pair<std::string_view, FailureKind> {"redirects", FailureKind::Redirects},
    std::pair<std::string_view, FailureKind> {"file", FailureKind::File},
    std::pair<std::string_view, FailureKind> {"too_large", FailureKind::TooLarge},
    std::pair<std::string_view, FailureKind> {"cancelled", FailureKind::Cancelled},
    std::pair<std::string_view, FailureKind> {"expects_tls", FailureKind::ExpectsTls},
    std::pair<std::string_view, FailureKind> {"http2_only", FailureKind::Http2Only},
    std::pair<std::string_view, FailureKind> {"not_http", FailureKind::NotHttp},
    std::pair<std::string_view, FailureKind> {"network", FailureKind::Network},
    std::pair<std::string_view, FailureKind> {"internal", FailureKind::Internal},
};

// `total` also becomes the `duration_ms` of the history row, so these numbers are milliseconds.
constexpr std::array timings_fields {
    json_field<&Timings::dns>("dns"),
    json_field<&Timings::tcp>("tcp"),
    json_field<&Timings::tls>("tls"),
    json_field<&Timings::wait>("wait"),
    json_field<&Timings::download>("download"),
    json_field<&Timings::redirect>("redirect"),
    json_field<&Timings::total>("total"),
};

constexpr std::array log_kinds {
    std::pair<std::string_view, LogKind> {"info", LogKind::Info},
    std::pair<std::string_view, LogKind> {"in", LogKind::In},
    std::pair<std::string_view, LogKind> {"out", LogKind::Out},
};

constexpr std::array log_line_fields {
    json_field<&LogLine::kind>("kind"),
    json_field<&LogLine::text>("text"),
};

// The counts come from `write_jar_changes`: two changed cookies and one expired one give saved 2
// and removed 1.
constexpr std::array jar_summary_fields {
    json_field<&JarSummary::saved>("saved"),
    json_field<&JarSummary::removed>("removed"),
};

// "message" is left out altogether when there is none.
constexpr std::array stream_summary_fields {
    json_field<&StreamSummary::events>("events"),
    json_field<&StreamSummary::end>("end"),
    json_field<&StreamSummary::message>("message", JsonOmit::WhenEmpty),
};

// "historyError" appears only when the history row could not be written, so its presence alone
// signals that case. "historyId" has no such omission rule.
constexpr std::array send_error_fields {
    json_field<&SendError::kind>("kind"),
    json_field<&SendError::message>("message"),
    json_field<&SendError::timings>("timings"),
    json_field<&SendError::log>("log"),
    json_field<&SendError::history_id>("historyId"),
    json_field<&SendError::history_error>("historyError", JsonOmit::WhenEmpty),
};

// One table serves both the answer to the page and the response text stored in the history row, so
// a change here alters both. `headers` is a list of pairs and not a map, which keeps repeated
// names and their order.
constexpr std::array response_meta_fields {
    json_field<&ResponseMeta::exec_id>("execId"),
    json_field<&ResponseMeta::status>("status"),
    json_field<&ResponseMeta::status_text>("statusText"),
    json_field<&ResponseMeta::http_version>("httpVersion"),
    json_field<&ResponseMeta::headers>("headers"),
    json_field<&ResponseMeta::url>("url"),
    json_field<&ResponseMeta::remote_address>("remoteAddress"),
    json_field<&ResponseMeta::timings>("timings"),
    json_field<&ResponseMeta::body_size>("bodySize"),
    json_field<&ResponseMeta::headers_size>("headersSize"),
    json_field<&ResponseMeta::content_type>("contentType"),
    json_field<&ResponseMeta::body_kind>("bodyKind"),
    json_field<&ResponseMeta::charset>("charset"),
    json_field<&ResponseMeta::redirects>("redirects"),
    json_field<&ResponseMeta::log>("log"),
    json_field<&ResponseMeta::log_truncated>("logTruncated"),
    json_field<&ResponseMeta::history_id>("historyId"),
    json_field<&ResponseMeta::history_error>("historyError", JsonOmit::WhenEmpty),
    json_field<&ResponseMeta::jar>("jar"),
    json_field<&ResponseMeta::saved_to>("savedTo", JsonOmit::WhenEmpty),
    json_field<&ResponseMeta::stream>("stream", JsonOmit::WhenEmpty),
};

// `size` counts the data's bytes before any shortening, so when `cut` is true it is larger than
// the length of `data`.
constexpr std::array stream_event_fields {
    json_field<&StreamEvent::at>("at"),
    json_field<&StreamEvent::event>("event"),
    json_field<&StreamEvent::data>("data"),
    json_field<&StreamEvent::id>("id"),
    json_field<&StreamEvent::retry>("retry"),
    json_field<&StreamEvent::size>("size"),
    json_field<&StreamEvent::cut>("cut"),
};

constexpr std::string_view body_name = "internally tagged enum OutBody";

// The body's own fields, read from the object that names its kind.
Result<OutBody, JsonError> read_body_fields(JsonSource& members, OutBody::Kind kind)
{
    // The kind is set first because the record reader starts from this body and fills in only the
    // fields of the chosen table; the other members stay empty.
    OutBody body {.kind = kind};
    switch (kind) {
    case OutBody::Kind::Text: return read_json_record(members, "struct OutBody", text_body_fields, {}, std::move(body));
    case OutBody::Kind::File: return read_json_record(members, "struct OutBody", file_body_fields, {}, std::move(body));
    case OutBody::Kind::Multipart:
        return read_json_record(members, "struct OutBody", multipart_body_fields, {}, std::move(body));
    // "none" has no further fields. `Bytes` has no name in `body_kinds`, so JSON cannot select it;
    // it is listed to keep the switch complete.
    case OutBody::Kind::None:
    case OutBody::Kind::Bytes: break;
    }
    return body;
}

} // namespace

// The result is either the whole list or an error; a single bad pair does not yield a shortened
// list.
Result<std::vector<HeaderPair>, ValueError> read_header_pairs(const Json& value)
{
    return read_json_value<std::vector<HeaderPair>>(value);
}

Result<HttpOptions, ValueError> read_http_options(const Json& value) { return read_json_value<HttpOptions>(value); }

std::string write_response_meta(const ResponseMeta& meta) { return write_json_text(meta); }

} // namespace lk::http

namespace lk {

using namespace http;

// The codecs are defined in `lk`, where the header declares them; the using directive above lets
// them name the `http` types without a prefix.
LK_JSON_RECORD_CODEC(HeaderPair, "struct HeaderPair", header_pair_fields)

LK_JSON_RECORD_CODEC(HttpOptions, "struct HttpOptions", http_options_fields)

LK_JSON_RECORD_CODEC(MultipartPart, "struct MultipartPart", multipart_part_fields)

Result<OutBody, JsonError> JsonCodec<OutBody>::read(JsonSource& source)
{
    // Matches "kind" against `body_kinds`, then lets `read_body_fields` read the rest of the same
    // object. For example, {"kind":"file","path":"/tmp/a"} becomes a `File` body whose `text` is
    // "/tmp/a".
    return read_json_tagged<OutBody>(source, body_name, "kind", body_kinds, read_body_fields);
}

// Bytes built in process go out as a text body.
void JsonCodec<OutBody>::write(JsonSink& sink, const OutBody& value)
{
    // The change of kind must come before the lookup, since `body_kinds` has no entry for `Bytes`.
    // A `Bytes` body holding abc is written as {"kind":"text","text":"abc"}, and reading that back
    // gives a `Text` body.
    auto kind = value.kind == OutBody::Kind::Bytes ? OutBody::Kind::Text : value.kind;
    write_json_tagged(sink, "kind", kind, body_kinds, [&](JsonSink& members) {
        switch (kind) {
        case OutBody::Kind::Text: write_json_members(members, value, text_body_fields); break;
        case OutBody::Kind::File: write_json_members(members, value, file_body_fields); break;
        case OutBody::Kind::Multipart: write_json_members(members, value, multipart_body_fields); break;
        // A body of kind `None` consists of its tag alone. `Bytes` was turned into `Text` above
        // and cannot arrive here.
        case OutBody::Kind::None:
        case OutBody::Kind::Bytes: break;
        }
    });
}

LK_JSON_RECORD_CODEC(HttpRequest, "struct HttpRequest", http_request_fields)

LK_JSON_RECORD_CODEC(HistoryInput, "struct HistoryInput", history_input_fields)

Result<FailureKind, JsonError> JsonCodec<FailureKind>::read(JsonSource& source)
{
    return read_json_variant(source, failure_kinds);
}
void JsonCodec<FailureKind>::write(JsonSink& sink, const FailureKind& value)
{
    // The value is written as its text from the table, so `TooLarge` reaches the page as
    // "too_large".
    write_json_variant(sink, value, failure_kinds);
}

LK_JSON_RECORD_CODEC(Timings, "struct Timings", timings_fields)

Result<LogKind, JsonError> JsonCodec<LogKind>::read(JsonSource& source) { return read_json_variant(source, log_kinds); }
void JsonCodec<LogKind>::write(JsonSink& sink, const LogKind& value) { write_json_variant(sink, value, log_kinds); }

LK_JSON_RECORD_CODEC(LogLine, "struct LogLine", log_line_fields)

LK_JSON_RECORD_CODEC(JarSummary, "struct JarSummary", jar_summary_fields)

LK_JSON_RECORD_CODEC(StreamSummary, "struct StreamSummary", stream_summary_fields)

LK_JSON_RECORD_CODEC(SendError, "struct SendError", send_error_fields)

LK_JSON_RECORD_CODEC(ResponseMeta, "struct ResponseMeta", response_meta_fields)

LK_JSON_RECORD_CODEC(StreamEvent, "struct StreamEvent", stream_event_fields)

} // namespace lk
