/*
 * Turns one HttpRequest into a libcurl easy handle that is ready to run, together with the memory
 * and files that handle needs. prepare_transfer creates the Transfer, then runs the steps in a
 * fixed order over a shared Setup; the first step that fails ends the preparation with a
 * SendError. The method is normalised early because the body step chooses its options by it.
 * Header lines gather in one list, which reaches the handle only after the cookie and body steps
 * have added theirs. The save file is opened last, so a request refused on the way leaves an
 * existing file untouched.
 */
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "app/base/version.h"
#include "http/curl_lines.h"
#include "http/network_setup.h"
#include "http/transfer.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

using Step = Result<void, SendError>;

// Only these may be sent or followed: a URL from an imported collection must not
// read local files or speak other protocols.
constexpr const char* allowed_protocols = "http,https";
// Covers name lookup, connecting and the TLS handshake; the request's own timeout_ms is a separate
// limit on the whole transfer.
constexpr long connect_timeout_ms = 30000;

// For failures found before the transfer runs, when there are no timings to report.
SendError early_failure(FailureKind kind, std::string message)
{
    return SendError::without_timings(kind, std::move(message));
}

// Names are trimmed and compared without regard to ASCII case, so " content-type " counts as
// Content-Type. The value is not looked at: a header with an empty value still counts as present.
bool header_named(const std::vector<HeaderPair>& headers, std::string_view name)
{
    for (const auto& header : headers) {
        if (iequals_ascii(trim_unicode_space(header.key), name))
            return true;
    }
    return false;
}

