#pragma once

#include <memory>

#include "httpd/exchange.h"
#include "mock/mock_server.h"

namespace lk::mock {

// Serves one call of a running server: the preflight, the safety checks, the
// body within its limit, the control headers, the example and the delay. The
// answer goes to `respond`; the log entry to the server's log.
void handle_mock_call(
    const std::shared_ptr<MockServerShared>& server, httpd::Request request, httpd::Responder respond);

// The body limit of a call arriving now: 64 MiB while recording, else 1 MiB.
std::uint64_t mock_body_limit(const MockServerShared& server);

// The answer of the saved examples; a collection that cannot be read gets a 500.
MockAnswer answer_from_examples(MockServerShared& server, const MockCall& call, MockLogEntry& entry);

// A control header's number: an optional "+", then only digits, within the maximum.
std::optional<std::uint64_t> control_number(std::optional<std::string_view> text, std::uint64_t maximum);

} // namespace lk::mock
