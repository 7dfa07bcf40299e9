/*
 * Carries out one HTTP request of a load test on a reusable libcurl handle and reports its status,
 * timings and size, or the kind of its failure. build_transfer resets the handle, has
 * TransferSetup translate the plan and the request into curl options, performs the transfer and
 * reads the result. What must live through the transfer, such as the header list, the form and the
 * upload bytes, is handed to the TransferHandle. While curl runs, static callbacks collect headers
 * and body, feed the upload and watch the cancel flag.
 */
#include "load/load_transfer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "http/client_certs.h"
#include "http/curl_lines.h"
#include "http/url.h"
#include "load/answer_judge.h"
#include "support/ascii_text.h"
#include "support/base64.h"
#include "support/utf8.h"

namespace lk::load {

namespace {

// Checked before a line is added, so the kept headers can pass it by one line: at 8,191 bytes one
// more line is still taken, after that none.
constexpr std::size_t max_kept_headers = 8191;
constexpr long connect_timeout_ms = 30'000;
constexpr const char* user_agent_line = "User-Agent: Larkspire/0.8.1";

// A failure before perform: the step's kind with libcurl's text.
struct StepFailure {
    std::string kind;
    std::string message;
};

using Step = std::optional<StepFailure>;

// Returns the first failing code from the enclosing function, which must itself return CURLcode;
// the do/while makes it one statement, so it can follow an if without braces.
#define TRY_CURL(expression)              \
    do {                                  \
        CURLcode lk_code_ = (expression); \
        if (lk_code_ != CURLE_OK)         \
            return lk_code_;              \
    } while (0)

// The percent sign is not in the list, so escapes already in the URL stay as they are. A space
// becomes %20, and the two UTF-8 bytes of é become %C3%A9.
bool needs_escape(unsigned char byte)
{
    return byte <= 0x20 || byte >= 0x7f || std::strchr("\"<>\\^`{|}", byte) != nullptr;
}

std::string escaped_url(const std::string& url)
{
    std::string out;
    for (unsigned char byte : url) {
        if (byte != 0 && !needs_escape(byte))
            out += static_cast<char>(byte);
        else
            out += fmt::format("%{:02X}", byte);
    }
    return out;
}

std::string expanded(const std::string& text, const VariableResolver& resolve)
{
    return text.find("{{") == std::string::npos ? text : expand_dynamic_variables(text, resolve);
}

// Sets a text option; a zero byte inside counts as libcurl error 75.
CURLcode set_text(CURL* easy, CURLoption option, const std::string& value)
{
    // c_str() would end at the zero byte, and curl would take the shortened value without an
    // error.
    if (value.find('\0') != std::string::npos)
        return CURLE_CONV_FAILED;
    return curl_easy_setopt(easy, option, value.c_str());
}

std::string lowered_trimmed(std::string_view text) { return ascii_lower(trim_unicode_space(text)); }

// Turns one compiled request into options on the handle. It holds references to the handle, plan,
// request and resolver, so it must not outlive the one build; what has to survive is passed to the
// handle.
class TransferSetup {
public:
    TransferSetup(
        TransferHandle& handle, const ShardPlan& plan, const CompiledRequest& request, const VariableResolver& resolve)
        : m_handle(handle), m_easy(handle.get()), m_plan(plan), m_request(request), m_resolve(resolve)
    {
    }

    // set_url comes first because network_options picks the proxy and certificate from m_url. The
    // header list goes to curl last, since the header and body steps still append to it; curl
    // stores the pointer without copying, so the handle takes ownership first.
    Step run()
    {
        if (auto failure = set_url())
            return failure;
        if (auto failure = wrap("internal", fixed_options()))
            return failure;
        if (auto failure = wrap("tls", network_options()))
            return failure;
        if (auto failure = headers_and_body())
            return failure;
        curl_slist* list = m_handle.take_header_list(std::move(m_list));
        return wrap("internal", curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, list));
    }

private:
    Step wrap(const char* kind, CURLcode code)
    {
        if (code == CURLE_OK)
            return std::nullopt;
        return StepFailure {kind, m_handle.curl_error(code)};
    }