// RFC 9110 tchar: anything else could end the request line early.
bool is_http_token(std::string_view text)
{
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    // An empty text would pass the loop below without a single test.
    if (text.empty())
        return false;
    for (char c : text) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && extra.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

// Everything a step needs: the request, the handle being configured and what it owns.
struct Setup {
    // The three references are borrowed: a Setup lives on the stack of prepare_transfer and must
    // not outlive what they refer to.
    const HttpRequest& request;
    Transfer& transfer;
    TransferEngine& engine;
    // Empty until set_method_and_url fills it in; the body steps compare it with upper-case names.
    std::string method;

    EasyHandle& easy() { return transfer.easy; }
    // Takes its text from the easy handle, so it fits after a refused handle call; other failures
    // bring their own text to early_failure.
    SendError refused(FailureKind kind) { return early_failure(kind, transfer.easy.failure()); }
};

// The handle keeps the bare address of the state as user pointer. The state must therefore not
// move while the handle can run: prepare_transfer puts the Transfer on the heap and passes on only
// the pointer to it.
Step set_callbacks(Setup& setup)
{
    EasyHandle& h = setup.easy();
    TransferState* state = &setup.transfer.state;
    // The chain stops at the first refused option. CURLOPT_NOSIGNAL keeps libcurl from using
    // signals, whose handlers are shared by all threads of the process.
    if (!h.set(CURLOPT_ERRORBUFFER, h.error_buffer()) || !h.set(CURLOPT_NOSIGNAL, 1L) ||
        !h.set(CURLOPT_HEADERFUNCTION, callbacks::on_header_line) || !h.set(CURLOPT_HEADERDATA, state) ||
        !h.set(CURLOPT_WRITEFUNCTION, callbacks::on_body_chunk) || !h.set(CURLOPT_WRITEDATA, state) ||
        !h.set(CURLOPT_READFUNCTION, callbacks::on_upload_read) || !h.set(CURLOPT_READDATA, state) ||
        !h.set(CURLOPT_SEEKFUNCTION, callbacks::on_upload_seek) || !h.set(CURLOPT_SEEKDATA, state) ||
        !h.set(CURLOPT_XFERINFOFUNCTION, callbacks::on_progress) || !h.set(CURLOPT_XFERINFODATA, state) ||
        !h.set(CURLOPT_DEBUGFUNCTION, callbacks::on_debug) || !h.set(CURLOPT_DEBUGDATA, state) ||
        !h.set(CURLOPT_OPENSOCKETFUNCTION, callbacks::on_open_socket) || !h.set(CURLOPT_OPENSOCKETDATA, state))
        return setup.refused(FailureKind::Internal);
    return {};
}

Step set_method_and_url(Setup& setup)
{
    // " post " becomes "POST", and a method of nothing but blanks becomes "GET".
    setup.method = ascii_upper(trim_unicode_space(setup.request.method));
    if (setup.method.empty())
        setup.method = "GET";
    if (!is_http_token(setup.method))
        return early_failure(
            FailureKind::Url, "Bad method: a method may hold only letters, digits and the characters !#$%&'*+-.^_`|~");
    const std::string& url = setup.request.url;
    // c_str() would end at the first NUL and a shorter URL than the one given would be requested.
    if (url.find('\0') != std::string::npos)
        return early_failure(FailureKind::Url, "Bad URL: " + std::string(curl_easy_strerror(CURLE_URL_MALFORMAT)));
    if (!setup.easy().set(CURLOPT_URL, url.c_str()))
        return early_failure(FailureKind::Url, "Bad URL: " + setup.easy().failure());
    return {};
}

// CURLOPT_VERBOSE makes libcurl call the debug callback, and CURLOPT_NOPROGRESS at 0 makes it call
// the progress callback; without them those two functions from set_callbacks would stay silent.
// For CURLOPT_SSL_VERIFYHOST, 2 is the value that checks the certificate's name against the host.
Step set_transfer_options(Setup& setup)
{
    EasyHandle& h = setup.easy();
    const HttpOptions& options = setup.request.options;
    // A connection of its own per send, closed afterwards, as with a handle of its own.
    // The path goes as the page built it: dot segments are not resolved away.
    if (!h.set(CURLOPT_VERBOSE, 1L) || !h.set(CURLOPT_NOPROGRESS, 0L) || !h.set(CURLOPT_ACCEPT_ENCODING, "") ||
        !h.set(CURLOPT_HTTP09_ALLOWED, 1L) || !h.set(CURLOPT_PROTOCOLS_STR, allowed_protocols) ||
        !h.set(CURLOPT_REDIR_PROTOCOLS_STR, allowed_protocols) ||
        !h.set(CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L) ||
        !h.set(CURLOPT_MAXREDIRS, static_cast<long>(options.max_redirects)) ||
        !h.set(CURLOPT_SSL_VERIFYPEER, options.verify_tls ? 1L : 0L) ||
        !h.set(CURLOPT_SSL_VERIFYHOST, options.verify_tls ? 2L : 0L) ||
        !h.set(CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms) || !h.set(CURLOPT_FRESH_CONNECT, 1L) ||
        !h.set(CURLOPT_FORBID_REUSE, 1L) || !h.set(CURLOPT_PATH_AS_IS, 1L))
        return setup.refused(FailureKind::Internal);
    // With 0 the option is left alone, and libcurl by default sets no limit. Up to INT_MAX the
    // value goes in milliseconds; above that it is offered in whole seconds, rounded down:
    // 3000000500 exceeds 2147483647, so CURLOPT_TIMEOUT is tried with 3000000. libcurl may still
    // refuse it.
    if (options.timeout_ms != 0) {
        bool ok = options.timeout_ms <= static_cast<std::uint64_t>(INT_MAX)
            ? h.set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout_ms))
            : (options.timeout_ms / 1000 <= static_cast<std::uint64_t>(LONG_MAX) &&
                  h.set(CURLOPT_TIMEOUT, static_cast<long>(options.timeout_ms / 1000)));
        // When the range test fails no handle call was made, so the handle may have no text and a
        // general one stands in.
        if (!ok)
            return early_failure(FailureKind::Internal,
                h.failure().empty() ? curl_easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT) : h.failure());
    }
    // "2" asks for HTTP/2 on https only, with plain http staying at 1.1. "auto" leaves the choice
    // to libcurl, and any other value, even an unknown one, gives 1.1.
    if (options.http_version == "2") {
        if (!h.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS)))
            return setup.refused(FailureKind::Internal);
    } else if (options.http_version != "auto") {
        if (!h.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)))
            return setup.refused(FailureKind::Internal);
    }
    return {};
}

Step set_tls_and_proxy(Setup& setup)
{
    // request.network is dereferenced here, so it must not be null.
    auto store = apply_network_settings(setup.easy(), *setup.request.network, setup.request.url, setup.engine);
    if (store.is_error())
        return early_failure(FailureKind::Tls, store.release_error());
    // Kept in the Transfer so that it lasts beyond this step, as long as the handle's owner does.
    setup.transfer.ca_store = store.release_value();
    return {};
}

bool append_header(CurlSlistPtr& list, const std::string& line)
{
    // curl_slist_append takes a C string, so a NUL would silently cut the line short.
    if (line.find('\0') != std::string::npos)
        return false;
    // On failure this returns null and leaves the old list intact, still owned by `list`. On
    // success it returns the head, which is the old pointer unless the list was empty; that
    // pointer must be released before the reset, or the reset would free the list just extended.
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (!next)
        return false;
    (void)list.release();
    list.reset(next);
    return true;
}

