#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "httpd/hangup.h"

namespace lk::httpd {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the server read it: the method token as sent, the target,
// the header lines in order and the body (empty when it could not be read).
struct Request {
    std::string method;
    std::string target;
    HeaderList headers;
    std::string body;
    // False when the body was over the limit or the connection broke mid-body.
    bool body_complete = true;
    // Raised when the caller goes away before the answer is written.
    std::shared_ptr<Hangup> hangup = std::make_shared<Hangup>();

    // The first value of the header, the name compared without regard to case.
    std::optional<std::string_view> header(std::string_view name) const;
};

// What goes back: the server adds the framing headers itself.
struct Answer {
    unsigned status = 200;
    HeaderList headers;
    std::string body;
};

// Sends the answer of one request; may be called from any thread, once.
using Responder = std::function<void(Answer)>;
using Handler = std::function<void(Request, Responder)>;

} // namespace lk::httpd
