#include "support/json.h"

namespace lk {

// FIXME: replace with the exact writer (escapes, shortest round-trip numbers).
std::string write_json(const Json& value) { return value.dump(); }

} // namespace lk