// append_header returns only a bool and involves no easy handle, so there is no handle text to
// use: a NUL in the line and a failed allocation share this message.
SendError header_failure()
{
    return early_failure(FailureKind::Internal, curl_easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT));
}

// The names the user's cookie values set, for leaving the jar's twins out.
std::set<std::string> user_cookie_names(const std::vector<std::string>& values)
{
    std::set<std::string> names;
    for (const auto& value : values) {
        // "a=1; b=2" gives a and b. Each piece is cut at its first '=', a piece without one counts
        // whole as a name, and blank names are skipped. The last piece has no semicolon after it,
        // so it is taken before the loop ends.
        std::string_view rest = value;
        while (true) {
            auto semicolon = rest.find(';');
            std::string_view piece = rest.substr(0, semicolon);
            std::string_view name = trim_unicode_space(piece.substr(0, piece.find('=')));
            if (!name.empty())
                names.emplace(name);
            if (semicolon == std::string_view::npos)
                break;
            rest.remove_prefix(semicolon + 1);
        }
    }
    return names;
}

// The jar's cookies go through the cookie engine. The user's own Cookie header is
// sent as written; when redirects are followed it travels as a header line,
// which libcurl leaves out of a request to another scheme, host or port.
Step set_cookies(Setup& setup, const std::vector<std::string>& user_values)
{
    EasyHandle& h = setup.easy();
    CookieJar& jar = *setup.transfer.jar;
    auto names = user_cookie_names(user_values);
    // The match is on the exact name alone: a jar cookie is dropped whatever its domain or path.
    std::erase_if(jar.loaded, [&](const db::Cookie& c) { return names.contains(c.name); });
    // Replaces the full copy made by prepare_transfer, so `after` also starts without the cookies
    // just dropped.
    jar.after = jar.loaded;
    // Setting this option turns the cookie engine on even when the jar has no cookie to load.
    if (!h.set(CURLOPT_COOKIEFILE, ""))
        return setup.refused(FailureKind::Internal);
    for (const auto& cookie : jar.loaded) {
        if (!h.set_text(CURLOPT_COOKIELIST, netscape_cookie_line(cookie)))
            return setup.refused(FailureKind::Internal);
    }
    if (user_values.empty())
        return {};
    // Several Cookie headers become one value: "a=1" and "b=2" give "a=1; b=2". The test for an
    // empty `joined` finds the first value only because set_headers_and_cookies has already left
    // out empty ones.
    std::string joined;
    for (const auto& value : user_values)
        joined += (joined.empty() ? "" : "; ") + value;
    if (setup.request.options.follow_redirects) {
        if (!append_header(setup.transfer.headers, curl_header_line("Cookie", joined)))
            return header_failure();
    } else if (!h.set_text(CURLOPT_COOKIE, joined)) {
        return setup.refused(FailureKind::Internal);
    }
    return {};
}

Step set_headers_and_cookies(Setup& setup)
{
    const HttpRequest& request = setup.request;
    // Only with a jar are Cookie headers held back for set_cookies; without one they go out like
    // any other header line.
    bool with_jar = setup.transfer.jar != nullptr;
    std::vector<std::string> user_cookies;
    for (const auto& header : request.headers) {
        std::string_view key = trim_unicode_space(header.key);
        // A row with a blank name is skipped, not refused.
        if (key.empty())
            continue;
        if (with_jar && iequals_ascii(key, "cookie")) {
            // Trailing semicolons are cut because the values are joined later: "a=1;" and "b=2"
            // would otherwise give "a=1;; b=2".
            std::string_view value = trim_unicode_space(trim_trailing_semicolons(trim_unicode_space(header.value)));
            if (!value.empty())
                user_cookies.emplace_back(value);
            continue;
        }
        if (!append_header(setup.transfer.headers, curl_header_line(header.key, header.value)))
            return header_failure();
    }
    // Waits for the end of the loop, since the names from all the user's Cookie headers must be
    // known before jar cookies are loaded.
    if (with_jar)
        TRY(set_cookies(setup, user_cookies));
    CurlSlistPtr& headers = setup.transfer.headers;
    // A User-Agent row from the user, even one with an empty value, keeps the default from being
    // added.
    if (!header_named(request.headers, "user-agent") &&
        !append_header(headers, std::string("User-Agent: ") + app::user_agent))
        return header_failure();
    // A name with nothing after the colon tells libcurl to leave out a header it would add itself.
    // Here that is "Expect: 100-continue", which can hold back a larger upload while the server's
    // interim answer is awaited.
    if (!header_named(request.headers, "expect") && !append_header(headers, "Expect:"))
        return header_failure();
    return {};
}

