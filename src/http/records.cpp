#include "http/records.h"

#include <array>

namespace lk::http {

namespace {

constexpr std::array header_pair_fields {
    json_field<&HeaderPair::key>("key", JsonPresence::Required),
    json_field<&HeaderPair::value>("value", JsonPresence::Required),
};

constexpr std::array http_options_fields {
    json_field<&HttpOptions::follow_redirects>("followRedirects"),
    json_field<&HttpOptions::max_redirects>("maxRedirects"),
    json_field<&HttpOptions::verify_tls>("verifyTls"),
    json_field<&HttpOptions::timeout_ms>("timeoutMs"),
    json_field<&HttpOptions::http_version>("httpVersion"),
    json_field<&HttpOptions::cookies>("cookies"),
};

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
constexpr std::array<JsonField<OutBody>, 0> none_body_fields {};
constexpr std::array text_body_fields {json_field<&OutBody::text>("text", JsonPresence::Required)};
constexpr std::array file_body_fields {json_field<&OutBody::text>("path", JsonPresence::Required)};
constexpr std::array multipart_body_fields {json_field<&OutBody::parts>("parts", JsonPresence::Required)};

constexpr std::array http_request_fields {
    json_field<&HttpRequest::exec_id>("execId", JsonPresence::Required),
    json_field<&HttpRequest::method>("method", JsonPresence::Required),
    json_field<&HttpRequest::url>("url", JsonPresence::Required),
    json_field<&HttpRequest::headers>("headers"),
    json_field<&HttpRequest::body>("body", JsonPresence::Required),
    json_field<&HttpRequest::options>("options"),
    json_field<&HttpRequest::save_to>("saveTo"),
};

constexpr std::array history_input_fields {
    json_field<&HistoryInput::item_id>("itemId"),
    json_field<&HistoryInput::name>("name"),
    json_field<&HistoryInput::request>("request", JsonPresence::Required),
};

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

constexpr std::array jar_summary_fields {
    json_field<&JarSummary::saved>("saved"),
    json_field<&JarSummary::removed>("removed"),
};

constexpr std::array stream_summary_fields {
    json_field<&StreamSummary::events>("events"),
    json_field<&StreamSummary::end>("end"),
    json_field<&StreamSummary::message>("message", JsonOmit::WhenEmpty),
};

constexpr std::array send_error_fields {
    json_field<&SendError::kind>("kind"),
    json_field<&SendError::message>("message"),
    json_field<&SendError::timings>("timings"),
    json_field<&SendError::log>("log"),
    json_field<&SendError::history_id>("historyId"),
};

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
    json_field<&ResponseMeta::jar>("jar"),
    json_field<&ResponseMeta::saved_to>("savedTo", JsonOmit::WhenEmpty),
    json_field<&ResponseMeta::stream>("stream", JsonOmit::WhenEmpty),
};

constexpr std::array stream_event_fields {
    json_field<&StreamEvent::at>("at"),
    json_field<&StreamEvent::event>("event"),
    json_field<&StreamEvent::data>("data"),
    json_field<&StreamEvent::id>("id"),
    json_field<&StreamEvent::retry>("retry"),
    json_field<&StreamEvent::size>("size"),
    json_field<&StreamEvent::cut>("cut"),
};

// The body's own fields, read from the object that names its kind.
Result<OutBody, JsonError> read_body_fields(const Json& object, OutBody::Kind kind)
{
    JsonValueSource fields(object);
    OutBody body;
    body.kind = kind;
    switch (kind) {
    case OutBody::Kind::Text: return read_json_record(fields, "struct OutBody", text_body_fields, {}, std::move(body));
    case OutBody::Kind::File: return read_json_record(fields, "struct OutBody", file_body_fields, {}, std::move(body));
    case OutBody::Kind::Multipart:
        return read_json_record(fields, "struct OutBody", multipart_body_fields, {}, std::move(body));
    case OutBody::Kind::None:
    case OutBody::Kind::Bytes: break;
    }
    return body;
}

} // namespace

Result<std::vector<HeaderPair>, ValueError> read_header_pairs(const Json& value)
{
    return read_json_value<std::vector<HeaderPair>>(value);
}

Result<HttpOptions, ValueError> read_http_options(const Json& value) { return read_json_value<HttpOptions>(value); }

std::string write_response_meta(const ResponseMeta& meta) { return write_json_text(meta); }

} // namespace lk::http

namespace lk {

using namespace http;

LK_JSON_RECORD_CODEC(HeaderPair, "struct HeaderPair", header_pair_fields)

LK_JSON_RECORD_CODEC(HttpOptions, "struct HttpOptions", http_options_fields)

LK_JSON_RECORD_CODEC(MultipartPart, "struct MultipartPart", multipart_part_fields)

// The kind comes first whatever the members' order: the object is taken whole (text
// is parsed; a parsed value is read where it is), then its kind's fields are read.
Result<OutBody, JsonError> JsonCodec<OutBody>::read(JsonSource& source)
{
    if (TRY(source.peek_kind()) != JsonKind::Object)
        return source.invalid_type("internally tagged enum OutBody");
    Json taken;
    const Json* parsed = source.parsed_next();
    if (parsed) {
        TRY(source.skip_value());
    } else {
        taken = TRY(source.take_value());
        parsed = &taken;
    }
    const Json& object = *parsed;
    auto tag = object.find("kind");
    if (tag == object.end())
        return source.fail(json_missing_field("kind"));
    JsonValueSource tag_source(*tag);
    auto kind = JsonCodec<std::string>::read(tag_source);
    if (kind.is_error())
        return source.fail(kind.release_error().message);
    for (const auto& [name, body_kind] : body_kinds) {
        if (name != kind.value())
            continue;
        auto body = read_body_fields(object, body_kind);
        if (body.is_error())
            return source.fail(body.release_error().message);
        return body.release_value();
    }
    return source.fail(json_unknown_variant(kind.value(), json_variant_names(body_kinds)));
}

void JsonCodec<OutBody>::write(JsonSink& sink, const OutBody& value)
{
    sink.begin_object();
    sink.key("kind");
    switch (value.kind) {
    case OutBody::Kind::None: sink.string("none"); break;
    case OutBody::Kind::Text:
    case OutBody::Kind::Bytes:
        sink.string("text");
        write_json_members(sink, value, text_body_fields);
        break;
    case OutBody::Kind::File:
        sink.string("file");
        write_json_members(sink, value, file_body_fields);
        break;
    case OutBody::Kind::Multipart:
        sink.string("multipart");
        write_json_members(sink, value, multipart_body_fields);
        break;
    }
    sink.end_object();
}

LK_JSON_RECORD_CODEC(HttpRequest, "struct HttpRequest", http_request_fields)

LK_JSON_RECORD_CODEC(HistoryInput, "struct HistoryInput", history_input_fields)

Result<FailureKind, JsonError> JsonCodec<FailureKind>::read(JsonSource& source)
{
    return read_json_variant(source, failure_kinds);
}
void JsonCodec<FailureKind>::write(JsonSink& sink, const FailureKind& value)
{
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
