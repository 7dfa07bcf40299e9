#pragma once

#include <atomic>

namespace lk::postman_api {

// The cancel flag of a running import from the Postman API. Thread-safe.
struct ImportCancel {
    std::atomic<bool> requested {false};
};

} // namespace lk::postman_api