// Both callers have already put the handle in a mode that sends POST, so only other names need an
// override. CURLOPT_CUSTOMREQUEST changes just the word on the request line: a PUT, or even a GET
// with a body, is still sent the way a POST is.
bool set_custom_method(Setup& setup)
{
    return setup.method == "POST" || setup.easy().set_text(CURLOPT_CUSTOMREQUEST, setup.method);
}

// A body read through the read callback, with libcurl's own content type held back.
Step set_upload(Setup& setup, curl_off_t size)
{
    EasyHandle& h = setup.easy();
    bool has_content_type = header_named(setup.request.headers, "content-type");
    // With null POSTFIELDS libcurl asks the read callback for the body, and the size tells it how
    // many bytes to announce and expect.
    if (!h.set(CURLOPT_POST, 1L) || !h.set(CURLOPT_POSTFIELDS, static_cast<char*>(nullptr)) ||
        !h.set(CURLOPT_POSTFIELDSIZE_LARGE, size))
        return setup.refused(FailureKind::Internal);
    // In POST mode libcurl would label the body application/x-www-form-urlencoded, which need not
    // be true of these bytes.
    if (!has_content_type && !append_header(setup.transfer.headers, "Content-Type:"))
        return header_failure();
    if (!set_custom_method(setup))
        return setup.refused(FailureKind::Internal);
    return {};
}

Step set_file_upload(Setup& setup, const std::string& path)
{
    // A path with a NUL would open the shorter path in front of it. No open call is made then, so
    // errno says nothing and ENOENT is reported instead.
    bool has_nul = path.find('\0') != std::string::npos;
    UniqueFd fd(has_nul ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        int error_number = has_nul ? ENOENT : errno;
        return early_failure(
            FailureKind::File, fmt::format("Cannot open {}: {}", path, AppError::from_errno(error_number).detail()));
    }
    struct stat status { };
    // Measured on the open descriptor and not on the path, so the size belongs to the file that
    // will be read even if the path is replaced meanwhile. It must come before the move below,
    // which empties `fd`.
    curl_off_t size = ::fstat(fd.get(), &status) == 0 ? static_cast<curl_off_t>(status.st_size) : 0;
    setup.transfer.state.upload = UploadSource::from_file(std::move(fd), path);
    return set_upload(setup, size);
}

