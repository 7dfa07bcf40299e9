#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "http/http_state.h"
#include "network/network_settings.h"
#include "support/json.h"
#include "support/message.h"
#include "support/result.h"

namespace lk::dispatch {
class Runtime;
}

namespace lk::postman_api {

// Whether a failed call stops the whole operation or only the item asked for.
enum class Reach { Halt, ItemOnly };

struct PostmanApiError {
    std::string message; // in the client's language
    Reach reach = Reach::Halt;
};

// The answers a client keeps in memory are at most this large.
inline constexpr std::uint64_t default_answer_limit = 256ull * 1024 * 1024;

// The client of one command run: the key lives only as long as it does.
struct PostmanClient {
    std::string base; // without trailing "/"
    std::string key; // trimmed
    Lang lang = Lang::En;
    network::NetworkPtr network;
    std::uint64_t answer_limit = default_answer_limit;
};

// The service's address: LARKSPIRE_POSTMAN_API when set (for tests), else the public one.
std::string postman_api_base();

// Checks the key, then the address: https, or http to this computer only.
Result<PostmanClient> new_postman_client(
    std::string_view base, std::string_view key, Lang lang, network::NetworkPtr network);

// "/" and each segment percent-encoded, joined by "/".
std::string api_path(std::initializer_list<std::string_view> segments);
// ASCII letters, digits and "-" only (empty passes).
bool is_postman_id(std::string_view text);

// What came back from one GET that reached the service.
struct ApiAnswer {
    long status = 0;
    std::string body;
    std::optional<std::uint64_t> retry_after_s;
};
// The failure for a status outside 200-299.
PostmanApiError status_failure(const ApiAnswer& answer, Lang lang);
// A Retry-After value in seconds; none for dates and anything else.
std::optional<std::uint64_t> retry_after_seconds(std::string_view value);

using GetResult = Result<std::string, PostmanApiError>;
using JsonResult = Result<Json, PostmanApiError>;

// Where calls run: the transfer engine, a worker for each completion, and the
// run's cancel flag, which also ends a transfer under way.
struct CallRoad {
    http::TransferEngine& engine;
    dispatch::Runtime& runtime;
    http::CancelFlag cancel;
};

// One GET of base + path on the engine; `done` runs later on a runtime worker.
void postman_get(
    const PostmanClient& client, const std::string& path, const CallRoad& road, std::function<void(GetResult)> done);
// The same, with the body read as JSON.
void postman_get_json(
    const PostmanClient& client, const std::string& path, const CallRoad& road, std::function<void(JsonResult)> done);

} // namespace lk::postman_api