    Step set_url()
    {
        m_url = m_request.url.find("{{") == std::string::npos
            ? m_request.url
            : escaped_url(expand_dynamic_variables(m_request.url, m_resolve));
        CURLcode code = set_text(m_easy, CURLOPT_URL, m_url);
        if (code != CURLE_OK)
            return StepFailure {"url", "Bad URL: " + m_handle.curl_error(code)};
        return std::nullopt;
    }

    CURLcode timeout_option() const
    {
        // Zero sets no option and so no time limit. A limit over 2,147,483,647 ms goes over in
        // whole seconds: 3,000,000,000 ms becomes 3,000,000 s. Seconds beyond that same bound are
        // refused.
        std::uint64_t timeout = m_request.options.timeout_ms;
        if (timeout == 0)
            return CURLE_OK;
        if (timeout <= static_cast<std::uint64_t>(INT_MAX))
            return curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout));
        std::uint64_t seconds = timeout / 1000;
        if (seconds > static_cast<std::uint64_t>(INT_MAX))
            return CURLE_BAD_FUNCTION_ARGUMENT;
        return curl_easy_setopt(m_easy, CURLOPT_TIMEOUT, static_cast<long>(seconds));
    }

    CURLcode fixed_options() const
    {
        const auto& options = m_request.options;
        CURLcode code = CURLE_OK;
        // After the first failure later options are skipped and that code is kept. The empty
        // ACCEPT_ENCODING offers every encoding curl was built with, and NOPROGRESS 0 is what
        // makes curl call on_progress, through which a cancel reaches a running transfer.
        auto set = [&](CURLoption option, auto value) {
            if (code == CURLE_OK)
                code = curl_easy_setopt(m_easy, option, value);
        };
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_ACCEPT_ENCODING, "");
        set(CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
        set(CURLOPT_MAXREDIRS, static_cast<long>(options.max_redirects));
        set(CURLOPT_SSL_VERIFYPEER, options.verify_tls ? 1L : 0L);
        set(CURLOPT_SSL_VERIFYHOST, options.verify_tls ? 2L : 0L);
        set(CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
        if (code == CURLE_OK)
            code = timeout_option();
        // "2" asks for HTTP/2 over TLS only, so plain http stays at 1.1; "auto" leaves curl's own
        // choice; any other value means 1.1.
        if (options.http_version == "2")
            set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
        else if (options.http_version != "auto")
            set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Both are needed: FRESH_CONNECT avoids taking an open connection, and FORBID_REUSE closes
        // this one afterwards instead of leaving it for a later request.
        if (m_plan.new_connection) {
            set(CURLOPT_FRESH_CONNECT, 1L);
            set(CURLOPT_FORBID_REUSE, 1L);
        }
        return code;
    }

    CURLcode proxy_options(const std::optional<http::ParsedUrl>& parsed, const http::UrlHost& host)
    {
        std::optional<http::ResolvedProxy> proxy;
        if (parsed)
            proxy = http::resolve_proxy(m_plan.network->proxy, *parsed, m_plan.proxies);
        // The empty string, unlike an unset option, also keeps curl from taking a proxy from the
        // environment variables. A URL that could not be parsed goes this way too.
        if (!proxy || !http::use_proxy_for_host(*proxy, host.host))
            return curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
        TRY_CURL(set_text(m_easy, CURLOPT_PROXY, proxy->url));
        if (proxy->url.starts_with("https://") && m_plan.ca_file)
            TRY_CURL(set_text(m_easy, CURLOPT_PROXY_CAINFO, *m_plan.ca_file));
        if (!proxy->bypass.empty())
            TRY_CURL(set_text(m_easy, CURLOPT_NOPROXY, fmt::format("{}", fmt::join(proxy->bypass, ","))));
        if (!proxy->username.empty()) {
            TRY_CURL(set_text(m_easy, CURLOPT_PROXYUSERNAME, proxy->username));
            TRY_CURL(set_text(m_easy, CURLOPT_PROXYPASSWORD, proxy->password));
        }
        return CURLE_OK;
    }

    CURLcode client_cert_options(const http::UrlHost& host)
    {
        // The first enabled certificate that matches host and port wins, so the order of the
        // settings matters.
        for (const auto& cert : m_plan.network->client_certs) {
            std::string path(trim_unicode_space(cert.cert));
            if (!cert.enabled || path.empty() || !http::cert_host_matches(cert.host, host.host, host.port))
                continue;
            bool pkcs12 = http::cert_file_is_pkcs12(path);
            TRY_CURL(set_text(m_easy, CURLOPT_SSLCERT, path));
            TRY_CURL(curl_easy_setopt(m_easy, CURLOPT_SSLCERTTYPE, pkcs12 ? "P12" : "PEM"));
            std::string key(trim_unicode_space(cert.key));
            if (!pkcs12 && !key.empty())
                TRY_CURL(set_text(m_easy, CURLOPT_SSLKEY, key));
            if (!cert.passphrase.empty())
                TRY_CURL(set_text(m_easy, CURLOPT_KEYPASSWD, cert.passphrase));
            break;
        }
        return CURLE_OK;
    }

    CURLcode network_options()
    {
        if (m_plan.ca_file)
            TRY_CURL(set_text(m_easy, CURLOPT_CAINFO, *m_plan.ca_file));
        // A URL that does not parse is no failure here: it gets no proxy and an empty host, and
        // curl judges it on perform.
        auto parsed = http::parse_url(m_url);
        http::UrlHost host;
        if (parsed)
            host = http::url_host(*parsed).value_or(http::UrlHost {});
        TRY_CURL(proxy_options(parsed, host));
        return client_cert_options(host);
    }

    bool append(const std::string& line)
    {
        curl_slist* grown = curl_slist_append(m_list.get(), line.c_str());
        if (!grown)
            return false;
        // curl_slist_append returns the head of the same list, so the old pointer must be let go
        // before reset(), which would otherwise free the list just grown. When it fails, the old
        // list is intact and still owned by m_list.
        m_list.release();
        m_list.reset(grown);
        return true;
    }

    Step headers_and_body()
    {
        std::vector<std::string> cookies;
        bool user_agent = false;
        bool expect = false;
        bool content_type = false;
        for (const auto& header : m_request.headers) {
            std::string name = expanded(header.key, m_resolve);
            // The trimmed, lower-case key is for comparing only; the line is made from the name as
            // expanded. A name that is blank after expansion drops the header.
            std::string key = lowered_trimmed(name);
            if (key.empty())
                continue;
            std::string value = expanded(header.value, m_resolve);
            user_agent = user_agent || key == "user-agent";
            expect = expect || key == "expect";
            content_type = content_type || key == "content-type";
            // With the cookie engine on, Cookie headers are collected for CURLOPT_COOKIE, which
            // curl sends together with the engine's own cookies. "a=1" and "b=2" become "a=1;
            // b=2".
            if (m_plan.cookies && key == "cookie") {
                auto cookie = trim_unicode_space(http::trim_trailing_semicolons(trim_unicode_space(value)));
                if (!cookie.empty())
                    cookies.emplace_back(cookie);
                continue;
            }
            if (!append(http::curl_header_line(name, value)))
                return StepFailure {"internal", m_handle.curl_error(CURLE_OUT_OF_MEMORY)};
        }
        if (m_request.basic) {
            std::string pair = expanded(m_request.basic->username, m_resolve) + ":" +
                expanded(m_request.basic->password, m_resolve);
            if (!append("Authorization: Basic " + base64_encode(pair)))
                return StepFailure {"internal", m_handle.curl_error(CURLE_OUT_OF_MEMORY)};
        }
        if (m_plan.cookies) {
            if (auto failure = wrap("internal", curl_easy_setopt(m_easy, CURLOPT_COOKIEFILE, "")))
                return failure;
            if (!cookies.empty())
                if (auto failure = wrap(
                        "internal", set_text(m_easy, CURLOPT_COOKIE, fmt::format("{}", fmt::join(cookies, "; ")))))
                    return failure;
        }
        // A header line with nothing after the colon tells curl to leave out the Expect header it
        // may add for uploads, and with it the wait for 100 Continue.
        if ((!user_agent && !append(user_agent_line)) || (!expect && !append("Expect:")))
            return StepFailure {"internal", m_handle.curl_error(CURLE_OUT_OF_MEMORY)};
        return body_options(content_type);
    }

    Step body_options(bool content_type)
    {
        const std::string& method = m_request.method;
        const auto& body = m_request.body;
        if (method == "HEAD" || body.kind == CompiledBody::Kind::None)
            return empty_body(content_type);
        if (body.kind == CompiledBody::Kind::Multipart)
            return multipart_body();
        std::shared_ptr<const std::string> bytes = body.bytes;
        // File contents are sent as they are, even with {{ in them. Expansion makes a new string;
        // otherwise the transfer shares the compiled request's bytes without copying.
        if (bytes->find("{{") != std::string::npos && !body.from_file)
            bytes = std::make_shared<const std::string>(expand_dynamic_variables(*bytes, m_resolve));
        m_handle.set_upload(bytes);
        CURLcode code = curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
        // With no POSTFIELDS pointer curl takes the body from on_read, and the explicit size gives
        // it the Content-Length.
        if (code == CURLE_OK)
            code = curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
        if (code == CURLE_OK)
            code = curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes->size()));
        if (code == CURLE_OK && !content_type && !append("Content-Type:"))
            code = CURLE_OUT_OF_MEMORY;
        // CUSTOMREQUEST changes only the method word, so a PUT or PATCH still uses the POST
        // upload.
        if (code == CURLE_OK && method != "POST")
            code = set_text(m_easy, CURLOPT_CUSTOMREQUEST, method);
        return wrap("internal", code);
    }

    Step empty_body(bool content_type)
    {
        const std::string& method = m_request.method;
        CURLcode code = CURLE_OK;
        if (method == "GET") {
            code = curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            code = curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
        } else if (method == "POST" || method == "PUT" || method == "PATCH") {
            // These methods announce a length of 0 even without a body; after the reset on_read
            // has no upload and gives nothing.
            code = curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
            if (code == CURLE_OK)
                code = curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
            if (code == CURLE_OK)
                code = curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
            if (code == CURLE_OK && !content_type && !append("Content-Type:"))
                code = CURLE_OUT_OF_MEMORY;
            if (code == CURLE_OK && method != "POST")
                code = set_text(m_easy, CURLOPT_CUSTOMREQUEST, method);
        } else {
            code = set_text(m_easy, CURLOPT_CUSTOMREQUEST, method);
        }
        return wrap("internal", code);
    }

    // The parts as a MIME form, in order; libcurl's refusal names the part's problem.
    Step multipart_body()
    {
        CurlMimePtr form(curl_mime_init(m_easy));
        if (!form)
            return StepFailure {"internal", "Cannot build form data: allocation failure"};
        for (const auto& part : m_request.body.parts) {
            curl_mimepart* field = curl_mime_addpart(form.get());
            std::string name = expanded(part.name, m_resolve);
            std::string value = expanded(part.value.value_or(""), m_resolve);
            CURLcode code = field ? curl_mime_name(field, name.c_str()) : CURLE_OUT_OF_MEMORY;
            // A path with a zero byte is refused, as c_str() would name another file. Values go in
            // with their length, so zero bytes in them survive.
            if (code == CURLE_OK && part.file_path)
                code = part.file_path->find('\0') != std::string::npos
                    ? CURLE_BAD_FUNCTION_ARGUMENT
                    : curl_mime_filedata(field, part.file_path->c_str());
            else if (code == CURLE_OK)
                code = curl_mime_data(field, value.data(), value.size());
            if (code == CURLE_OK && part.content_type && !part.content_type->empty()) {
                std::string type = expanded(*part.content_type, m_resolve);
                code = type.find('\0') != std::string::npos ? CURLE_BAD_FUNCTION_ARGUMENT
                                                            : curl_mime_type(field, type.c_str());
            }
            if (code != CURLE_OK)
                return StepFailure {"internal", fmt::format("Cannot build form data: {}", curl_easy_strerror(code))};
        }
        CURLcode code = curl_easy_setopt(m_easy, CURLOPT_MIMEPOST, form.get());
        // curl does not copy the form, so it must outlive this method; the handle keeps it even
        // when the option failed.
        m_handle.keep_form(std::move(form));
        if (code == CURLE_OK && m_request.method != "POST")
            code = set_text(m_easy, CURLOPT_CUSTOMREQUEST, m_request.method);
        return wrap("internal", code);
    }

    TransferHandle& m_handle;
    CURL* m_easy;
    const ShardPlan& m_plan;
    const CompiledRequest& m_request;
    const VariableResolver& m_resolve;
    std::string m_url;
    CurlSlistPtr m_list;
};