// A part's content type goes on a header line of its own: CR/LF become spaces there too.
std::string part_content_type(const std::string& type)
{
    std::string out = type;
    // Each character is replaced on its own, so "a/b\r\nX: 1" becomes "a/b  X: 1" with two spaces
    // and stays one line.
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

// The mime calls return their code directly and not through the easy handle, so the message
// carries the code's number.
SendError form_failure(CURLcode code)
{
    return early_failure(FailureKind::Internal, "Cannot build form data: " + std::to_string(code));
}

Step set_form(Setup& setup)
{
    CurlMimePtr& form = setup.transfer.form;
    // The handle will only point to this form, so the Transfer owns it and must keep it until the
    // transfer is over.
    form.reset(curl_mime_init(setup.easy().get()));
    if (!form)
        return form_failure(CURLE_OUT_OF_MEMORY);
    for (const auto& part : setup.request.body.parts) {
        curl_mimepart* field = curl_mime_addpart(form.get());
        if (!field)
            return form_failure(CURLE_OUT_OF_MEMORY);
        CURLcode code = curl_mime_name(field, part.name.c_str());
        // stat follows symbolic links, so a link to a regular file passes, while a directory, a
        // pipe or a missing path gives the same "File not found". The test runs before `code` is
        // looked at, so a bad path is reported ahead of a part name that could not be set.
        if (part.file_path) {
            struct stat status { };
            if (::stat(part.file_path->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                return early_failure(FailureKind::File, "File not found: " + *part.file_path);
            if (code == CURLE_OK)
                code = curl_mime_filedata(field, part.file_path->c_str());
        } else if (code == CURLE_OK) {
            // The length is passed along, so a value may contain NUL bytes. A part with neither
            // file nor value is sent empty.
            const std::string& value = part.value ? *part.value : std::string();
            code = curl_mime_data(field, value.data(), value.size());
        }
        // Without a type of its own the part keeps whatever libcurl chooses for it.
        if (code == CURLE_OK && part.content_type && !part.content_type->empty())
            code = curl_mime_type(field, part_content_type(*part.content_type).c_str());
        if (code != CURLE_OK)
            return form_failure(code);
    }
    if (!setup.easy().set(CURLOPT_MIMEPOST, form.get()) || !set_custom_method(setup))
        return setup.refused(FailureKind::Internal);
    return {};
}

// POST, PUT and PATCH go as an upload of size 0, so the request states a length of zero. Other
// names, such as DELETE, go out like a GET with the word replaced and no body announced.
Step set_bodiless_method(Setup& setup)
{
    const std::string& method = setup.method;
    bool ok = true;
    if (method == "GET")
        ok = setup.easy().set(CURLOPT_HTTPGET, 1L);
    else if (method == "POST" || method == "PUT" || method == "PATCH")
        return set_upload(setup, 0);
    else
        ok = setup.easy().set_text(CURLOPT_CUSTOMREQUEST, method);
    if (!ok)
        return setup.refused(FailureKind::Internal);
    return {};
}

Step set_body(Setup& setup)
{
    const OutBody& body = setup.request.body;
    // Tested before the body kind, so a body given with HEAD is ignored. CURLOPT_NOBODY also keeps
    // libcurl from waiting for a body that a HEAD answer does not have, whatever length it states.
    if (setup.method == "HEAD") {
        if (!setup.easy().set(CURLOPT_NOBODY, 1L))
            return setup.refused(FailureKind::Internal);
        return {};
    }
    switch (body.kind) {
    case OutBody::Kind::None: return set_bodiless_method(setup);
    case OutBody::Kind::Text:
    case OutBody::Kind::Bytes:
        // The request is const, so the upload source gets its own copy of the bytes.
        setup.transfer.state.upload = UploadSource::from_bytes(body.text);
        return set_upload(setup, static_cast<curl_off_t>(body.text.size()));
    // For this kind `text` holds the path of the file, not its content.
    case OutBody::Kind::File: return set_file_upload(setup, body.text);
    default: return set_form(setup);
    }
}

Step open_save_file(Setup& setup)
{
    if (!setup.request.save_to)
        return {};
    const std::string& path = *setup.request.save_to;
    // An existing file is emptied here, before any answer has arrived. The mode 0666 of a new file
    // is narrowed by the process's umask.
    UniqueFd fd(path.find('\0') == std::string::npos
            ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
            : -1);
    if (!fd.valid())
        return early_failure(FailureKind::File,
            fmt::format("Cannot write {}: {}", path, AppError::from_errno(errno ? errno : EINVAL).detail()));
    setup.transfer.state.save_file.emplace(std::move(fd));
    return {};
}

} // namespace

Result<std::unique_ptr<Transfer>, SendError> prepare_transfer(const HttpRequest& request, const CancelFlag& cancel,
    CookieJar* jar, const TransferLimits& limits, TransferEngine& engine)
{
    // Done before anything can fail, so a caller that reads `after` following an early error finds
    // the loaded cookies and nothing stale.
    if (jar)
        jar->after = jar->loaded;
    auto transfer = std::make_unique<Transfer>();
    if (!transfer->easy.valid())
        return early_failure(FailureKind::Internal, curl_easy_strerror(CURLE_FAILED_INIT));
    // Borrowed, not owned: the jar must outlive its use by the Transfer. Null means no jar, and
    // then set_cookies is not run.
    transfer->jar = jar;
    transfer->exec_id = request.exec_id;
    transfer->url = request.url;
    transfer->save_to = request.save_to;
    TransferState& state = transfer->state;
    state.cancel = cancel;
    state.body_limit = limits.body_limit;
    state.flusher = engine.event_flusher();
    // Without a sink the stream state stays at its default, NoSink.
    if (request.events) {
        state.stream = StreamState::Waiting;
        state.sink = request.events;
    }

    Setup setup {request, *transfer, engine, {}};
    TRY(set_callbacks(setup));
    TRY(set_method_and_url(setup));
    TRY(set_transfer_options(setup));
    TRY(set_tls_and_proxy(setup));
    TRY(set_headers_and_cookies(setup));
    TRY(set_body(setup));
    // libcurl keeps this pointer and makes no copy, so the list has to stay in the Transfer while
    // the handle can run.
    if (!setup.easy().set(CURLOPT_HTTPHEADER, transfer->headers.get()))
        return setup.refused(FailureKind::Internal);
    TRY(open_save_file(setup));
    return transfer;
}

} // namespace lk::http
