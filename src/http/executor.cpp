#include "http/executor.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>

#include <curl/curl.h>
#include <fmt/format.h>

#include "app/base/version.h"
#include "http/body_kind.h"
#include "http/ca_bundle.h"
#include "http/client_certs.h"
#include "http/curl_lines.h"
#include "http/failure_kinds.h"
#include "http/proxy_resolution.h"
#include "http/transfer_state.h"
#include "http/url.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

// Only these may be sent or followed: a URL from an imported collection must not
// read local files or speak other protocols.
constexpr const char* allowed_protocols = "http,https";
constexpr long connect_timeout_ms = 30000;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// A failed option: which kind the failure takes and libcurl's text.
struct OptionFailure {
    std::string kind;
    std::string message;
};

class Handle {
public:
    Handle(CURL* handle, char* error_buffer) : m_handle(handle), m_error_buffer(error_buffer) {}

    template <typename T>
    bool set(CURLoption option, T value)
    {
        CURLcode code = curl_easy_setopt(m_handle, option, value);
        if (code != CURLE_OK) {
            m_failure = take_error(code);
            return false;
        }
        return true;
    }

    // A text option; a NUL inside is refused like a bad argument.
    bool set_text(CURLoption option, const std::string& value)
    {
        if (value.find('\0') != std::string::npos) {
            m_failure = curl_easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT);
            return false;
        }
        return set(option, value.c_str());
    }

    std::string take_error(CURLcode code)
    {
        std::string text = m_error_buffer[0] ? std::string(m_error_buffer) : std::string(curl_easy_strerror(code));
        m_error_buffer[0] = '\0';
        return text;
    }

    const std::string& failure() const { return m_failure; }
    CURL* get() const { return m_handle; }

private:
    CURL* m_handle;
    char* m_error_buffer;
    std::string m_failure;
};

SendError early_failure(std::string kind, std::string message)
{
    return SendError::without_timings(std::move(kind), std::move(message));
}

bool header_named(const std::vector<HeaderPair>& headers, std::string_view name)
{
    for (const auto& header : headers) {
        if (iequals_ascii(trim_unicode_space(header.key), name))
            return true;
    }
    return false;
}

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

std::vector<db::Cookie> engine_cookies(CURL* handle, const std::vector<db::Cookie>& fallback)
{
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return fallback;
    std::unique_ptr<curl_slist, ListDeleter> owner(list);
    std::vector<db::Cookie> out;
    for (curl_slist* item = list; item; item = item->next) {
        if (auto cookie = parse_netscape_cookie_line(item->data))
            out.push_back(std::move(*cookie));
    }
    return out;
}

std::string stream_end_for(CURLcode code, bool too_large, std::optional<std::string>& message, Handle& handle)
{
    switch (code) {
    case CURLE_OK: return "closed";
    case CURLE_ABORTED_BY_CALLBACK: return "stopped";
    case CURLE_OPERATION_TIMEDOUT: return "timeout";
    case CURLE_WRITE_ERROR:
        if (too_large) {
            message = "The stream is longer than 512 MB: reading stopped";
            return "broken";
        }
        [[fallthrough]];
    default:
        message = handle.take_error(code);
        return "broken";
    }
}

// The user's own cookies, set aside so that they reach only the request's host.
struct UserCookies {
    std::vector<std::string> values;
    std::set<std::string> names;
};

} // namespace