double info_ms(CURL* easy, CURLINFO info)
{
    double seconds = 0;
    // Unset, negative or failed times count as 0. Otherwise 0.0123456789 s is cut to 12,345,678 ns
    // and gives 12.345678 ms.
    if (curl_easy_getinfo(easy, info, &seconds) != CURLE_OK || !(seconds > 0))
        return 0;
    double nanos = std::floor(seconds * 1e9);
    return nanos / 1e6;
}

std::string failure_kind(CURLcode code, const std::string& detail)
{
    // The system's text is looked at before the code, because running out of ports or file handles
    // would otherwise be filed under the code's more general kind.
    if (detail.find("Can't assign requested address") != std::string::npos)
        return "ports";
    if (detail.find("Too many open files") != std::string::npos || code == CURLE_BAD_FUNCTION_ARGUMENT)
        return "files";
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "timeout";
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return "dns";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return "tls";
    case CURLE_TOO_MANY_REDIRECTS: return "redirects";
    case CURLE_COULDNT_CONNECT: return "connect";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return "url";
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE: return "file";
    default: return "network";
    }
}

TransferAnswer read_answer(TransferHandle& handle)
{
    CURL* easy = handle.get();
    long status = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    double dns = info_ms(easy, CURLINFO_NAMELOOKUP_TIME);
    double connect = info_ms(easy, CURLINFO_CONNECT_TIME);
    double appconnect = info_ms(easy, CURLINFO_APPCONNECT_TIME);
    double pretransfer = info_ms(easy, CURLINFO_PRETRANSFER_TIME);
    double first_byte = info_ms(easy, CURLINFO_STARTTRANSFER_TIME);
    double total = info_ms(easy, CURLINFO_TOTAL_TIME);
    TransferAnswer answer;
    answer.status = static_cast<std::uint32_t>(status);
    answer.ms = total;
    // curl counts these times from the start of the transfer, so the phases are differences. DNS
    // 5, connect 20, TLS 50, pretransfer 51, first byte 120 and total 150 give 5, 15, 30, 69 and
    // 30. Without TLS or a first byte the phases that depend on them are 0, and the clamps rule
    // out negative spans.
    answer.p[0] = dns;
    answer.p[1] = std::max(connect - dns, 0.0);
    answer.p[2] = appconnect > 0 ? std::max(appconnect - connect, 0.0) : 0;
    answer.p[3] = first_byte > 0 ? std::max(first_byte - std::max({connect, appconnect, pretransfer}), 0.0) : 0;
    answer.p[4] = first_byte > 0 ? std::max(total - first_byte, 0.0) : 0;
    answer.n = handle.received();
    return answer;
}

} // namespace

