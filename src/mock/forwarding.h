#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "http/executor.h"
#include "httpd/exchange.h"
#include "mock/mock_server.h"

namespace lk::mock {

// A call on its way to the service, with its log entry.
struct ForwardedCall {
    httpd::Request request;
    MockCall call;
    MockLogEntry entry;
};

// Gets the answer and the filled log entry, on any thread.
using ForwardDone = std::function<void(MockAnswer, MockLogEntry)>;

// Passes the call on to the recording's service under one of the shared
// forwarding permits and records the answer; when the service cannot be
// reached, the saved examples answer with a note. No thread waits meanwhile.
void forward_call(std::shared_ptr<MockServerShared> server, std::shared_ptr<const Recording> recording,
    ForwardedCall forwarded, ForwardDone done);

// The call's headers as the service gets them: names in lower case in order of
// first appearance with a repeated name's values together in arrival order,
// without the connection's own, the recomputed and the mock's control headers.
std::vector<http::HeaderPair> forwarded_request_headers(const httpd::Request& request);

// The service's answer as the mock's: framing, encoding and CORS headers
// dropped, any origin allowed, a status outside 100..999 as 502.
MockAnswer answer_from_exchange(const http::Exchange& exchange);

} // namespace lk::mock
