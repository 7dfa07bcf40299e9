/*
 * Sends GET requests with the user's key to the Postman API and turns what comes back into a body,
 * a JSON value or an error in the client's language. `new_postman_client` checks key and address
 * first; `postman_get` then configures a curl handle inside a shared ApiTransfer and starts it on
 * the engine. The callbacks fill that ApiTransfer or abort it, and `outcome` reads it on a worker
 * once the transfer has ended. Each error carries a Reach, which tells the caller whether to go on
 * with other items. `postman_get_json` adds parsing on top.
 */
#include "postman_api/postman_client.h"

#include <cstdlib>
#include <memory>

#include <arpa/inet.h>

#include "app/base/version.h"
#include "dispatch/runtime.h"
#include "http/easy_handle.h"
#include "http/network_setup.h"
#include "http/url.h"
#include "support/percent_encoding.h"
#include "postman_api/api_messages.h"
#include "support/ascii_text.h"
#include "support/curl_owners.h"
#include "support/utf8.h"

namespace lk::postman_api {

namespace {

constexpr const char* public_base = "https://api.getpostman.com";
// The second limit covers the whole transfer, connecting included, so a slow download ends after
// 180 seconds even while bytes still arrive.
constexpr long connect_timeout_ms = 20000;
constexpr long transfer_timeout_ms = 180000;

bool is_control(char32_t code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

bool has_space_or_control(std::string_view key)
{
    for (std::size_t i = 0; i < key.size();) {
        char32_t code = 0;
        std::size_t length = utf8_sequence(key, i, &code);
        // A byte that starts no valid sequence is stepped over alone; without the step a length of
        // 0 would loop forever.
        if (length == 0) {
            ++i;
            continue;
        }
        if (is_unicode_white_space(code) || is_control(code))
            return true;
        i += length;
    }
    return false;
}

// localhost, ::1 or an IPv4 address of 127.0.0.0/8.
bool is_loopback(std::string_view host)
{
    if (host == "localhost" || host == "::1")
        return true;
    in_addr address {};
    return ::inet_pton(AF_INET, std::string(host).c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// The protocols a client may speak: none when the address is refused.
std::optional<std::string> allowed_protocols(std::string_view base)
{
    auto parsed = http::parse_url(base);
    if (!parsed)
        return std::nullopt;
    // The returned name also becomes curl's protocol list, so the transfer can use just the scheme
    // that passed here.
    if (parsed->scheme == "https")
        return std::string("https");
    auto host = http::url_host(*parsed);
    if (parsed->scheme == "http" && host && is_loopback(host->host))
        return std::string("http");
    return std::nullopt;
}

std::string text_of(
    const Message& message, Lang lang, std::initializer_list<std::pair<std::string_view, std::string_view>> values = {})
{
    return fill_placeholders(message.in(lang), values);
}

// The service's own explanation of a failure, or empty.
std::string failure_detail(std::string_view body)
{
    auto parsed = parse_json(body);
    if (parsed.is_error() || !parsed.value().is_object())
        return {};
    const Json& root = parsed.value();
    const Json* taken = nullptr;
    // An error object's message wins; after it come string members in the order error, message,
    // detail. {"error": "a", "message": "b"} gives a, while {"error": {"message": "c"}, "detail":
    // "d"} gives c.
    if (auto error = root.find("error"); error != root.end() && error->is_object()) {
        if (auto message = error->find("message"); message != error->end() && message->is_string())
            taken = &*message;
    }
    for (const char* key : {"error", "message", "detail"}) {
        if (taken)
            break;
        if (auto member = root.find(key); member != root.end() && member->is_string())
            taken = &*member;
    }
    return taken ? std::string(trim_unicode_space(taken->get_ref<const std::string&>())) : std::string();
}

// One GET on the engine with what its callbacks fill in.
struct ApiTransfer {
    // curl holds raw pointers to this object and to `headers`, so both must stay in place until
    // the transfer has ended.
    http::EasyHandle easy;
    CurlSlistPtr headers;
    http::X509StorePtr ca_store;
    ApiAnswer answer;
    std::uint64_t limit = default_answer_limit;
    bool too_large = false;
    http::CancelFlag cancel;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<ApiTransfer*>(user);
    std::size_t bytes = size * count;
    // Returning fewer bytes than offered makes curl abort. `too_large` tells `outcome` that this
    // was the reason; a body of exactly `limit` bytes still passes.
    if (transfer->answer.body.size() + bytes > transfer->limit) {
        transfer->too_large = true;
        return 0;
    }
    transfer->answer.body.append(data, bytes);
    return bytes;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<ApiTransfer*>(user);
    std::string_view line(data, size * count);
    auto colon = line.find(':');
    // Lines without a colon, such as the blank one that ends the headers, are passed over. They
    // still return their full size, since anything less would abort the transfer.
    if (colon == std::string_view::npos || !is_valid_utf8(line))
        return size * count;
    if (iequals_ascii(trim_unicode_space(line.substr(0, colon)), "retry-after"))
        transfer->answer.retry_after_s = retry_after_seconds(trim_unicode_space(line.substr(colon + 1)));
    return size * count;
}

// Checked while bytes flow and about once a second while they do not.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<ApiTransfer*>(user);
    // A value other than 0 makes curl abort; a null flag means the call cannot be cancelled.
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

bool append_header(CurlSlistPtr& list, const std::string& line)
{
    // On failure the old list stays intact and owned. On success curl returns the head of the same
    // list, so ownership is released before the reset, which would otherwise free the nodes just
    // extended.
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (!next)
        return false;
    (void)list.release();
    list.reset(next);
    return true;
}

std::string transfer_error_text(http::EasyHandle& easy, CURLcode code)
{
    std::string text = "[" + std::to_string(static_cast<int>(code)) + "] " + curl_easy_strerror(code);
    std::string detail = easy.error_buffer();
    if (!detail.empty())
        text += " (" + detail + ")";
    return text;
}

PostmanApiError unreachable(const std::string& detail, Lang lang)
{
    return {text_of(texts::cannot_reach, lang, {{"e", detail}}), Reach::Halt};
}

// Configures the handle as the client says; a refusal is the text of the failure.
Result<void, std::string> configure(
    ApiTransfer& transfer, const PostmanClient& client, const std::string& url, http::TransferEngine& engine)
{
    http::EasyHandle& h = transfer.easy;
    // Checked again here because a PostmanClient is a plain struct and can be filled in without
    // `new_postman_client`.
    auto protocols = allowed_protocols(client.base);
    if (!protocols)
        return std::string(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
    if (!append_header(transfer.headers, "X-Api-Key: " + client.key) ||
        !append_header(transfer.headers, "Accept: application/json"))
        return std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY));
    // Redirects are off, so a 3xx answer ends in `status_failure` and the key header is not sent
    // on to the new address. curl calls `on_progress` only while NOPROGRESS is 0, so cancelling a
    // running transfer depends on that option.
    if (!h.set(CURLOPT_ERRORBUFFER, h.error_buffer()) || !h.set(CURLOPT_NOSIGNAL, 1L) ||
        !h.set_text(CURLOPT_URL, url) || !h.set(CURLOPT_HTTPHEADER, transfer.headers.get()) ||
        !h.set(CURLOPT_USERAGENT, app::user_agent) || !h.set(CURLOPT_ACCEPT_ENCODING, "") ||
        !h.set(CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms) || !h.set(CURLOPT_TIMEOUT_MS, transfer_timeout_ms) ||
        !h.set(CURLOPT_FOLLOWLOCATION, 0L) || !h.set_text(CURLOPT_PROTOCOLS_STR, *protocols) ||
        !h.set(CURLOPT_WRITEFUNCTION, on_body) || !h.set(CURLOPT_WRITEDATA, &transfer) ||
        !h.set(CURLOPT_HEADERFUNCTION, on_header) || !h.set(CURLOPT_HEADERDATA, &transfer) ||
        !h.set(CURLOPT_NOPROGRESS, 0L) || !h.set(CURLOPT_XFERINFOFUNCTION, on_progress) ||
        !h.set(CURLOPT_XFERINFODATA, &transfer))
        return h.failure();
    transfer.ca_store = TRY(http::apply_network_settings(h, *client.network, url, engine));
    return {};
}

GetResult outcome(ApiTransfer& transfer, CURLcode code, Lang lang)
{
    // Must come before the code check: the abort in `on_body` also yields a curl error, which
    // would be reported as unreachable and halt the run.
    if (transfer.too_large) {
        auto megabytes = std::to_string(transfer.limit / (1024 * 1024));
        return PostmanApiError {text_of(texts::answer_too_large, lang, {{"n", megabytes}}), Reach::ItemOnly};
    }
    if (code != CURLE_OK)
        return unreachable(transfer_error_text(transfer.easy, code), lang);
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &transfer.answer.status);
    if (transfer.answer.status >= 200 && transfer.answer.status <= 299)
        return std::move(transfer.answer.body);
    return status_failure(transfer.answer, lang);
}

} // namespace

std::string postman_api_base()
{
    const char* value = std::getenv("LARKSPIRE_POSTMAN_API");
    if (value && is_valid_utf8(value))
        return value;
    return public_base;
}

Result<PostmanClient> new_postman_client(
    std::string_view base, std::string_view key, Lang lang, network::NetworkPtr network)
{
    std::string_view trimmed = trim_unicode_space(key);
    if (trimmed.empty())
        return AppError::msg(text_of(texts::enter_key, lang));
    if (has_space_or_control(trimmed))
        return AppError::msg(text_of(texts::key_has_spaces, lang));
    // `api_path` results begin with "/", so trailing slashes left here would double up in base +
    // path.
    while (base.ends_with('/'))
        base.remove_suffix(1);
    if (!allowed_protocols(base))
        return AppError::msg(text_of(texts::insecure_base, lang, {{"base", base}}));
    PostmanClient client {std::string(base), std::string(trimmed), lang, std::move(network)};
    // `configure` dereferences this pointer, so a null one is replaced with default settings.
    if (!client.network)
        client.network = std::make_shared<const network::Network>();
    return client;
}

std::string api_path(std::initializer_list<std::string_view> segments)
{
    std::string path;
    // Segments are encoded one by one, so a "/" inside one cannot split it: {"workspaces", "a/b"}
    // gives /workspaces/a%2Fb.
    for (std::string_view segment : segments)
        path += '/' + percent_encode(segment, is_url_unreserved);
    return path;
}

bool is_postman_id(std::string_view text)
{
    for (char c : text) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<std::uint64_t> retry_after_seconds(std::string_view value)
{
    if (value.starts_with('+'))
        value.remove_prefix(1);
    if (value.empty())
        return std::nullopt;
    std::uint64_t seconds = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot wrap. At 1844674407370955161 a last digit
        // of 5 gives exactly UINT64_MAX and passes, while a 6 is refused.
        if (seconds > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        seconds = seconds * 10 + digit;
    }
    return seconds;
}

PostmanApiError status_failure(const ApiAnswer& answer, Lang lang)
{
    const std::string status = std::to_string(answer.status);
    auto with_detail = [&](std::string message) {
        std::string detail = failure_detail(answer.body);
        return detail.empty() ? message : message + " " + detail;
    };
    // The run halts on 401, 429 and anything from 500 up, which concern the key or the service
    // rather than one item. Other statuses, such as 400 or 302, cost only the item asked for.
    switch (answer.status) {
    case 401: return {text_of(texts::key_refused, lang), Reach::Halt};
    case 403: return {with_detail(text_of(texts::no_access, lang)), Reach::ItemOnly};
    case 404: return {text_of(texts::not_found, lang), Reach::ItemOnly};
    case 429: {
        std::string message = with_detail(text_of(texts::rate_limited, lang));
        if (answer.retry_after_s)
            message += text_of(texts::try_again_in, lang, {{"s", std::to_string(*answer.retry_after_s)}});
        return {message, Reach::Halt};
    }
    default: break;
    }
    if (answer.status >= 500)
        return {with_detail(text_of(texts::server_failed, lang, {{"status", status}})), Reach::Halt};
    return {with_detail(text_of(texts::answered_status, lang, {{"status", status}})), Reach::ItemOnly};
}

void postman_get(
    const PostmanClient& client, const std::string& path, const CallRoad& road, std::function<void(GetResult)> done)
{
    auto transfer = std::make_shared<ApiTransfer>();
    transfer->limit = client.answer_limit;
    transfer->cancel = road.cancel;
    const Lang lang = client.lang;
    // The setup failures below call `done` on the caller's thread before this returns; after a
    // start, it runs on a worker.
    if (!transfer->easy.valid()) {
        done(unreachable(curl_easy_strerror(CURLE_FAILED_INIT), lang));
        return;
    }
    auto configured = configure(*transfer, client, client.base + path, road.engine);
    if (configured.is_error()) {
        done(unreachable(configured.error(), lang));
        return;
    }
    dispatch::Runtime& runtime = road.runtime;
    // The captured `transfer` keeps handle, headers and buffers alive until `outcome` has read
    // them. `runtime` is captured by reference, so it must outlive the transfer.
    road.engine.start(transfer->easy.get(), [transfer, lang, &runtime, done = std::move(done)](CURLcode code) mutable {
        // The engine's thread only hands over: the answer is read on a worker, which also takes
        // `done` and what it holds (the engine itself, maybe), so none of it ends on the engine's thread.
        runtime.spawn([transfer, lang, code, done = std::move(done)] { done(outcome(*transfer, code, lang)); });
    });
}

void postman_get_json(
    const PostmanClient& client, const std::string& path, const CallRoad& road, std::function<void(JsonResult)> done)
{
    const Lang lang = client.lang;
    postman_get(client, path, road, [lang, done = std::move(done)](GetResult body) {
        if (body.is_error()) {
            done(body.release_error());
            return;
        }
        auto parsed = parse_json(body.value());
        if (parsed.is_error()) {
            done(PostmanApiError {text_of(texts::not_json, lang, {{"e", parsed.error().display()}}), Reach::Halt});
            return;
        }
        done(parsed.release_value());
    });
}

} // namespace lk::postman_api