std::unique_ptr<TransferHandle> TransferHandle::create(std::shared_ptr<std::atomic<bool>> cancel)
{
    CurlEasyPtr easy(curl_easy_init());
    if (!easy)
        return nullptr;
    return std::unique_ptr<TransferHandle>(new TransferHandle(std::move(easy), std::move(cancel)));
}

TransferHandle::TransferHandle(CurlEasyPtr easy, std::shared_ptr<std::atomic<bool>> cancel)
    : m_easy(std::move(easy)), m_cancel(std::move(cancel))
{
    reset(short_body_limit);
}

void TransferHandle::reset(std::size_t body_cap)
{
    CURL* easy = m_easy.get();
    // curl_easy_reset clears the options but keeps open connections and cookies, so the callbacks
    // must be set again each time. They receive `this`, so the handle object must stay at its
    // address.
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferHandle::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferHandle::on_write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &TransferHandle::on_read);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &TransferHandle::on_seek);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferHandle::on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Old error text would otherwise be attached to the next failure.
    m_error[0] = '\0';
    m_upload.reset();
    m_upload_at = 0;
    m_headers.clear();
    m_body.clear();
    m_body_cap = body_cap;
    m_received = 0;
}

std::string TransferHandle::take_detail()
{
    std::string detail = m_error[0] ? lossy_utf8(std::string_view(m_error, strnlen(m_error, sizeof m_error))) : "";
    m_error[0] = '\0';
    return detail;
}

