#include "http/records.h"

#include <fmt/format.h>

namespace lk::http {

namespace {

ValueError missing(std::string_view field) { return ValueError {json_missing_field(field)}; }

Result<void, ValueError> expect_object(const Json& value, std::string_view record)
{
    if (!value.is_object())
        return ValueError {json_invalid_type(value, record)};
    return {};
}

const Json* member(const Json& object, std::string_view key)
{
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

Result<std::string, ValueError> text_value(const Json& value)
{
    return dispatch::JsonArg<std::string>::read(value);
}

Result<std::string, ValueError> required_text(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value)
        return missing(key);
    return text_value(*value);
}

// Text or null; absent reads as none.
Result<std::optional<std::string>, ValueError> optional_text(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value || value->is_null())
        return std::optional<std::string>();
    return std::optional<std::string>(TRY(text_value(*value)));
}

Result<MultipartPart, ValueError> read_multipart_part(const Json& value)
{
    TRY(expect_object(value, "struct MultipartPart"));
    MultipartPart part;
    part.name = TRY(required_text(value, "name"));
    part.value = TRY(optional_text(value, "value"));
    part.file_path = TRY(optional_text(value, "filePath"));
    part.content_type = TRY(optional_text(value, "contentType"));
    return part;
}

} // namespace

Result<std::vector<HeaderPair>, ValueError> read_header_pairs(const Json& value)
{
    if (!value.is_array())
        return ValueError {json_invalid_type(value, "a sequence")};
    std::vector<HeaderPair> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        TRY(expect_object(element, "struct HeaderPair"));
        HeaderPair pair;
        pair.key = TRY(required_text(element, "key"));
        pair.value = TRY(required_text(element, "value"));
        out.push_back(std::move(pair));
    }
    return out;
}

Result<HttpOptions, ValueError> read_http_options(const Json& value)
{
    TRY(expect_object(value, "struct HttpOptions"));
    HttpOptions options;
    for (const auto& [key, field] : value.items()) {
        if (key == "followRedirects")
            options.follow_redirects = TRY(dispatch::JsonArg<bool>::read(field));
        else if (key == "maxRedirects")
            options.max_redirects = TRY(dispatch::JsonArg<std::uint32_t>::read(field));
        else if (key == "verifyTls")
            options.verify_tls = TRY(dispatch::JsonArg<bool>::read(field));
        else if (key == "timeoutMs")
            options.timeout_ms = TRY(dispatch::JsonArg<std::uint64_t>::read(field));
        else if (key == "httpVersion")
            options.http_version = TRY(text_value(field));
        else if (key == "cookies")
            options.cookies = TRY(dispatch::JsonArg<bool>::read(field));
    }
    return options;
}

Result<OutBody, ValueError> read_out_body(const Json& value)
{
    TRY(expect_object(value, "internally tagged enum OutBody"));
    const Json* kind = member(value, "kind");
    if (!kind)
        return missing("kind");
    auto tag = TRY(text_value(*kind));
    OutBody body;
    if (tag == "none") {
        body.kind = OutBody::Kind::None;
    } else if (tag == "text") {
        body.kind = OutBody::Kind::Text;
        body.text = TRY(required_text(value, "text"));
    } else if (tag == "file") {
        body.kind = OutBody::Kind::File;
        body.text = TRY(required_text(value, "path"));
    } else if (tag == "multipart") {
        body.kind = OutBody::Kind::Multipart;
        const Json* parts = member(value, "parts");
        if (!parts)
            return missing("parts");
        if (!parts->is_array())
            return ValueError {json_invalid_type(*parts, "a sequence")};
        for (const auto& part : *parts)
            body.parts.push_back(TRY(read_multipart_part(part)));
    } else {
        return ValueError {
            fmt::format("unknown variant `{}`, expected one of `none`, `text`, `file`, `multipart`", tag)};
    }
    return body;
}

Result<HttpRequest, ValueError> read_http_request(const Json& value)
{
    TRY(expect_object(value, "struct HttpRequest"));
    HttpRequest request;
    request.exec_id = TRY(required_text(value, "execId"));
    request.method = TRY(required_text(value, "method"));
    request.url = TRY(required_text(value, "url"));
    if (const Json* headers = member(value, "headers"))
        request.headers = TRY(read_header_pairs(*headers));
    const Json* body = member(value, "body");
    if (!body)
        return missing("body");
    request.body = TRY(read_out_body(*body));
    if (const Json* options = member(value, "options"))
        request.options = TRY(read_http_options(*options));
    request.save_to = TRY(optional_text(value, "saveTo"));
    return request;
}

