#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "dispatch/app.h"
#include "httpd/exchange.h"
#include "mock/mock_server.h"

namespace lk::mock {

// Passes the call on to the recording's service and gives its answer; when the
// service cannot be reached, the saved examples answer with a note.
MockAnswer forward_call(MockServerShared& server, const Recording& recording, const httpd::Request& request,
                        const MockCall& call, MockLogEntry& entry);

} // namespace lk::mock