std::string TransferHandle::curl_error(CURLcode code)
{
    std::string detail = take_detail();
    std::string text = fmt::format("[{}] {}", static_cast<int>(code), curl_easy_strerror(code));
    if (!detail.empty())
        text += " (" + detail + ")";
    return text;
}

void TransferHandle::set_upload(std::shared_ptr<const std::string> bytes)
{
    m_upload = std::move(bytes);
    m_upload_at = 0;
}

curl_slist* TransferHandle::take_header_list(CurlSlistPtr list)
{
    m_header_list = std::move(list);
    return m_header_list.get();
}

std::size_t TransferHandle::on_header(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& handle = *static_cast<TransferHandle*>(self);
    std::size_t length = size * count;
    std::string_view line(data, length);
    // Each status line starts a new response, so after redirects or an interim answer only the
    // last one's headers and body remain. The status line itself is not kept.
    if (line.starts_with("HTTP/")) {
        handle.m_headers.clear();
        handle.m_body.clear();
    } else if (handle.m_headers.size() <= max_kept_headers) {
        handle.m_headers.append(line);
    }
    return length;
}

std::size_t TransferHandle::on_write(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& handle = *static_cast<TransferHandle*>(self);
    std::size_t length = size * count;
    handle.m_received += length;
    // With a cap of 100, 90 bytes kept and 30 arriving, 10 are added while m_received grows by 30.
    // The full 30 is still returned, because curl treats a short count as a write error.
    std::size_t room = handle.m_body_cap - std::min(handle.m_body_cap, handle.m_body.size());
    handle.m_body.append(data, std::min(room, length));
    return length;
}

