#pragma once

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

// The request's URL as a Postman url {raw, query, variable}: the URL's own query
// kept, each enabled parameter it lacks appended, every parameter listed.
Json build_request_url(ExportKind kind, const Json& request);

} // namespace lk::importers::client_exports
