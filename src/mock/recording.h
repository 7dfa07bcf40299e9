#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "db/sqlite.h"
#include "httpd/exchange.h"
#include "mock/mock_server.h"
#include "support/json.h"
#include "support/message.h"
#include "support/result.h"

namespace lk::http {
struct Exchange;
}

namespace lk::mock {

// A forwarded call and the service's answer, as the recorder writes them.
struct RecordedExchange {
    std::string method; // upper case
    std::string path_and_query; // as forwarded, "/" when the call had none
    std::string base; // "{{variable}}", else the recording's target
    std::string status_text;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<std::string> request_content_type;
    std::optional<std::string> request_body;
    std::uint16_t status = 0;
};

// What one recording wrote.
struct RecordingOutcome {
    std::string request;
    std::string request_id;
    std::string example;
    std::vector<Json> created; // the folder and request rows this recording created
    std::uint32_t examples = 0;
    bool updated = false;
};

// The exchange to record, or the note that says why it is not recorded.
std::variant<RecordedExchange, std::string> prepare_recording(Lang language, const Recording& recording,
    const httpd::Request& request, const std::string& path_and_query, const http::Exchange& exchange);

// Writes the exchange into the collection in one transaction: into the saved
// request the call belongs to, else into a new request of the recorded
// requests folder. A repeated recording of the same call replaces its example.
// The caller holds the `Db` lock.
Result<RecordingOutcome> record_exchange(
    db::Connection& connection, const std::string& collection_id, const RecordedExchange& exchange, Lang language);

} // namespace lk::mock