std::size_t TransferHandle::on_read(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& handle = *static_cast<TransferHandle*>(self);
    if (!handle.m_upload)
        return 0;
    const std::string& bytes = *handle.m_upload;
    // Returning 0 at the end of the bytes finishes the upload: 100 bytes at position 90 give 10,
    // then 0. The inner min keeps the subtraction from wrapping round after a seek past the end.
    std::size_t length = std::min(size * count, bytes.size() - std::min(bytes.size(), handle.m_upload_at));
    std::memcpy(data, bytes.data() + handle.m_upload_at, length);
    handle.m_upload_at += length;
    return length;
}

// curl rewinds the upload when it has to send the body again, for instance after a redirect or on
// a lost reused connection.
int TransferHandle::on_seek(void* self, curl_off_t offset, int origin)
{
    auto& handle = *static_cast<TransferHandle*>(self);
    if (!handle.m_upload || origin != SEEK_SET || offset < 0)
        return CURL_SEEKFUNC_CANTSEEK;
    handle.m_upload_at = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

int TransferHandle::on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& handle = *static_cast<TransferHandle*>(self);
    // Anything but 0 makes curl end with CURLE_ABORTED_BY_CALLBACK, which build_transfer turns
    // into TransferAborted. Without a flag the transfer cannot be cancelled.
    return handle.m_cancel && handle.m_cancel->load(std::memory_order_acquire) ? 1 : 0;
}

TransferOutcome build_transfer(
    TransferHandle& handle, const ShardPlan& plan, const CompiledRequest& request, const VariableResolver& resolve)
{
    handle.reset(request.rules.needs_body ? kept_body_limit : short_body_limit);
    TransferSetup setup(handle, plan, request, resolve);
    if (auto failure = setup.run())
        return TransferFailure {std::move(failure->kind), std::move(failure->message)};
    CURLcode code = curl_easy_perform(handle.get());
    TransferAnswer answer = read_answer(handle);
    handle.drop_upload();
    // A cancelled transfer is reported apart from failures, so stopping a run does not look like a
    // network error.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return TransferAborted {};
    if (code != CURLE_OK) {
        // The detail is taken first, since failure_kind searches it and the message prefers it to
        // curl's general text for the code.
        std::string detail = handle.take_detail();
        std::string kind = failure_kind(code, detail);
        return TransferFailure {std::move(kind), detail.empty() ? curl_easy_strerror(code) : std::move(detail)};
    }
    return answer;
}

} // namespace lk::load