Result<HistoryInput, ValueError> read_history_input(const Json& value)
{
    TRY(expect_object(value, "struct HistoryInput"));
    HistoryInput input;
    input.item_id = TRY(optional_text(value, "itemId"));
    input.name = TRY(optional_text(value, "name"));
    const Json* request = member(value, "request");
    if (!request)
        return missing("request");
    input.request = TRY(documents::read_request_data(*request));
    return input;
}

const char* log_kind_text(LogKind kind)
{
    switch (kind) {
    case LogKind::Info: return "info";
    case LogKind::In: return "in";
    case LogKind::Out: return "out";
    }
    return "info";
}

Json timings_json(const Timings& t)
{
    Json out = Json::object();
    out["dns"] = t.dns;
    out["tcp"] = t.tcp;
    out["tls"] = t.tls;
    out["wait"] = t.wait;
    out["download"] = t.download;
    out["redirect"] = t.redirect;
    out["total"] = t.total;
    return out;
}

Json log_json(const std::vector<LogLine>& log)
{
    Json out = Json::array();
    for (const auto& line : log) {
        Json entry = Json::object();
        entry["kind"] = log_kind_text(line.kind);
        entry["text"] = line.text;
        out.push_back(std::move(entry));
    }
    return out;
}

Json response_meta_json(const ResponseMeta& meta)
{
    Json out = Json::object();
    out["execId"] = meta.exec_id;
    out["status"] = meta.status;
    out["statusText"] = meta.status_text;
    out["httpVersion"] = meta.http_version;
    Json headers = Json::array();
    for (const auto& [name, value] : meta.headers)
        headers.push_back(Json::array({name, value}));
    out["headers"] = std::move(headers);
    out["url"] = meta.url;
    out["remoteAddress"] = meta.remote_address;
    out["timings"] = timings_json(meta.timings);
    out["bodySize"] = meta.body_size;
    out["headersSize"] = meta.headers_size;
    out["contentType"] = meta.content_type;
    out["bodyKind"] = meta.body_kind;
    out["charset"] = meta.charset ? Json(*meta.charset) : Json();
    out["redirects"] = meta.redirects;
    out["log"] = log_json(meta.log);
    out["logTruncated"] = meta.log_truncated;
    out["historyId"] = meta.history_id ? Json(*meta.history_id) : Json();
    if (meta.jar) {
        Json jar = Json::object();
        jar["saved"] = meta.jar->saved;
        jar["removed"] = meta.jar->removed;
        out["jar"] = std::move(jar);
    } else {
        out["jar"] = Json();
    }
    if (meta.saved_to)
        out["savedTo"] = *meta.saved_to;
    if (meta.stream) {
        Json stream = Json::object();
        stream["events"] = meta.stream->events;
        stream["end"] = meta.stream->end;
        if (meta.stream->message)
            stream["message"] = *meta.stream->message;
        out["stream"] = std::move(stream);
    }
    return out;
}

std::string serialize_response_meta(const ResponseMeta& meta) { return write_json(response_meta_json(meta)); }

Json send_error_json(const SendError& error)
{
    Json out = Json::object();
    out["kind"] = failure_kind_text(error.kind);
    out["message"] = error.message;
    out["timings"] = error.timings ? timings_json(*error.timings) : Json();
    out["log"] = log_json(error.log);
    out["historyId"] = error.history_id ? Json(*error.history_id) : Json();
    return out;
}

Json stream_event_json(const StreamEvent& event)
{
    Json out = Json::object();
    out["at"] = event.at;
    out["event"] = event.event;
    out["data"] = event.data;
    out["id"] = event.id ? Json(*event.id) : Json();
    out["retry"] = event.retry ? Json(*event.retry) : Json();
    out["size"] = event.size;
    out["cut"] = event.cut;
    return out;
}

Json stream_batch_json(const StreamBatch& batch)
{
    Json out = Json::array();
    for (const auto& event : batch)
        out.push_back(stream_event_json(event));
    return out;
}

} // namespace lk::http