Result<Exchange, SendError> execute_request(
    const HttpRequest& request, const CancelFlag& cancel, CookieJar* jar, const TransferLimits& limits)
{
    if (jar)
        jar->after = jar->loaded;

    TransferState state;
    state.cancel = cancel;
    state.body_limit = limits.body_limit;
    if (request.events) {
        state.stream = StreamState::Waiting;
        state.sink = request.events;
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return early_failure("internal", curl_easy_strerror(CURLE_FAILED_INIT));
    char error_buffer[CURL_ERROR_SIZE] = {};
    Handle h(easy.get(), error_buffer);
    auto internal = [&] { return early_failure("internal", h.failure()); };

    if (!h.set(CURLOPT_ERRORBUFFER, error_buffer) || !h.set(CURLOPT_NOSIGNAL, 1L) ||
        !h.set(CURLOPT_HEADERFUNCTION, callbacks::on_header_line) || !h.set(CURLOPT_HEADERDATA, &state) ||
        !h.set(CURLOPT_WRITEFUNCTION, callbacks::on_body_chunk) || !h.set(CURLOPT_WRITEDATA, &state) ||
        !h.set(CURLOPT_READFUNCTION, callbacks::on_upload_read) || !h.set(CURLOPT_READDATA, &state) ||
        !h.set(CURLOPT_SEEKFUNCTION, callbacks::on_upload_seek) || !h.set(CURLOPT_SEEKDATA, &state) ||
        !h.set(CURLOPT_XFERINFOFUNCTION, callbacks::on_progress) || !h.set(CURLOPT_XFERINFODATA, &state) ||
        !h.set(CURLOPT_DEBUGFUNCTION, callbacks::on_debug) || !h.set(CURLOPT_DEBUGDATA, &state) ||
        !h.set(CURLOPT_OPENSOCKETFUNCTION, callbacks::on_open_socket) || !h.set(CURLOPT_OPENSOCKETDATA, &state))
        return internal();

    std::string method = ascii_upper(trim_unicode_space(request.method));
    if (method.empty())
        method = "GET";

    if (request.url.find('\0') != std::string::npos)
        return early_failure("url", "Bad URL: " + std::string(curl_easy_strerror(CURLE_URL_MALFORMAT)));
    if (!h.set(CURLOPT_URL, request.url.c_str()))
        return early_failure("url", "Bad URL: " + h.failure());

    const HttpOptions& options = request.options;
    if (!h.set(CURLOPT_VERBOSE, 1L) || !h.set(CURLOPT_NOPROGRESS, 0L) || !h.set(CURLOPT_ACCEPT_ENCODING, "") ||
        !h.set(CURLOPT_HTTP09_ALLOWED, 1L) || !h.set(CURLOPT_PROTOCOLS_STR, allowed_protocols) ||
        !h.set(CURLOPT_REDIR_PROTOCOLS_STR, allowed_protocols) ||
        !h.set(CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L) ||
        !h.set(CURLOPT_MAXREDIRS, static_cast<long>(options.max_redirects)) ||
        !h.set(CURLOPT_SSL_VERIFYPEER, options.verify_tls ? 1L : 0L) ||
        !h.set(CURLOPT_SSL_VERIFYHOST, options.verify_tls ? 2L : 0L) ||
        !h.set(CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms))
        return internal();
    if (options.timeout_ms != 0) {
        bool ok = options.timeout_ms <= static_cast<std::uint64_t>(INT_MAX)
            ? h.set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout_ms))
            : (options.timeout_ms / 1000 <= static_cast<std::uint64_t>(LONG_MAX) &&
                  h.set(CURLOPT_TIMEOUT, static_cast<long>(options.timeout_ms / 1000)));
        if (!ok)
            return early_failure("internal", h.failure().empty() ? curl_easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT) : h.failure());
    }
    if (options.http_version == "2") {
        if (!h.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS)))
            return internal();
    } else if (options.http_version != "auto") {
        if (!h.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)))
            return internal();
    }

    // Network settings: CA bundle, proxy, client certificate.
    const network::Network& network = *request.network;
    auto bundle = ca_bundle(trim_unicode_space(network.ca_file));
    if (bundle.is_error())
        return early_failure("tls", bundle.error().message);
    CaBundle ca = bundle.release_value();
    auto parsed = parse_url(request.url);
    UrlHost host;
    if (parsed) {
        if (auto found = url_host(*parsed))
            host = *found;
    }
    auto tls_failure = [&] { return early_failure("tls", h.failure()); };
    if (!ca->empty()) {
        curl_blob blob {const_cast<char*>(ca->data()), ca->size(), CURL_BLOB_COPY};
        if (!h.set(CURLOPT_CAINFO_BLOB, &blob))
            return tls_failure();
    }
    std::optional<ResolvedProxy> proxy;
    if (parsed)
        proxy = resolve_proxy(network.proxy, *parsed);
    if (proxy && use_proxy_for_host(*proxy, host.host)) {
        if (!h.set_text(CURLOPT_PROXY, proxy->url))
            return tls_failure();
        if (proxy->url.starts_with("https://") && !ca->empty()) {
            curl_blob blob {const_cast<char*>(ca->data()), ca->size(), CURL_BLOB_COPY};
            if (!h.set(CURLOPT_PROXY_CAINFO_BLOB, &blob))
                return tls_failure();
        }
        if (!proxy->bypass.empty()) {
            std::string joined;
            for (const auto& entry : proxy->bypass)
                joined += (joined.empty() ? "" : ",") + entry;
            if (!h.set_text(CURLOPT_NOPROXY, joined))
                return tls_failure();
        }
        if (!proxy->username.empty()) {
            if (!h.set_text(CURLOPT_PROXYUSERNAME, proxy->username) ||
                !h.set_text(CURLOPT_PROXYPASSWORD, proxy->password))
                return tls_failure();
        }
    } else if (!h.set(CURLOPT_PROXY, "")) {
        return tls_failure();
    }
    if (auto cert = choose_client_cert(network.client_certs, host.host, host.port)) {
        std::string cert_path(trim_unicode_space(cert->cert));
        bool pkcs12 = cert_file_is_pkcs12(cert_path);
        if (!h.set_text(CURLOPT_SSLCERT, cert_path) || !h.set(CURLOPT_SSLCERTTYPE, pkcs12 ? "P12" : "PEM"))
            return tls_failure();
        std::string key_path(trim_unicode_space(cert->key));
        if (!pkcs12 && !key_path.empty() && !h.set_text(CURLOPT_SSLKEY, key_path))
            return tls_failure();
        if (!cert->passphrase.empty() && !h.set_text(CURLOPT_KEYPASSWD, cert->passphrase))
            return tls_failure();
    }

    // Headers; with a jar the request's own Cookie headers are taken apart.
    std::unique_ptr<curl_slist, ListDeleter> header_list;
    auto append_header = [&](const std::string& line) {
        if (line.find('\0') != std::string::npos)
            return false;
        curl_slist* next = curl_slist_append(header_list.get(), line.c_str());
        if (!next)
            return false;
        (void)header_list.release();
        header_list.reset(next);
        return true;
    };
    auto header_failure = [] { return early_failure("internal", curl_easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT)); };
    UserCookies user_cookies;
    for (const auto& header : request.headers) {
        std::string_view key = trim_unicode_space(header.key);
        if (key.empty())
            continue;
        if (jar && iequals_ascii(key, "cookie")) {
            std::string_view value = trim_unicode_space(trim_trailing_semicolons(trim_unicode_space(header.value)));
            if (!value.empty())
                user_cookies.values.emplace_back(value);
            continue;
        }
        if (!append_header(curl_header_line(header.key, header.value)))
            return header_failure();
    }

    // The injected user cookies, so they can be left out of the jar afterwards.
    std::vector<db::Cookie> injected;
    if (jar) {
        for (const auto& value : user_cookies.values) {
            std::string_view rest = value;
            while (true) {
                auto semicolon = rest.find(';');
                std::string_view piece = rest.substr(0, semicolon);
                std::string_view name = trim_unicode_space(piece.substr(0, piece.find('=')));
                if (!name.empty())
                    user_cookies.names.emplace(name);
                if (semicolon == std::string_view::npos)
                    break;
                rest.remove_prefix(semicolon + 1);
            }
        }
        std::erase_if(jar->loaded, [&](const db::Cookie& c) { return user_cookies.names.contains(c.name); });
        jar->after = jar->loaded;
        if (!h.set(CURLOPT_COOKIEFILE, ""))
            return internal();
        for (const auto& cookie : jar->loaded) {
            if (!h.set_text(CURLOPT_COOKIELIST, netscape_cookie_line(cookie)))
                return internal();
        }
        if (!user_cookies.values.empty()) {
            if (options.follow_redirects && !host.host.empty() && host.host.find(':') == std::string::npos) {
                // Followed redirects may lead to other hosts: the user's cookies go to the
                // cookie engine bound to this host alone, never as a fixed header.
                for (const auto& value : user_cookies.values) {
                    std::string_view rest = value;
                    while (true) {
                        auto semicolon = rest.find(';');
                        std::string_view piece = trim_unicode_space(rest.substr(0, semicolon));
                        auto equals = piece.find('=');
                        std::string_view name = trim_unicode_space(piece.substr(0, equals));
                        if (!name.empty()) {
                            db::Cookie cookie;
                            cookie.domain = host.host;
                            cookie.path = "/";
                            cookie.name = std::string(name);
                            cookie.value = equals == std::string_view::npos ? "" : std::string(trim_unicode_space(piece.substr(equals + 1)));
                            if (!h.set_text(CURLOPT_COOKIELIST, netscape_cookie_line(cookie)))
                                return internal();
                            injected.push_back(std::move(cookie));
                        }
                        if (semicolon == std::string_view::npos)
                            break;
                        rest.remove_prefix(semicolon + 1);
                    }
                }
            } else {
                std::string joined;
                for (const auto& value : user_cookies.values)
                    joined += (joined.empty() ? "" : "; ") + value;
                if (!h.set_text(CURLOPT_COOKIE, joined))
                    return internal();
            }
        }
    }
    if (!header_named(request.headers, "user-agent") &&
        !append_header(std::string("User-Agent: ") + app::user_agent))
        return header_failure();
    if (!header_named(request.headers, "expect") && !append_header("Expect:"))
        return header_failure();

    // Body and method.
    bool has_content_type = header_named(request.headers, "content-type");
    auto custom_method = [&] { return method == "POST" || h.set_text(CURLOPT_CUSTOMREQUEST, method); };
    auto upload_options = [&](curl_off_t size) {
        return h.set(CURLOPT_POST, 1L) && h.set(CURLOPT_POSTFIELDS, static_cast<char*>(nullptr)) &&
            h.set(CURLOPT_POSTFIELDSIZE_LARGE, size) && (has_content_type || append_header("Content-Type:")) &&
            custom_method();
    };
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    const OutBody& body = request.body;
    if (method == "HEAD") {
        if (!h.set(CURLOPT_NOBODY, 1L))
            return internal();
    } else if (body.kind == OutBody::Kind::None) {
        bool ok;
        if (method == "GET")
            ok = h.set(CURLOPT_HTTPGET, 1L);
        else if (method == "POST" || method == "PUT" || method == "PATCH")
            ok = upload_options(0);
        else
            ok = h.set_text(CURLOPT_CUSTOMREQUEST, method);
        if (!ok)
            return internal();
    } else if (body.kind == OutBody::Kind::Text || body.kind == OutBody::Kind::Bytes) {
        state.upload = UploadSource::from_bytes(body.text);
        if (!upload_options(static_cast<curl_off_t>(body.text.size())))
            return internal();
    } else if (body.kind == OutBody::Kind::File) {
        bool has_nul = body.text.find('\0') != std::string::npos;
        UniqueFd fd(has_nul ? -1 : ::open(body.text.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid()) {
            int error_number = has_nul ? ENOENT : errno;
            return early_failure(
                "file", fmt::format("Cannot open {}: {}", body.text, AppError::from_errno(error_number).detail()));
        }
        struct stat status {};
        curl_off_t size = ::fstat(fd.get(), &status) == 0 ? static_cast<curl_off_t>(status.st_size) : 0;
        state.upload = UploadSource::from_file(std::move(fd), body.text);
        if (!upload_options(size))
            return internal();
    } else {
        mime.reset(curl_mime_init(easy.get()));
        if (!mime)
            return early_failure("internal", "Cannot build form data: " + std::to_string(CURLE_OUT_OF_MEMORY));
        for (const auto& part : body.parts) {
            curl_mimepart* field = curl_mime_addpart(mime.get());
            if (!field)
                return early_failure("internal", "Cannot build form data: " + std::to_string(CURLE_OUT_OF_MEMORY));
            CURLcode code = curl_mime_name(field, part.name.c_str());
            if (part.file_path) {
                struct stat status {};
                if (::stat(part.file_path->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                    return early_failure("file", "File not found: " + *part.file_path);
                if (code == CURLE_OK)
                    code = curl_mime_filedata(field, part.file_path->c_str());
            } else if (code == CURLE_OK) {
                const std::string& value = part.value ? *part.value : std::string();
                code = curl_mime_data(field, value.data(), value.size());
            }
            if (code == CURLE_OK && part.content_type && !part.content_type->empty())
                code = curl_mime_type(field, part.content_type->c_str());
            if (code != CURLE_OK)
                return early_failure("internal", "Cannot build form data: " + std::to_string(code));
        }
        if (!h.set(CURLOPT_MIMEPOST, mime.get()) || !custom_method())
            return internal();
    }
    if (!h.set(CURLOPT_HTTPHEADER, header_list.get()))
        return internal();

    if (request.save_to) {
        const std::string& path = *request.save_to;
        int fd = path.find('\0') == std::string::npos
            ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
            : -1;
        if (fd < 0)
            return early_failure(
                "file", fmt::format("Cannot write {}: {}", path, AppError::from_errno(errno ? errno : EINVAL).detail()));
        state.save_file.emplace(UniqueFd(fd));
    }

    CURLcode code = curl_easy_perform(easy.get());
    Timings timings = read_timings(easy.get());

    if (state.batcher)
        state.batcher->finish();
    std::optional<StreamSummary> stream;
    if (state.stream == StreamState::Streaming) {
        StreamSummary summary;
        summary.events = state.events_parsed;
        summary.end = stream_end_for(code, state.too_large, summary.message, h);
        stream = std::move(summary);
    }
    bool failed = code != CURLE_OK && !stream;
    if (state.save_file) {
        std::string error;
        if (!state.save_file->flush(error) && !state.save_error)
            state.save_error = std::move(error);
        state.save_file->close();
        if (failed || state.save_error)
            ::unlink(request.save_to->c_str());
        if (state.save_error) {
            return SendError {"file", fmt::format("Cannot write {}: {}", *request.save_to, *state.save_error), timings,
                std::move(state.log), std::nullopt};
        }
    }

    if (jar) {
        jar->after = engine_cookies(easy.get(), jar->loaded);
        if (!injected.empty()) {
            std::erase_if(jar->after, [&](const db::Cookie& c) {
                return c.domain == host.host && c.path == "/" && user_cookies.names.contains(c.name);
            });
        }
    }

    if (failed) {
        SendError error {"", "", timings, std::move(state.log), std::nullopt};
        if (state.first_bytes) {
            error.kind = non_http_kind(*state.first_bytes);
            error.message = describe_first_bytes(*state.first_bytes);
        } else if (state.upload_error) {
            error.kind = "file";
            error.message = fmt::format("Cannot read {}: {}", state.upload->path(), *state.upload_error);
        } else if (code == CURLE_WRITE_ERROR) {
            error.kind = state.too_large ? "too_large" : "network";
            error.message = state.too_large ? "The response is larger than 512 MB" : h.take_error(code);
        } else {
            error.kind = curl_error_kind(code);
            error.message = error.kind == "cancelled" ? "Request cancelled" : h.take_error(code);
        }
        return error;
    }

    Exchange exchange;
    ResponseMeta& meta = exchange.meta;
    meta.exec_id = request.exec_id;
    long status = 0;
    if (curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    meta.status = static_cast<std::uint32_t>(status);
    char* effective = nullptr;
    meta.url = curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective
        ? std::string(effective)
        : request.url;
    meta.remote_address = remote_address(easy.get());
    long header_size = 0;
    if (curl_easy_getinfo(easy.get(), CURLINFO_HEADER_SIZE, &header_size) == CURLE_OK && header_size > 0)
        meta.headers_size = static_cast<std::uint64_t>(header_size);
    long redirects = 0;
    if (curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK && redirects > 0)
        meta.redirects = static_cast<std::uint32_t>(redirects);
    StatusLine line = parse_status_line(state.status_line, meta.status);
    meta.http_version = std::move(line.http_version);
    meta.status_text = std::move(line.status_text);
    for (auto it = state.headers.rbegin(); it != state.headers.rend(); ++it) {
        if (iequals_ascii(it->first, "content-type")) {
            meta.content_type = it->second;
            break;
        }
    }
    meta.charset = content_type_charset(meta.content_type);
    if (request.save_to) {
        meta.body_kind = body_kind(meta.content_type, state.save_head);
        meta.body_size = state.save_bytes;
        meta.saved_to = request.save_to;
    } else {
        meta.body_kind = body_kind(meta.content_type, state.body);
        meta.body_size = state.body.size();
        exchange.body = std::move(state.body);
    }
    meta.timings = timings;
    meta.headers = std::move(state.headers);
    meta.log = std::move(state.log);
    meta.log_truncated = state.log_truncated;
    meta.stream = std::move(stream);
    return exchange;
}

} // namespace lk::http
